#ifndef VERDALO_ROWNUMBERHEADER_H
#define VERDALO_ROWNUMBERHEADER_H

#include <QHeaderView>
#include <QSize>

class QEvent;

// A vertical header that shows the row numbers of a table that grows row
// by row. The toolkit measures the labels of up to two hundred rows again
// after every added row to find the header's width; row numbers widen only
// when they gain a digit, so the width is measured once per digit (and
// again when the font or the style changes).
class RowNumberHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit RowNumberHeader(QWidget* parent);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    mutable QSize measured;
    mutable int measuredDigits = -1;
};

#endif
