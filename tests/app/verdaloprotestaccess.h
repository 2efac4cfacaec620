#ifndef VERDALO_TESTS_VERDALOPROTESTACCESS_H
#define VERDALO_TESTS_VERDALOPROTESTACCESS_H

#include "common/baseframe.h"
#include "evalon.h"
#include "mainwindow/framepage.h"
#include "mainwindow/mainwindow.h"

#include <QStackedLayout>

// Reaches the main window's private state and slots, so a test can look at
// the current frame and the effect timer, run one tick, and put a frame of
// its own into the stack.
class VerdaloProTestAccess
{
public:
    static DeviceManager* manager(VerdaloPro& window) { return window.deviceManager(); }
    static BaseFrame* frame(VerdaloPro& window, int index) { return window.frames.at(index); }
    static int frameCount(VerdaloPro& window) { return window.frames.size(); }
    static BaseFrame* currentFrame(VerdaloPro& window) { return window.currentFrame; }
    static int shownIndex(VerdaloPro& window) { return window.frameStack->currentIndex(); }
    static QTimer* effectTimer(VerdaloPro& window) { return window.effectTimer; }
    static FixtureConfigurationFrame* fixtureFrame(VerdaloPro& window) { return window.fixtureConfigurationFrame; }
    static DmxMapController* mapController(VerdaloPro& window) { return window.dmxMapController; }
    static bool restoreLastPortPending(VerdaloPro& window) { return window.restoreLastPortPending; }

    static void tick(VerdaloPro& window) { window.updateEffect(); }
    // The window's placement as start-up runs it, on a screen of that
    // available area with a window manager's frame of that width.
    static void placeOnScreen(VerdaloPro& window, const QRect& restored, const QRect& available,
                              const QMargins& frame)
    {
        window.placeOnScreen(restored, available, frame);
    }
    // What a click on an enabled frame button, or the start-up restore, runs.
    static void chooseFrame(VerdaloPro& window, int index) { window.handleEffectButtonClicked(index); }
    static void useTimer(VerdaloPro& window, bool useIt) { window.useTimer(useIt); }
    static void showAbout(VerdaloPro& window) { window.doAboutAction(); }
    static void loadLastSettings(VerdaloPro& window) { window.loadLastSettings(); }
    static void openConsole(VerdaloPro& window) { window.doScriptingAction(); }
    static QWidget* latestConsole(VerdaloPro& window) { return window.scriptConsole; }
    // The engine of the console opened last.
    static QScriptEngine* latestEngine(VerdaloPro& window)
    {
        return window.scriptHolders.isEmpty() ? nullptr : window.scriptHolders.last()->engine();
    }

    // Puts replacement where frame index stood, in the stack and in the
    // window's list; the frame it replaces stays alive, hidden.
    static void replaceFrame(VerdaloPro& window, int index, BaseFrame* replacement)
    {
        auto* page = static_cast<FramePage*>(window.frameStack->widget(index));
        window.frames[index] = replacement;
        BaseFrame* replaced = page->replaceFrame(replacement);
        replaced->setParent(&window);
        if (window.currentFrame == replaced)
            window.currentFrame = replacement;
    }
};

#endif
