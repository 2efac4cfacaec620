/*
 * Computes where a window goes so that its frame stays on the screen. opening() chooses a size
 * from the restored area, the needed size and what room() leaves, then hands the result to
 * fitted(), which has the last word on position and size. Nothing is stored; each result depends
 * only on the arguments.
 */
#include "mainwindow/windowplacement.h"

#include <algorithm>

namespace {

QSize frameSize(const QMargins& frame)
{
    return QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

// The larger of the two in a direction where the screen has room for
// needed; otherwise what the window had.
int openingLength(int had, int needed, int room)
{
    // With 800 had and 1000 needed, a room of 1200 gives 1000, but a room of 900 leaves 800.
    return needed <= room ? std::max(had, needed) : had;
}

} // namespace

QSize WindowPlacement::room(const QMargins& frame, const QRect& available)
{
    // At least 1 by 1, since a frame larger than the screen would otherwise give a negative size.
    return (available.size() - frameSize(frame)).expandedTo(QSize(1, 1));
}

QRect WindowPlacement::opening(const QRect& restored, const QSize& needed, const QMargins& frame,
                               const QRect& available)
{
    const QSize space = room(frame, available);
    if (restored.isNull()) {
        // Centred: the frame's place is the window manager's business only
        // as long as it fits.
        const QSize size = needed.boundedTo(space);
        const QSize framed = size + frameSize(frame);
        // For a screen 1920 wide starting at 0, a size of 1000 and borders of 8, the frame is 1016
        // wide and starts at 452, the window's own area at 460.
        const QPoint frameCorner(available.left() + (available.width() - framed.width()) / 2,
                                 available.top() + (available.height() - framed.height()) / 2);
        return fitted(QRect(frameCorner + QPoint(frame.left(), frame.top()), size), frame, available);
    }
    const QSize size(openingLength(restored.width(), needed.width(), space.width()),
                     openingLength(restored.height(), needed.height(), space.height()));
    return fitted(QRect(restored.topLeft(), size), frame, available);
}

QRect WindowPlacement::fitted(const QRect& area, const QMargins& frame, const QRect& available)
{
    const QSize size = area.size().boundedTo(room(frame, available));
    QRect framed(area.topLeft() - QPoint(frame.left(), frame.top()), size + frameSize(frame));
    if (framed.right() > available.right())
        framed.moveRight(available.right());
    if (framed.bottom() > available.bottom())
        framed.moveBottom(available.bottom());
    // Left and top come after right and bottom, so they win if the frame cannot fit: the title
    // bar's corner stays on the screen.
    if (framed.left() < available.left())
        framed.moveLeft(available.left());
    if (framed.top() < available.top())
        framed.moveTop(available.top());
    return QRect(framed.topLeft() + QPoint(frame.left(), frame.top()), size);
}
