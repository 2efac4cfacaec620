#ifndef VERDALO_WINDOWPLACEMENT_H
#define VERDALO_WINDOWPLACEMENT_H

#include <QMargins>
#include <QRect>
#include <QSize>

// Where the main window goes on the screen it opens on. The window manager
// draws a frame (title bar and borders) around the window's own area; the
// whole frame must lie inside the screen's available area, or the title
// bar or the log's last line ends up off the screen. Areas are the
// window's own, without the frame; frame holds the frame's width on each
// side.
class WindowPlacement
{
public:
    // The window's area when it opens. restored is the area the last run
    // left (null at a first start); needed is what the window's pages need.
    // The window takes at least needed in each direction where the screen
    // has room for it, otherwise what it had (at a first start as much as
    // the screen gives); its frame lies inside available.
    static QRect opening(const QRect& restored, const QSize& needed, const QMargins& frame, const QRect& available);

    // The area moved, and made smaller only where the screen is too small
    // for it, so that its frame lies inside available.
    static QRect fitted(const QRect& area, const QMargins& frame, const QRect& available);

    // What the screen leaves for the window's own area once the frame is
    // drawn around it.
    static QSize room(const QMargins& frame, const QRect& available);
};

#endif
