// Where the main window opens: its frame (a window manager's title bar and
// borders) inside the screen's available area, at least the size its pages
// need where the screen has room, on screens with and without a panel.

#include "mainwindow/windowplacement.h"

#include <QtTest>

namespace {

// A title bar and thin borders, as a window manager draws them.
const QMargins TitleBar(1, 20, 1, 1);
const QMargins NoFrame;
// The pages' size at which the window ran off a laptop screen.
const QSize Pages(958, 790);

QRect framed(const QRect& area, const QMargins& frame)
{
    return area.marginsAdded(frame);
}

} // namespace

Q_DECLARE_METATYPE(QMargins)

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opening_data()
    {
        QTest::addColumn<QRect>("restored");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("expected");

        const QRect laptop(0, 0, 1366, 768);
        const QRect laptopWithPanel(0, 28, 1366, 740);
        const QRect large(0, 0, 1920, 1080);
        const QRect largeWithPanel(0, 32, 1920, 1048);
        QTest::newRow("first start on 1366x768") << QRect() << TitleBar << laptop << QSize(958, 747);
        QTest::newRow("first start on 1366x768 with a panel")
            << QRect() << TitleBar << laptopWithPanel << QSize(958, 719);
        QTest::newRow("first start on 1366x768, frame not known yet")
            << QRect() << NoFrame << laptop << QSize(958, 768);
        QTest::newRow("first start on 1920x1080") << QRect() << TitleBar << large << Pages;
        QTest::newRow("restored small on 1920x1080") << QRect(40, 60, 754, 625) << TitleBar << large << Pages;
        QTest::newRow("restored small on 1920x1080 with a panel")
            << QRect(40, 60, 754, 625) << TitleBar << largeWithPanel << Pages;
        // Wider than needed stays wider.
        QTest::newRow("restored wide on 1920x1080")
            << QRect(10, 30, 1500, 500) << TitleBar << large << QSize(1500, 790);
        // Too low a screen for the pages: the height stays what it was,
        // the width grows where there is room.
        QTest::newRow("restored small on 1366x768") << QRect(40, 60, 754, 625) << TitleBar << laptop << QSize(958, 625);
        QTest::newRow("restored large on 1366x768")
            << QRect(0, 20, 1900, 1000) << TitleBar << laptop << QSize(1364, 747);
    }

    void opening()
    {
        QFETCH(QRect, restored);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(QSize, expected);

        const QRect area = WindowPlacement::opening(restored, Pages, frame, available);
        QCOMPARE(area.size(), expected);
        QVERIFY2(available.contains(framed(area, frame)),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(framed(area, frame).x())
                                .arg(framed(area, frame).y())
                                .arg(framed(area, frame).width())
                                .arg(framed(area, frame).height())));
        // A window that fits stays where it was restored.
        if (!restored.isNull() && available.contains(framed(QRect(restored.topLeft(), expected), frame)))
            QCOMPARE(area.topLeft(), restored.topLeft());
    }

    // A first start is centred on the available area.
    void firstStartIsCentred()
    {
        const QRect available(0, 32, 1920, 1048);
        const QRect area = WindowPlacement::opening(QRect(), Pages, TitleBar, available);
        const QRect frame = framed(area, TitleBar);
        QCOMPARE(frame.left() - available.left(), available.right() - frame.right());
        QVERIFY(qAbs((frame.top() - available.top()) - (available.bottom() - frame.bottom())) <= 1);
    }

    // An area whose frame reaches past an edge is moved in, and made
    // smaller only where the screen is too small for it.
    void fitted_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        const QRect available(0, 0, 1366, 768);
        QTest::newRow("inside stays") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
        QTest::newRow("title bar above the top") << QRect(100, 0, 800, 600) << QRect(100, 20, 800, 600);
        QTest::newRow("bottom below the screen") << QRect(100, 300, 800, 600) << QRect(100, 167, 800, 600);
        QTest::newRow("right of the screen") << QRect(1000, 100, 800, 600) << QRect(565, 100, 800, 600);
        QTest::newRow("left of the screen") << QRect(-50, 100, 800, 600) << QRect(1, 100, 800, 600);
        QTest::newRow("full height of the screen") << QRect(0, 0, 958, 768) << QRect(1, 20, 958, 747);
        QTest::newRow("larger than the screen") << QRect(0, 0, 2000, 1000) << QRect(1, 20, 1364, 747);
    }

    void fitted()
    {
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        const QRect available(0, 0, 1366, 768);
        const QRect result = WindowPlacement::fitted(area, TitleBar, available);
        QCOMPARE(result, expected);
        QVERIFY(available.contains(framed(result, TitleBar)));
    }
};

QTEST_GUILESS_MAIN(WindowPlacementTest)
#include "tst_windowplacement.moc"
