#ifndef VERDALO_WRAPPEDTEXTFIT_H
#define VERDALO_WRAPPEDTEXTFIT_H

#include <QObject>

class QWidget;

// Keeps a page's minimum height at what its layout needs at the page's
// current width. A tab widget or a stack does not pass height-for-width
// on, so a word-wrapped label on one of its pages would otherwise be given
// the height of fewer lines than it wraps to, and its text cut off; with
// the page's minimum raised, the window grows to show it whole.
class WrappedTextFit : public QObject
{
    Q_OBJECT

public:
    // Watches the page for as long as it lives.
    static void keep(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WrappedTextFit(QWidget* page);
    void fit(QWidget* page);
};

#endif
