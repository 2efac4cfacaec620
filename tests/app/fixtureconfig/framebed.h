#ifndef VERDALO_TESTS_FRAMEBED_H
#define VERDALO_TESTS_FRAMEBED_H

#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/portctrlsmanager.h"
#include "devicemanagertestaccess.h"
#include "fakerigcore.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "promptscript.h"
#include "sleeprecorder.h"
#include "testcontrollers.h"
#include "testdevice.h"

#include <QByteArray>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>

#include <memory>

// Reaches the frame's form and its discovery state, as the frame's own
// code sees them.
class FixtureConfigurationFrameTestAccess
{
public:
    static Ui::FixtureConfigurationFrameClass& ui(FixtureConfigurationFrame& frame) { return frame.ui; }
    static QTimer* discoveryTimer(FixtureConfigurationFrame& frame) { return frame.discoveryTimer; }
    static QProgressDialog* waitDialog(FixtureConfigurationFrame& frame) { return frame.waitDialog.data(); }
    static QList<quint64> discoveredSerials(FixtureConfigurationFrame& frame) { return frame.discoveredSerials; }
    static void closeWaitDlg(FixtureConfigurationFrame& frame) { frame.closeWaitDlg(); }
    static void setFixedMode(FixtureConfigurationFrame& frame, const QList<quint64>& serials)
    {
        frame.fixedModeList = serials;
    }
    static void exportList(FixtureConfigurationFrame& frame) { frame.on_saveButton_clicked(); }
    static void readCurrentValues(FixtureConfigurationFrame& frame, quint64 sn) { frame.readCurrentValues(sn); }
    static void nodeCount(FixtureConfigurationFrame& frame, int uid, int count)
    {
        frame.handleUpdatedNodeCount(uid, 1, count);
    }
};

// A controller manager over the fake facade with one controller selected,
// and the frame on it; waits are recorded, prompts scripted.
class FrameBed
{
public:
    std::unique_ptr<Verdalo::Testing::SleepRecorder> sleeps;
    std::unique_ptr<Verdalo::Testing::PromptScript> prompts;
    std::unique_ptr<QObject> owner;
    std::unique_ptr<DeviceManager> manager;
    std::unique_ptr<FixtureConfigurationFrame> frame;
    Verdalo::Testing::TestDevice* device = nullptr;
    int uid = -1;

    // A controller of the given codes with one output, selected and
    // connected; uid < 0 selects a placeholder, AllSuppliesUid All Supplies.
    void start(quint32 interfaceType, quint32 deviceType, quint32 capabilities = 0)
    {
        Verdalo::Testing::FakeRigcore::reset();
        QSettings().clear();
        sleeps = std::make_unique<Verdalo::Testing::SleepRecorder>();
        prompts = std::make_unique<Verdalo::Testing::PromptScript>();
        owner = std::make_unique<QObject>();
        device = Verdalo::Testing::makeTestController(owner.get(), interfaceType, deviceType, 1);
        device->setCapabilities(capabilities, false);
        uid = Verdalo::Testing::FakeRigcore::addDevice(device);
        manager = std::make_unique<DeviceManager>();
        DeviceManagerTestAccess::setKnownControllers(*manager, {uid});
        select(uid);
        frame = std::make_unique<FixtureConfigurationFrame>(manager.get(), nullptr);
        Verdalo::Testing::FakeRigcore::clearCalls();
    }

    void select(int selected)
    {
        // The port controls show the controller's one output.
        auto* ports = manager->findChild<PortCtrlsManager*>(QStringLiteral("portCtrlsWidget"));
        ports->fillPorts(1, false);
        ports->setPortIndex(0);
        DeviceManagerTestAccess::select(*manager, selected, selected >= 0);
        DeviceManagerTestAccess::selectOutputs(*manager, 0, false);
    }

    // The serial typed on the Manual tab, as the user enters it.
    void typeSerial(const QString& text)
    {
        {
            const QSignalBlocker block(ui().serialNumberTab);
            ui().serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::ManualTab);
        }
        ui().SN_lineEdit->setText(text);
    }

    // Enabled by the frame's own rule, whatever its page and tab show.
    static bool enabledByRule(const QWidget* widget) { return !widget->testAttribute(Qt::WA_ForceDisabled); }

    void stop()
    {
        frame.reset();
        manager.reset();
        owner.reset();
        prompts.reset();
        sleeps.reset();
    }

    Ui::FixtureConfigurationFrameClass& ui() { return FixtureConfigurationFrameTestAccess::ui(*frame); }

    // The frames sent with a start code, in order.
    QList<QByteArray> framesWithStartCode(uint startCode) const
    {
        QList<QByteArray> frames;
        for (const auto& call : Verdalo::Testing::FakeRigcore::calls(QStringLiteral("sendBuffer"))) {
            if (call.arguments.size() == 4 && call.arguments.at(2).toUInt() == startCode)
                frames << call.arguments.at(3).toByteArray();
        }
        return frames;
    }

    int shortFrames() const
    {
        int count = 0;
        for (const QByteArray& frame : framesWithStartCode(0))
            count += frame == QByteArray("\x01\x00", 2) ? 1 : 0;
        return count;
    }

    int discoveryRequests() const
    {
        return Verdalo::Testing::FakeRigcore::callCount(QStringLiteral("discoverLights"));
    }

    // Dialogs still alive once every pending deletion ran.
    int liveWaitDialogs()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame->findChildren<QProgressDialog*>().size();
    }
};

#endif
