/*
 * Puts a real DmxMapController on a real DeviceManager whose device calls go to a fake library, so
 * a test can play fixture replies and see what the controller did. start() builds the chain and
 * has to run before the other members are used; stop() takes it down again. Input goes in through
 * know(), which feeds bytes to the library's fixture, and through reply(), which emits the
 * manager's signal. Results come out through the access class and the fake library's call log.
 */
#ifndef VERDALO_TESTS_MAPCONTROLLERBED_H
#define VERDALO_TESTS_MAPCONTROLLERBED_H

#include "addressing/dmxmapcontroller.h"
#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapfixturemodel.h"
#include "addressing/dmxmapwidget.h"
#include "addressing/sortfilterproxymodel.h"
#include "controllers/devicemanager.h"
#include "controllers/portctrlsmanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "fixture.h"
#include "fixtureeeprom.h"
#include "port.h"
#include "promptscript.h"
#include "sleeprecorder.h"
#include "testcontrollers.h"
#include "testdevice.h"

#include <QApplication>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>

#include <memory>

// Reaches the controller's state as its own code sees it.
class DmxMapControllerTestAccess
{
public:
    static DmxMapWidget* window(DmxMapController& c) { return c.mapWidget; }
    static DmxMapFixtureModel* model(DmxMapController& c) { return c.fixtureModel; }
    static SortFilterProxyModel* proxy(DmxMapController& c) { return c.proxyModel; }
    // This can be null, as the two idle checks below allow for, so test the pointer before using
    // it.
    static QTimer* idleTimer(DmxMapController& c) { return c.idleTimer.data(); }
    static QProgressDialog* progressDialog(DmxMapController& c) { return c.progressDialog.data(); }
    // Returned by value, so the list is a snapshot; fetch it again after each step that may change
    // the queue.
    static QList<quint64> pending(DmxMapController& c) { return c.pendingQueries; }
    static QList<quint64> outstanding(DmxMapController& c) { return c.outstandingReplies; }
    // True when the timer exists, the phase is Discovery and the timer's connection is live. It
    // does not tell whether the timer is running.
    static bool idleEndsDiscovery(DmxMapController& c)
    {
        return c.idleTimer && c.idlePhase == DmxMapController::IdlePhase::Discovery && bool(c.idleConnection);
    }
    static bool idleEndsQueries(DmxMapController& c)
    {
        return c.idleTimer && c.idlePhase == DmxMapController::IdlePhase::Queries && bool(c.idleConnection);
    }
    // Calls the controller's step directly, so a test can reach it without waiting for a timer.
    static void discoveryFinished(DmxMapController& c) { c.discoveryFinished(); }
    static void queriesFinished(DmxMapController& c) { c.queriesFinished(); }
};

// The address map's controller over a controller manager on the fake device
// library, with one controller selected on its first output; waits are
// recorded and the user is scripted. The manager's signals reach the
// controller as the main window connects them.
class MapControllerBed
{
public:
    using Access = DmxMapControllerTestAccess;
    static constexpr quint32 SupplyIp = 0x0A010005;

    // Members are destroyed in reverse order, so if stop() is not called the controller still goes
    // before the manager, and the manager before owner.
    std::unique_ptr<Verdalo::Testing::SleepRecorder> sleeps;
    std::unique_ptr<Verdalo::Testing::PromptScript> prompts;
    std::unique_ptr<QObject> owner;
    std::unique_ptr<DeviceManager> manager;
    std::unique_ptr<DmxMapController> controller;
    // Made for owner, which stop() destroys, so use it only between start() and stop().
    Verdalo::Testing::TestDevice* device = nullptr;
    int uid = -1;

    // The order matters: the fake library and settings are emptied first, the wait recorder and
    // prompt script are in place before any code that might use them, and the controller comes
    // last, when an output is already selected.
    void start(quint32 interfaceType = 1, quint32 deviceType = 0, int outputs = 1)
    {
        Verdalo::Testing::FakeRigcore::reset();
        QSettings().clear();
        sleeps = std::make_unique<Verdalo::Testing::SleepRecorder>();
        prompts = std::make_unique<Verdalo::Testing::PromptScript>();
        owner = std::make_unique<QObject>();
        device = Verdalo::Testing::makeTestController(owner.get(), interfaceType, deviceType, outputs);
        // know() names this same address as the sender of its replies, so the two must stay equal.
        device->setAddress(SupplyIp);
        uid = Verdalo::Testing::FakeRigcore::addDevice(device);
        manager = std::make_unique<DeviceManager>();
        DeviceManagerTestAccess::setKnownControllers(*manager, {uid});
        // Found by object name; the lines below use the result unchecked, so the name must match
        // the one the manager gives the widget.
        auto* ports = manager->findChild<PortCtrlsManager*>(QStringLiteral("portCtrlsWidget"));
        ports->fillPorts(outputs, false);
        ports->setPortIndex(0);
        DeviceManagerTestAccess::select(*manager, uid, true);
        DeviceManagerTestAccess::selectOutputs(*manager, 0, false);
        controller = std::make_unique<DmxMapController>(manager.get(), nullptr);
        QObject::connect(manager.get(), &DeviceManager::discoveredFixture, controller.get(),
                         &DmxMapController::handleDiscoveredFixture);
        QObject::connect(manager.get(), &DeviceManager::updatedFixture, controller.get(),
                         &DmxMapController::handleUpdatedFixture);
        QObject::connect(manager.get(), &DeviceManager::progressHasBeenMade, controller.get(),
                         &DmxMapController::handleProgressHasBeenMade);
        // Setup itself may call the library; dropping those calls lets a test count from zero.
        Verdalo::Testing::FakeRigcore::clearCalls();
    }

