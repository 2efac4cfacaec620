// The fixture configuration frame as the main window drives it, over the
// fake facade: a refreshed controller list empties its fixture list and
// prepares it again unless it waits for a discovery, a Flarion HXT lights
// green again when the centre area stays on, a frame switch ends a
// discovery wait the frame no longer shows, the addressing tab across
// leaving and re-entering the frame, and what switching to "Discover" with
// no fixture listed does to the fixed-mode list.

#include "../mainwindowtestcase.h"
#include "../startedwindow.h"
#include "controllers/devicecodes.h"
#include "fakerigcore.h"
#include "framebed.h"
#include "testenvironment.h"

#include <QComboBox>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;

namespace {

const int FixtureFrame = 5;
const quint64 FixedMode = Q_UINT64_C(0x80000001);

FixtureConfigurationFrame& fixtureFrame(StartedWindow& started)
{
    return *VerdaloProTestAccess::fixtureFrame(started.window);
}

Ui::FixtureConfigurationFrameClass& form(StartedWindow& started)
{
    return FixtureConfigurationFrameTestAccess::ui(fixtureFrame(started));
}

// Shows frame index the way the user does.
void showFrame(StartedWindow& started, int index)
{
    QTest::mouseClick(started.button(index), Qt::LeftButton);
}

// The green light-up frames sent, one per output.
int greenFrames()
{
    int frames = 0;
    for (const FakeRigcore::Call& call : FakeRigcore::calls(QStringLiteral("sendBuffer"))) {
        if (call.arguments.at(3).toByteArray() == QByteArray("\x00\xff\x00", 3).repeated(171).left(512))
            ++frames;
    }
    return frames;
}

} // namespace

class FixtureFrameInWindowTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // After the controller list was refreshed the fixture list is emptied
    // in any case; the frame, when shown, is prepared again (on a Raylink
    // supply that is a new discovery), unless it still waits for one.
    void refreshedControllerList_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<int>("discoveries");

        QTest::newRow("fixture frame shown: prepared again") << FixtureFrame << false << 1;
        QTest::newRow("fixture frame waiting for a discovery: left to it") << FixtureFrame << true << 0;
        QTest::newRow("another frame shown") << 1 << false << 0;
    }

    void refreshedControllerList()
    {
        QFETCH(int, shown);
        QFETCH(bool, waiting);
        QFETCH(int, discoveries);

        StartedWindow started;
        started.selectController(InterfaceType::Raylink, 0);
        showFrame(started, shown);
        FixtureConfigurationFrame& frame = fixtureFrame(started);
        if (!waiting)
            frame.closeWaitDialog();
        QCOMPARE(frame.isWaitDialogShown(), waiting);
        form(started).serialCombo->addItem(QStringLiteral("first"), QVariant::fromValue(Q_UINT64_C(0x76000001)));
        form(started).serialCombo->addItem(QStringLiteral("second"), QVariant::fromValue(Q_UINT64_C(0x76000002)));
        FakeRigcore::clearCalls();

        Q_EMIT started.manager().refreshFrame();

        QCOMPARE(form(started).serialCombo->count(), 0);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("discoverLights")), discoveries);
        QCOMPARE(frame.isWaitDialogShown(), waiting || discoveries > 0);
    }

    // The centre area turned on again while it was on lights a Flarion HXT
    // shown in the fixture frame green on every output.
    void flarionGreenAgain_data()
    {
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("centreBefore");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<int>("frames");

        QTest::newRow("Flarion HXT in the fixture frame") << DeviceType::FlarionHXT << FixtureFrame << true << true
                                                          << 2;
        QTest::newRow("centre off before") << DeviceType::FlarionHXT << FixtureFrame << false << true << 0;
        QTest::newRow("centre turned off") << DeviceType::FlarionHXT << FixtureFrame << true << false << 0;
        QTest::newRow("an effect frame shown") << DeviceType::FlarionHXT << 1 << true << true << 0;
        QTest::newRow("a plain supply in the fixture frame") << quint32(0) << FixtureFrame << true << true << 0;
    }

    void flarionGreenAgain()
    {
        QFETCH(quint32, deviceType);
        QFETCH(int, shown);
        QFETCH(bool, centreBefore);
        QFETCH(bool, enable);
        QFETCH(int, frames);

        StartedWindow started;
        started.selectController(InterfaceType::Raylink, deviceType, 2);
        Q_EMIT started.manager().newControllerSelected(false);
        showFrame(started, shown);
        QCOMPARE(VerdaloProTestAccess::shownIndex(started.window), shown);
        Q_EMIT started.manager().enableCenterFrame(centreBefore);
        FakeRigcore::clearCalls();

        Q_EMIT started.manager().enableCenterFrame(enable);

        QCOMPARE(greenFrames(), frames);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("sendBuffer")), frames);
    }

    // A discovery wait of the fixture frame ends with any frame switch
    // that leaves another frame shown.
    void frameSwitchEndsTheDiscoveryWait_data()
    {
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("kept");

        QTest::newRow("to another effect frame") << 1 << false;
        QTest::newRow("the shown frame again") << 0 << false;
        QTest::newRow("to the fixture frame") << FixtureFrame << true;
    }

    void frameSwitchEndsTheDiscoveryWait()
    {
        QFETCH(int, to);
        QFETCH(bool, kept);

        StartedWindow started;
        started.selectController(InterfaceType::Raylink, 0);
        showFrame(started, 0);
        FixtureConfigurationFrame& frame = fixtureFrame(started);
        // A discovery's progress report reaching the frame while the map
        // had it active opens its wait dialog behind another frame.
        frame.frameActive = true;
        Q_EMIT started.manager().progressHasBeenMade();
        QVERIFY(frame.isWaitDialogShown());

        showFrame(started, to);

        QCOMPARE(frame.isWaitDialogShown(), kept);
    }

    // The addressing tab the user left is shown again on a USB controller;
    // on a Raylink controller the frame comes back on "Discover" and starts
    // again from "DMX Address".
    void addressingTabAcrossLeavingTheFrame_data()
    {
        QTest::addColumn<quint32>("interfaceType");
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<int>("serialTab");
        QTest::addColumn<int>("addressingTab");

        QTest::newRow("USB controller: the tab left")
            << InterfaceType::Usb << DeviceType::Tetherpod << int(FixtureConfigurationFrame::ManualTab)
            << int(FixtureConfigurationFrame::LightNumberTab);
        QTest::newRow("Raylink controller: DMX Address again")
            << InterfaceType::Raylink << quint32(0) << int(FixtureConfigurationFrame::DiscoverTab)
            << int(FixtureConfigurationFrame::DmxAddressTab);
    }

    void addressingTabAcrossLeavingTheFrame()
    {
        QFETCH(quint32, interfaceType);
        QFETCH(quint32, deviceType);
        QFETCH(int, serialTab);
        QFETCH(int, addressingTab);

        StartedWindow started;
        started.selectController(interfaceType, deviceType);
        Q_EMIT started.manager().newControllerSelected(false);
        showFrame(started, FixtureFrame);
        fixtureFrame(started).closeWaitDialog();
        Ui::FixtureConfigurationFrameClass& ui = form(started);
        ui.serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::ManualTab);
        ui.SN_lineEdit->setText(QStringLiteral("76000001"));
        ui.addressingTab->setCurrentIndex(FixtureConfigurationFrame::LightNumberTab);
        QCOMPARE(ui.addressingTab->currentIndex(), int(FixtureConfigurationFrame::LightNumberTab));

        showFrame(started, 0);
        showFrame(started, FixtureFrame);

        QCOMPARE(ui.serialNumberTab->currentIndex(), serialTab);
        QCOMPARE(ui.addressingTab->currentIndex(), addressingTab);
    }

    // "Discover" chosen with no fixture listed starts a discovery; the
    // fixtures known to be in fixed mode stay known on a USB controller and
    // are forgotten on a Raylink controller.
    void discoverWithNothingListed_data()
    {
        QTest::addColumn<quint32>("interfaceType");
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<QList<quint64>>("fixedAfter");

        QTest::newRow("USB controller keeps the list")
            << InterfaceType::Usb << DeviceType::PortivaPro << QList<quint64>{FixedMode};
        QTest::newRow("Raylink controller empties it") << InterfaceType::Raylink << quint32(0) << QList<quint64>();
    }

    void discoverWithNothingListed()
    {
        QFETCH(quint32, interfaceType);
        QFETCH(quint32, deviceType);
        QFETCH(QList<quint64>, fixedAfter);

        StartedWindow started;
        started.selectController(interfaceType, deviceType);
        Q_EMIT started.manager().newControllerSelected(false);
        showFrame(started, FixtureFrame);
        FixtureConfigurationFrame& frame = fixtureFrame(started);
        frame.closeWaitDialog();
        Ui::FixtureConfigurationFrameClass& ui = form(started);
        ui.serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::ManualTab);
        frame.clearSerialCombo();
        FixtureConfigurationFrameTestAccess::setFixedMode(frame, {FixedMode});
        FakeRigcore::clearCalls();

        ui.serialNumberTab->setCurrentIndex(FixtureConfigurationFrame::DiscoverTab);

        QCOMPARE(FakeRigcore::callCount(QStringLiteral("discoverLights")), 1);
        QCOMPARE(frame.fixedModeSerials(), fixedAfter);
    }
};

VERDALO_TEST_MAIN(FixtureFrameInWindowTest)
#include "tst_fixtureframeinwindow.moc"
