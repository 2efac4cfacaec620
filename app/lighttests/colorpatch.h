#ifndef VERDALO_COLORPATCH_H
#define VERDALO_COLORPATCH_H

#include <QColor>
#include <QWidget>

// A plain rectangle in one colour: the picker's preview.
class ColorPatch : public QWidget
{
    Q_OBJECT

public:
    explicit ColorPatch(QWidget* parent = nullptr);

    // The colour shown; whoever sets it asks the patch to repaint.
    QColor color;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor borderColor;
};

#endif
