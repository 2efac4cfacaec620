/*
 * Wraps one frame in a borderless scroll area, lets it be swapped for another, and sizes itself by
 * the frame's minimum.
 */
#include "mainwindow/framepage.h"

#include "common/baseframe.h"

FramePage::FramePage(BaseFrame* frame, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(frame);
}

BaseFrame* FramePage::frame() const
{
    return static_cast<BaseFrame*>(widget());
}

BaseFrame* FramePage::replaceFrame(BaseFrame* replacement)
{
    // takeWidget hands the old frame over to the caller; setWidget alone would delete it.
    auto* replaced = static_cast<BaseFrame*>(takeWidget());
    if (replaced)
        replaced->hide();
    setWidget(replacement);
    return replaced;
}

QSize FramePage::sizeHint() const
{
    const BaseFrame* shown = frame();
    if (!shown)
        return QScrollArea::sizeHint();
    const int frameWidth = 2 * this->frameWidth();
    return shown->minimumSizeHint().expandedTo(shown->minimumSize()) + QSize(frameWidth, frameWidth);
}