    // Users go before what they use: the controller holds the manager, and the manager knows the
    // device. The script and recorder go last so they still cover the teardown.
    void stop()
    {
        controller.reset();
        manager.reset();
        owner.reset();
        prompts.reset();
        sleeps.reset();
        // Carries out pending deleteLater() calls now, so no object from this test lives on into
        // the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    DmxMapWidget* window() { return Access::window(*controller); }
    DmxMapFixtureModel* model() { return Access::model(*controller); }

    void show() { controller->showMap(QRect(40, 40, 900, 600), QPoint(40, 40)); }

    // A value the library has read from the fixture behind the first
    // output, delivered as the supply's EEPROM replies deliver it.
    ZRRigcore::Fixture* libraryFixture(quint64 sn)
    {
        ZRRigcore::Port* output = device->getPortByIndex(0);
        ZRRigcore::Fixture* fixture = output->getFixture(sn);
        // An existing fixture is reused, so several know() calls for one serial build up values on
        // the same object.
        if (!fixture) {
            fixture = new ZRRigcore::Fixture(device, uid, 0, sn);
            output->addFixture(fixture);
        }
        return fixture;
    }

    void know(quint64 sn, ZRRigcore::FixtureEeprom::Setting setting, int value)
    {
        using namespace ZRRigcore::FixtureEeprom;
        ZRRigcore::Fixture* fixture = libraryFixture(sn);
        if (setting == Setting::DmxAddress) {
            // The address takes two bytes, high byte first: 300 is 0x012C, so 0x01 goes to the
            // first location and 0x2C to the last.
            fixture->handleSignalBlinkEEReadResponse(SupplyIp, quint32(sn), address(setting), uchar(value >> 8));
            fixture->handleSignalBlinkEEReadResponse(SupplyIp, quint32(sn), lastAddress(setting), uchar(value));
        } else if (setting == Setting::SixteenBitMode) {
            // Stored inverted on the fixture.
            fixture->handleSignalBlinkEEReadResponse(SupplyIp, quint32(sn), address(setting), value ? 0 : 1);
        } else {
            // One byte is sent, so values must lie in 0 to 255; 256 would arrive as 0.
            fixture->handleSignalBlinkEEReadResponse(SupplyIp, quint32(sn), address(setting), uchar(value));
        }
    }

    // A reply as the controller manager relays it.
    void reply(quint64 sn, const char* name, const QVariant& value)
    {
        // The library's stored value stays as it was. With both objects in one thread the
        // controller's handler has run by the time this returns.
        Q_EMIT manager->updatedFixture(uid, 0, sn, QString::fromLatin1(name), value);
    }

    // A reply whose value the library has stored first, as it does.
    void replyKnown(quint64 sn, ZRRigcore::FixtureEeprom::Setting setting, int value)
    {
        know(sn, setting, value);
        reply(sn, ZRRigcore::FixtureEeprom::entry(setting).property, value);
    }

    DmxMapFixture* listed(quint64 sn) { return model()->findFixture(sn); }

    // Fixtures listed as hand-entered through the window, with addresses.
    void enter(const QList<quint64>& serials, const QList<quint16>& addresses)
    {
        Q_EMIT window()->fixturesManuallyDiscovered(serials, addresses);
    }

    // Frames sent with a start code through the selected outputs.
    QList<QByteArray> framesWithStartCode(uint startCode) const
    {
        QList<QByteArray> frames;
        for (const auto& call : Verdalo::Testing::FakeRigcore::calls(QStringLiteral("sendBuffer"))) {
            // The size test comes first because it guards the indexes: the third argument is the
            // start code, the fourth the frame's bytes.
            if (call.arguments.size() == 4 && call.arguments.at(2).toUInt() == startCode)
                frames << call.arguments.at(3).toByteArray();
        }
        return frames;
    }

    int discoveries() const { return Verdalo::Testing::FakeRigcore::callCount(QStringLiteral("discoverLights")); }

    int liveDialogs()
    {
        // A dialog dismissed with deleteLater() is still a child until its delete event is
        // handled, so without this it would be counted as live.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window()->findChildren<QProgressDialog*>().size();
    }
};

// "SERIAL>address" of every programming command, in order.
inline QStringList programCalls()
{
    QStringList list;
    // The serial is written in lower-case hex without leading zeros and the address in decimal:
    // 0x0A123456 set to 17 gives "a123456>17".
    for (const auto& call : Verdalo::Testing::FakeRigcore::calls(QStringLiteral("fixtureProgramDMXAddress")))
        list << QStringLiteral("%1>%2").arg(call.arguments.at(2).toULongLong(), 0, 16).arg(call.arguments.at(3).toInt());
    return list;
}

#endif
