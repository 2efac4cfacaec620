// The window placed by the program's own start-up at a first start, as on a
// large screen and on a laptop's under a window manager's frame: on the
// large screen the window's page shows the fixture and the supply
// configuration whole on every one of their pages, without a scroll bar; on
// the laptop the frame lies inside the screen. The offscreen platform has one small screen, so the window
// measures the screen and its frame through its own two overridable reads.

#include "common/baseframe.h"
#include "mainwindow/mainwindow.h"
#include "simulatedrig.h"
#include "startedprogram.h"
#include "testenvironment.h"
#include "verdaloprotestaccess.h"
#include "windowlayout.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using Verdalo::Testing::SupplyConfig;

namespace {

// The frame a window manager draws around a window: a title bar and thin
// borders.
const QMargins WindowManagerFrame(1, 20, 1, 1);

const int FixtureConfigurationIndex = 5;
const int SupplyConfigurationIndex = 4;

// The main window as it opens on a screen of the given available area.
class WindowOnScreen : public VerdaloPro
{
public:
    explicit WindowOnScreen(const QRect& available)
        : VerdaloPro(nullptr, Qt::WindowFlags())
        , available(available)
    {
    }

private:
    QRect availableScreenArea() const override { return available; }
    QMargins windowFrameMargins() const override { return WindowManagerFrame; }

    QRect available;
};

// Makes the page current in every tab or stack that holds it, up to the
// window, as the user's clicks would.
void bringForward(QWidget* page)
{
    for (QWidget* child = page; child && !child->isWindow(); child = child->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

// The scroll area of the window's page stack that holds the frame.
const QScrollArea* windowPageOf(const QWidget* frame)
{
    for (const QWidget* parent = frame->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<const QScrollArea*>(parent))
            return area;
    }
    return nullptr;
}

// Every page of every tab and stack inside the frame.
QList<QWidget*> pagesOf(QWidget* frame)
{
    QList<QWidget*> pages;
    for (QStackedWidget* stack : frame->findChildren<QStackedWidget*>()) {
        for (int index = 0; index < stack->count(); ++index)
            pages << stack->widget(index);
    }
    return pages;
}

} // namespace

class WindowOpeningEndToEndTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StartedProgram> program;

    // Each start its own supply: the device library keeps what an earlier
    // start found for the rest of the process.
    int supplies = 0;

    // A first start on a screen of that available area, its supply chosen.
    void startOn(const QRect& available)
    {
        program = std::make_unique<StartedProgram>();
        QVERIFY2(program->start(), qPrintable(program->rig.errorText()));
        const SupplyConfig supply = SupplyConfig::numbered(++supplies, 2, 1, 0);
        QVERIFY2(program->rig.addSupply(supply), qPrintable(program->rig.errorText()));
        QVERIFY(program->openWindow(std::make_unique<WindowOnScreen>(available)));
        QVERIFY(QTest::qWaitForWindowExposed(program->window.get()));
        program->chooseController(program->rig.uidOf(supply.serial));
    }

    // The frame's pages, each brought forward in turn, on which the
    // window's page that holds the frame scrolls: the window opened smaller
    // than the frame needs there.
    QStringList scrolledPages(int frameIndex, const char* button)
    {
        VerdaloPro& window = *program->window;
        program->control<QAbstractButton>(QLatin1String(button))->click();
        if (VerdaloProTestAccess::shownIndex(window) != frameIndex)
            return {QStringLiteral("%1 did not show its page").arg(QLatin1String(button))};
        BaseFrame* frame = VerdaloProTestAccess::frame(window, frameIndex);
        const QScrollArea* holder = windowPageOf(frame);
        if (!holder)
            return {QStringLiteral("%1 lies in no page of the window").arg(describe(frame))};
        QStringList faults;
        for (QWidget* page : pagesOf(frame)) {
            bringForward(page);
            QCoreApplication::processEvents();
            if (holder->horizontalScrollBar()->maximum() > 0 || holder->verticalScrollBar()->maximum() > 0) {
                faults << QStringLiteral("%1 scrolls on %2: %3 shown of %4x%5")
                              .arg(describe(frame), describe(page), rectText(holder->viewport()->rect()))
                              .arg(frame->minimumSizeHint().width())
                              .arg(frame->minimumSizeHint().height());
            }
        }
        return faults;
    }

private Q_SLOTS:
    void cleanup()
    {
        if (program)
            QCOMPARE(program->close(), 0);
        program.reset();
    }

    // The pages were measured before the margins and the menu bar were
    // added: the window opened a few pixels short, and the fixtures' page
    // scrolled both ways.
    void onALargeScreenNoPageScrolls()
    {
        const QRect available(0, 0, 1920, 1080);
        startOn(available);
        if (QTest::currentTestFailed())
            return;
        VerdaloPro& window = *program->window;
        QVERIFY(available.contains(window.geometry().marginsAdded(WindowManagerFrame)));
        const QStringList faults = scrolledPages(FixtureConfigurationIndex, "programming_Button")
            + scrolledPages(SupplyConfigurationIndex, "VMQButton");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(window.width() >= window.sizeHint().width() && window.height() >= window.sizeHint().height(),
                 qPrintable(QStringLiteral("%1 opened, the window needs %2x%3")
                                .arg(rectText(window.geometry()))
                                .arg(window.sizeHint().width())
                                .arg(window.sizeHint().height())));
    }

    // Too low for the pages: the window takes the screen's height with its
    // frame inside, and the pages scroll instead.
    void onALaptopTheFrameStaysOnTheScreen()
    {
        const QRect available(0, 0, 1366, 768);
        startOn(available);
        if (QTest::currentTestFailed())
            return;
        VerdaloPro& window = *program->window;
        const QRect framed = window.geometry().marginsAdded(WindowManagerFrame);
        QVERIFY2(available.contains(framed), qPrintable(QStringLiteral("the frame %1 is not inside the screen %2")
                                                            .arg(rectText(framed), rectText(available))));
        QCOMPARE(framed.height(), available.height());
        QVERIFY(window.width() >= window.sizeHint().width());
        QCOMPARE(buttonsOutside(&window), QStringList());
    }
};

VERDALO_TEST_MAIN(WindowOpeningEndToEndTest)
#include "tst_windowopeningendtoend.moc"
