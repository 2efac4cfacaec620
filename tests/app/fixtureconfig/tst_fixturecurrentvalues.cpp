// The current values beside the editors of the fixture configuration frame,
// over the real controller manager and the fake facade with recorded waits:
// which reads a refresh sends for each kind of controller and serial, in
// what order and with what pacing, what the replies show, and the light-up
// frames of the supplies.

#include "framebed.h"
#include "messagecapture.h"

#include <QLabel>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;

namespace {

// Filters the fake's call log by name prefix and keeps its order, so a comparison with the result
// checks which reads were sent and in what sequence. Other calls, such as identifyFixture or
// sendBuffer, drop out and have to be counted separately.
QStringList fixtureReads()
{
    QStringList reads;
    for (const QString& name : FakeRigcore::callNames()) {
        if (name.startsWith(QLatin1String("fixtureRead")))
            reads << name;
    }
    return reads;
}

// The order matters: it is the order in which a refresh on a supply sends these reads. The address
// must stay first, because tests use mid(1) to mean the rest without the address.
const QStringList genericReads{"fixtureReadDMXAddress", "fixtureReadMultiChMode", "fixtureReadTemperatureMode",
                               "fixtureRead16BitMode"};

} // namespace

// Each test function starts its own bed through selectSerial and then drives the frame directly,
// by a refresh, a manager signal or a public call. The checks read the labels, the fake's call log
// and the recorded waits, so no hardware and no real delay is involved.
class TestFixtureCurrentValues : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests; its frame, device and manager are used only between the start in
    // selectSerial and the stop in cleanup.
    FrameBed bed;

    // A controller shown by the frame with the serial typed on the Manual
    // tab; calls and waits of the selection itself are forgotten.
    void selectSerial(int interfaceType, int deviceType, quint64 sn)
    {
        bed.start(quint32(interfaceType), quint32(deviceType));
        bed.frame->prepareFrame(false, false);
        // Serial 0 means that nothing is typed, which leaves the frame without a selected fixture.
        // Other values are typed as upper-case hex without padding, so 0x76000001 becomes 76000001
        // and the RDM UID becomes the twelve digits 123400000001.
        if (sn != 0)
            bed.typeSerial(QString::number(sn, 16).toUpper());
        // Has to come last: typing a whole serial starts a refresh of its own, and its reads and
        // waits would otherwise be counted with those of the test.
        FakeRigcore::clearCalls();
        bed.sleeps->clear();
    }

    // Runs the refresh directly, without typing. Callers pass the serial they have just selected.
    void refresh(quint64 sn) { FixtureConfigurationFrameTestAccess::readCurrentValues(*bed.frame, sn); }

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also when a failed comparison
    // has returned early, so the next start finds no running bed.
    void cleanup() { bed.stop(); }

    void refreshAsksWhatTheControllerAndSerialAllow_data()
    {
        QTest::addColumn<int>("interfaceType");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<bool>("fixedMode");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QList<int>>("waits");

        // One wait for each of the four generic reads.
        const QList<int> fourShort{15, 15, 15, 15};
        // The HXT list extends the generic one, so the four common reads come first and the ten
        // special ones follow, fourteen in all.
        QStringList hxtReads = genericReads;
        hxtReads << "fixtureReadDimCurveType" << "fixtureReadLEDspeed" << "fixtureReadNumChannels"
                 << "fixtureReadFixedRed" << "fixtureReadFixedGreen" << "fixtureReadFixedBlue"
                 << "fixtureReadFixedAmber" << "fixtureReadFixedWhite" << "fixtureReadLEDmode"
                 << "fixtureReadUiUnlockTime";
        // Fourteen waits for fourteen reads: six short ones, covering the generic four plus the
        // dim curve and LED speed, then eight long ones from the channel count onwards.
        const QList<int> hxtWaits{15, 15, 15, 15, 15, 15, 200, 200, 200, 200, 200, 200, 200, 200};

        QTest::newRow("plain fixture on a Raylink supply")
            << 1 << 4 << quint64(0x76000001) << false << genericReads << fourShort;
        QTest::newRow("Beamora HXT, nothing known") << 1 << 4 << quint64(0x80000001) << false << hxtReads << hxtWaits;
        // The same serial as the row above; only the fixed mode differs, and it cuts the fourteen
        // reads down to the generic four.
        QTest::newRow("Beamora HXT in fixed mode")
            << 1 << 4 << quint64(0x80000001) << true << genericReads << fourShort;
        QTest::newRow("RDM UID on a Raylink supply")
            << 1 << 4 << quint64(0x123400000001) << false << genericReads << fourShort;
        QTest::newRow("serial 0 on a Raylink supply") << 1 << 4 << quint64(0) << false << QStringList() << QList<int>();
        QTest::newRow("plain fixture on a USB interface")
            << 2 << 1 << quint64(0x76000001) << false << QStringList() << QList<int>();
        // Here the temperature mode is not asked and nothing is waited for, unlike the same UID on
        // a supply, which gets all four reads and four waits.
        QTest::newRow("RDM UID on a USB interface, answered within the calls")
            << 2 << 1 << quint64(0x123400000001) << false
            << QStringList{"fixtureReadDMXAddress", "fixtureReadMultiChMode", "fixtureRead16BitMode"} << QList<int>();
        QTest::newRow("plain fixture on an Omnibridge")
            << 1 << 11 << quint64(0x76000001) << false << QStringList() << QList<int>();
    }

    void refreshAsksWhatTheControllerAndSerialAllow()
    {
        QFETCH(int, interfaceType);
        QFETCH(int, deviceType);
        QFETCH(quint64, sn);
        QFETCH(bool, fixedMode);
        QFETCH(QStringList, reads);
        QFETCH(QList<int>, waits);

        selectSerial(interfaceType, deviceType, sn);
        // Set after the selection, so it affects only the explicit refresh below; the one started
        // by typing has already run and been forgotten.
        if (fixedMode)
            FixtureConfigurationFrameTestAccess::setFixedMode(*bed.frame, {sn});
        refresh(sn);

        // Lists are compared element by element, so a missing, extra or swapped read fails. An
        // empty list proves that the controller was not asked at all.
        QCOMPARE(fixtureReads(), reads);
        QCOMPARE(bed.sleeps->waits(), waits);
    }

    void storedValuesShowWithoutARead()
    {
        selectSerial(1, 4, 0x76000001);
        // The library already holds the address (flag, then value); the
        // others are unknown.
        FakeRigcore::queueResults(QStringLiteral("getFixtureProperty"), {true, 42});
        // The queued pair is placed after the selection, so that this refresh takes it and not the
        // one started by typing.
        refresh(0x76000001);

        // The known address saves both its read and its wait, which leaves three of each.
        QCOMPARE(fixtureReads(), genericReads.mid(1));
        QCOMPARE(bed.sleeps->waits(), (QList<int>{15, 15, 15}));
        // The stored address counts from 0 and is shown from 1, so 42 gives 43. The light number
        // counts in steps of three channels: 42 / 3 + 1 = 15.
        QCOMPARE(bed.ui().currentDMXLabel->text(), QStringLiteral("43"));
        QCOMPARE(bed.ui().currentLightNumberLabel->text(), QStringLiteral("15"));
        QCOMPARE(bed.ui().currentMode->text(), QStringLiteral("unknown"));
    }

    // Typing another serial puts every value shown for the last fixture
    // back to unknown, the Pellis pages' too, and hides the two warnings;
    // labels that are not current values keep their text.
    void typingASerialForgetsEveryCurrentValue()
    {
        selectSerial(1, 4, 0x64000001);
        const QList<QLabel*> labels = bed.frame->findChildren<QLabel*>();
        // Every label gets a text that no reset writes, so a label reading unknown afterwards must
        // have been set by the typing and not left over from the start.
        for (QLabel* label : labels)
            label->setText(QStringLiteral("stale"));
        // Shown explicitly first, or the later check would pass even if typing never hid them.
        bed.ui().hxtWarningLabel->show();
        bed.ui().flarionHXTWarningLabel->show();

        // Not yet a whole serial: nothing is read that could fill a label.
        bed.ui().SN_lineEdit->setText(QStringLiteral("6400"));

        QStringList unknown;
        for (QLabel* label : labels) {
            if (label->text() == QLatin1String("unknown"))
                unknown << label->objectName();
        }
        // findChildren returns the labels in the order of the widget tree, so both lists are
        // sorted before the comparison. It works in both directions: a forgotten label that should
        // be reset fails, and so does a reset label that is not in the list.
        unknown.sort();
        QStringList expected{"currentDMXLabel", "currentLightNumberLabel", "currentResolution", "currentMode",
                             "currentCurveLabel", "currentSpeedLabel", "currentLEDmodeLabel",
                             "currentResolutionLabel", "currentUnlockLabel", "currentG2CurveLabel",
                             "currentG2SpeedLabel", "baseLightNumberLabel", "pixelResolutionLabel",
                             "nodeCountLabel", "baseNQPellisLightNumberLabel", "pixelNQPellisResolutionLabel",
                             "nodeNQPellisCountLabel", "brightnessNQPellisLabel", "currentBeamoraG3CurveLabel",
                             "currentBeamoraG3SpeedLabel", "currentBeamoraG3InputModeLabel",
                             "currentTemperatureModeLabel",
                             // The Flarion HXT and Mirel values.
                             "currentFlarionHXTMasterMode", "currentFlarionHXTMasterOutput",
                             "currentFlarionHXTSendRaylink", "currentFlarionHXTRaylinkPorts",
                             "currentFlarionHXTDMXTrigger", "currentFlarionHXTTriggerSlot",
                             "currentFlarionHXTIntensityChannel", "currentMirelInputModeLabel",
                             "mirelCurrentEffectLabel", "mirelCurrentChanelNumLabel", "mirelCurrentCurveLabel",
                             "mirelCurrentSpeedLabel", "mirelCurrentNumSegmentsLabel",
                             "mirelCurrentPixelPerSegmentLabel", "mirelCurrentSegmentOrder", "mirelCurrentUiFlip",
                             "mirelCurrentDisplayTimeoutLabel", "mirelCurrentFanModeLabel",
                             "mirelCurrentFanSpeedLabel"};
        expected.sort();
        QCOMPARE(unknown, expected);
        // isHidden tests the widget's own hidden state, so the check does not depend on whether
        // the frame itself is on screen.
        QVERIFY(bed.ui().hxtWarningLabel->isHidden());
        QVERIFY(bed.ui().flarionHXTWarningLabel->isHidden());
    }

    void rdmReadsWithinTheCallsShowTheAnswersOrLogTheFailure()
    {
        selectSerial(2, 1, 0x123400000001);
        // setResult gives the return value of a call and setOutputs the values it hands back, so
        // the address and 16-bit reads succeed with data while the channel mode read fails.
        FakeRigcore::setResult(QStringLiteral("fixtureReadDMXAddress"), true);
        FakeRigcore::setOutputs(QStringLiteral("fixtureReadDMXAddress"), {9});
        FakeRigcore::setResult(QStringLiteral("fixtureReadMultiChMode"), false);
        FakeRigcore::setResult(QStringLiteral("fixtureRead16BitMode"), true);
        FakeRigcore::setOutputs(QStringLiteral("fixtureRead16BitMode"), {true});
        // Created just before the refresh, so that messages from the selection are not captured.
        Verdalo::Testing::MessageCapture capture;
        refresh(0x123400000001);

        // The address 9 shows as 10, and its light number is 9 / 3 + 1 = 4.
        QCOMPARE(bed.ui().currentDMXLabel->text(), QStringLiteral("10"));
        QCOMPARE(bed.ui().currentLightNumberLabel->text(), QStringLiteral("4"));
        // A failed read leaves the label at unknown, and the reads after it still run: the
        // resolution below is filled in.
        QCOMPARE(bed.ui().currentMode->text(), QStringLiteral("unknown"));
        QCOMPARE(bed.ui().currentResolution->text(), QStringLiteral("16-bit"));
        QVERIFY(capture.contains(QStringLiteral("fixtureReadMultiChMode failed for RDM fixture 123400000001")));
        // A successful read must not log a failure.
        QVERIFY(capture.linesStartingWith(QStringLiteral("fixtureReadDMXAddress failed")).isEmpty());
    }

    void aSelectionChangeDuringTheRefreshStopsIt()
    {
        selectSerial(1, 4, 0x80000001);
        // While the first read's events are processed the user types another
        // serial; its own refresh runs, the outer one must end there.
        bool typed = false;
        // The action also runs for the address read of the nested refresh. The flag lets it type
        // only once; without it, each nested read would type again.
        FakeRigcore::setAction(QStringLiteral("fixtureReadDMXAddress"), [&] {
            if (typed)
                return;
            typed = true;
            bed.typeSerial(QStringLiteral("76000002"));
        });
        refresh(0x80000001);

        // The nested refresh of the new serial asked its four values; the
        // outer one asked only the address.
        const auto addressReads = FakeRigcore::calls(QStringLiteral("fixtureReadDMXAddress"));
        // The log is in call order: the outer refresh asks first, then the nested one with the new
        // serial. Argument 2 of a read is the serial.
        QCOMPARE(addressReads.size(), 2);
        QCOMPARE(addressReads.at(0).arguments.at(2).toULongLong(), quint64(0x80000001));
        QCOMPARE(addressReads.at(1).arguments.at(2).toULongLong(), quint64(0x76000002));
        // If the outer refresh went on after the nested one, these reads would appear twice, the
        // second time with the old serial.
        for (const QString& read : genericReads.mid(1)) {
            const auto calls = FakeRigcore::calls(read);
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls.at(0).arguments.at(2).toULongLong(), quint64(0x76000002));
        }
        // Only the old HXT serial leads to this read, so a count of 0 confirms that the outer
        // refresh never reached its special part.
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReadDimCurveType")), 0);
    }

    void repliesForTheSelectedFixtureShowAndIdentify_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");

        // The reply counts from 0 as well, so 299 shows as 300.
        QTest::newRow("address") << "dmx_address" << QVariant(299) << "currentDMXLabel" << "300";
        QTest::newRow("half fixture") << "multi_channel_mode" << QVariant(true) << "currentMode" << "Half Fixture";
        QTest::newRow("full fixture") << "multi_channel_mode" << QVariant(false) << "currentMode" << "Full Fixture";
        QTest::newRow("16-bit") << "sixteen_bit_mode" << QVariant(true) << "currentResolution" << "16-bit";
        QTest::newRow("8-bit") << "sixteen_bit_mode" << QVariant(false) << "currentResolution" << "8-bit";
        QTest::newRow("temperature mode 1")
            << "temperature_mode" << QVariant(1) << "currentTemperatureModeLabel"
            << "3-channel ( Warm/Neutral/Cool )";
        // A value outside the known modes empties the label; it does not stay at unknown.
        QTest::newRow("temperature mode beyond the list")
            << "temperature_mode" << QVariant(7) << "currentTemperatureModeLabel" << "";
        // An unknown property changes no label, yet this row too expects the wait and the identify
        // call checked for each reply.
        QTest::newRow("a name without a display") << "warp_factor" << QVariant(3) << "currentDMXLabel" << "unknown";
    }

    void repliesForTheSelectedFixtureShowAndIdentify()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QString, label);
        QFETCH(QString, shown);

        selectSerial(1, 4, 0x76000001);
        // Emitted straight from the manager, so no read is needed. The checks follow without
        // running an event loop, so the frame has to handle the reply within the emit.
        Q_EMIT bed.manager->updatedFixture(bed.uid, 0, 0x76000001, property, value);

        QCOMPARE(bed.frame->findChild<QLabel*>(label)->text(), shown);
        // Exactly one wait and one identify call per reply, sent to the fixture that answered.
        QCOMPARE(bed.sleeps->waits(), QList<int>{50});
        const auto identified = FakeRigcore::calls(QStringLiteral("identifyFixture"));
        QCOMPARE(identified.size(), 1);
        QCOMPARE(identified.at(0).arguments.at(2).toULongLong(), quint64(0x76000001));
    }

    void repliesForAnotherSerialOrWhileInactiveChangeNothing()
    {
        selectSerial(1, 4, 0x76000001);
        // The first reply has the wrong serial while the frame is active; the second has the right
        // serial but an inactive frame. Each is therefore stopped by a different condition, and a
        // 6 in the label would show that one got through.
        Q_EMIT bed.manager->updatedFixture(bed.uid, 0, 0x76000002, QStringLiteral("dmx_address"), 5);
        bed.frame->frameActive = false;
        Q_EMIT bed.manager->updatedFixture(bed.uid, 0, 0x76000001, QStringLiteral("dmx_address"), 5);

        QCOMPARE(bed.ui().currentDMXLabel->text(), QStringLiteral("unknown"));
        QVERIFY(bed.sleeps->waits().isEmpty());
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("identifyFixture")), 0);
    }

    void lightUpFramesOfASupply_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("allPorts");
        QTest::addColumn<QList<int>>("outputs");
        QTest::addColumn<QByteArray>("pattern"); // the first three bytes, repeated

        // The length is given because the bytes contain zeros; without it the array would end at
        // the first one. With allPorts set, the port 0 does not limit the output, and both outputs
        // get a frame.
        QTest::newRow("green on all outputs") << 2 << 0 << true << QList<int>{0, 1} << QByteArray("\x00\xff\x00", 3);
        QTest::newRow("dark on output 1") << 0 << 1 << false << QList<int>{1} << QByteArray("\x00\x00\x00", 3);
        QTest::newRow("white on output 0") << 1 << 0 << false << QList<int>{0} << QByteArray("\xff\xff\xff", 3);
        // No frame is expected, so the empty pattern is never compared.
        QTest::newRow("an output beyond the supply") << 2 << 2 << false << QList<int>() << QByteArray();
    }

    void lightUpFramesOfASupply()
    {
        QFETCH(int, mode);
        QFETCH(int, port);
        QFETCH(bool, allPorts);
        QFETCH(QList<int>, outputs);
        QFETCH(QByteArray, pattern);

        selectSerial(1, 2, 0);
        bed.device->addOutput(2);
        // Cleared again after the output is added, so that only calls made by lighting up are
        // counted.
        FakeRigcore::clearCalls();
        bed.frame->lightUpVMQPort(bed.uid, mode, port, allPorts);

        const auto sent = FakeRigcore::calls(QStringLiteral("sendBuffer"));
        // Checked before the loop, which indexes the expected outputs by the position of the sent
        // frame.
        QCOMPARE(sent.size(), outputs.size());
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent.at(i).arguments.at(1).toInt(), outputs.at(i));
            const QByteArray frame = sent.at(i).arguments.at(3).toByteArray();
            QCOMPARE(frame.size(), 512);
            // 512 is not a multiple of three: 171 repeats make 513 bytes, and the last one is cut
            // off, so a frame ends with the first two bytes of the pattern.
            QCOMPARE(frame, pattern.repeated(171).left(512));
        }
    }

    void lightUpOnAnotherControllerIdentifiesTheSelection()
    {
        selectSerial(1, 4, 0x76000001);
        // The same call as for a supply with outputs, but device type 4 gets no frame; the
        // selected fixture is identified instead.
        bed.frame->lightUpVMQPort(bed.uid, 2);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("sendBuffer")), 0);
        const auto identified = FakeRigcore::calls(QStringLiteral("identifyFixture"));
        QCOMPARE(identified.size(), 1);
        QCOMPARE(identified.at(0).arguments.at(2).toULongLong(), quint64(0x76000001));
    }

    void nodeCountShowsOnThePellisPagesOnly_data()
    {
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("frames");

        QTest::newRow("Pellis Kordane") << 2 << "nodeCountLabel" << 1;
        QTest::newRow("nQ Pellis Kordane") << 3 << "nodeNQPellisCountLabel" << 1;
        // The empty label name skips the text check, leaving the checks that the count does not
        // appear and no frame is sent.
        QTest::newRow("other supply") << 4 << "" << 0;
    }

    void nodeCountShowsOnThePellisPagesOnly()
    {
        QFETCH(int, deviceType);
        QFETCH(QString, label);
        QFETCH(int, frames);

        selectSerial(1, deviceType, 0);
        FixtureConfigurationFrameTestAccess::nodeCount(*bed.frame, bed.uid, 37);

        if (!label.isEmpty())
            QCOMPARE(bed.frame->findChild<QLabel*>(label)->text(), QStringLiteral("37"));
        // Tests both directions in one line: the plain Pellis label shows 37 for device type 2 and
        // must not show it for types 3 and 4.
        QCOMPARE(bed.ui().nodeCountLabel->text() == QLatin1String("37"), deviceType == 2);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("sendBuffer")), frames);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("identifyFixture")), 0);
    }

    void firmwareQueryAsksEveryListedFixture()
    {
        selectSerial(1, 4, 0);
        // The serial is carried in the item data; the texts A and B show that the query does not
        // depend on what the list displays.
        bed.ui().serialCombo->addItem(QStringLiteral("A"), QVariant(quint64(0x72000001)));
        bed.ui().serialCombo->addItem(QStringLiteral("B"), QVariant(quint64(0x72000002)));
        // Adding the first item to an empty combo box can change its current index and so trigger
        // calls, which must not count here.
        FakeRigcore::clearCalls();
        bed.frame->queryFirmwareVersion();

        const auto asked = FakeRigcore::calls(QStringLiteral("fixtureReadFirmwareVersion"));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).arguments.at(2).toULongLong(), quint64(0x72000001));
        QCOMPARE(asked.at(1).arguments.at(2).toULongLong(), quint64(0x72000002));
    }
};

// The labels and the frame are widgets, so the generated main has to create a full application
// object. The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFixtureCurrentValues)
#include "tst_fixturecurrentvalues.moc"
