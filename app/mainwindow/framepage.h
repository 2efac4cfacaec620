#ifndef VERDALO_FRAMEPAGE_H
#define VERDALO_FRAMEPAGE_H

#include <QScrollArea>

class BaseFrame;

// One page of the main window's frame stack: the frame in a scroll area.
// Where the window has room the frame fills the page as it always did;
// on a small screen the page scrolls instead of pushing the window (and
// the log below the frames) past the screen's edge. Its size hint is the
// least size that shows the frame whole, which is the size the window
// opens at where the screen allows it.
class FramePage : public QScrollArea
{
    Q_OBJECT

public:
    explicit FramePage(BaseFrame* frame, QWidget* parent = nullptr);

    BaseFrame* frame() const;
    // Puts replacement in the place of the frame; the frame shown before is
    // handed back hidden, without a parent.
    BaseFrame* replaceFrame(BaseFrame* replacement);

    QSize sizeHint() const override;
};

#endif
