#ifndef VERDALO_TESTS_STARTEDPROGRAM_H
#define VERDALO_TESTS_STARTEDPROGRAM_H

#include "controllers/devicemanager.h"
#include "mainwindow/mainwindow.h"
#include "programview.h"
#include "promptscript.h"
#include "simulatedrig.h"
#include "supplyconfig/supplyframetesting.h"
#include "verdaloprotestaccess.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSettings>
#include <QtTest>

#include <cstdlib>
#include <memory>

// The program's main window started as the program's main starts it, beside
// simulated supplies on the test's private network, with the user's answers
// scripted. A test adds its supplies between start() and openWindow().
class StartedProgram
{
public:
    Verdalo::Testing::SimulatedRig rig;
    std::unique_ptr<Verdalo::Testing::PromptScript> user;
    std::unique_ptr<VerdaloPro> window;

    // A clean settings store in the program's scope and the simulator up;
    // false when the simulator did not start (rig.errorText() says why).
    bool start()
    {
        enterProgramSettingsScope();
        QSettings().clear();
        user = std::make_unique<Verdalo::Testing::PromptScript>();
        return rig.start();
    }

    // The window as main opens it; true once its first discovery has been
    // answered.
    bool openWindow() { return openWindow(std::make_unique<VerdaloPro>(nullptr, Qt::WindowFlags())); }

    // The same for a window the test made, one that measures its screen in
    // its own way.
    bool openWindow(std::unique_ptr<VerdaloPro> made)
    {
        const int requests = rig.discoverRequests();
        window = std::move(made);
        window->init();
        window->show();
        return rig.awaitDiscovery(requests);
    }

    // Closes the window before the prompts go, since the window may still
    // ask while it closes; the answers the script held and nobody asked for.
    int close()
    {
        window.reset();
        const int unanswered = user->unanswered();
        user.reset();
        return unanswered;
    }

    DeviceManager& manager() { return *VerdaloProTestAccess::manager(*window); }

    template <typename T>
    T* control(const QString& name)
    {
        return SupplyFrameTesting::control<T>(*window, name);
    }

    // Picks the controller in the controller list as the user does.
    void chooseController(int uid)
    {
        auto* controllers = control<QComboBox>(QStringLiteral("controllers_comboBox"));
        // The list is built when it opens.
        controllers->showPopup();
        controllers->hidePopup();
        const int index = controllers->findData(uid);
        QVERIFY(index >= 0);
        controllers->setCurrentIndex(index);
        QTRY_COMPARE(manager().getCurrentDeviceUID(), uid);
    }

    // Picks the supply in the controller list as the user does, and opens
    // the supply configuration page for it.
    void selectOnSupplyPage(Verdalo::Testing::SimulatedSupply* target)
    {
        chooseController(rig.uidOf(target->config().serial));
        if (QTest::currentTestFailed())
            return;
        control<QAbstractButton>(QStringLiteral("VMQButton"))->click();
    }

    // The simulated fixture of that serial behind the first supply.
    const Verdalo::Testing::SimulatedFixture& fixture(quint32 serial)
    {
        for (const auto& port : rig.simulator().supply(0)->config().ports) {
            for (const Verdalo::Testing::SimulatedFixture& candidate : port.fixtures) {
                if (candidate.serial == serial)
                    return candidate;
            }
        }
        qFatal("no simulated fixture %08x", serial);
        std::abort();
    }

    // The 0-based DMX address the simulated fixture's EEPROM holds.
    static int storedAddress(const Verdalo::Testing::SimulatedFixture& fixture)
    {
        return fixture.storedAddress();
    }

    int storedAddress(quint32 serial) { return storedAddress(fixture(serial)); }
};

#endif
