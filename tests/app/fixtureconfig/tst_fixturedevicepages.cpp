// The device pages of the fixture configuration frame (the Pellis supplies
// and the Flarion HXT, whose settings are properties of the controller),
// over the real controller manager and the fake facade with recorded waits
// and scripted prompts: how each reply is shown, what a read asks for, and
// what Program, Program All and Reset write, in what order and pacing.

#include "fixtureconfig/flarioneffectsconfigwidget.h"
#include "fixtureconfig/pellisbrightness.h"
#include "framebed.h"
#include "messagecapture.h"
#include "recordedcalls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::TestDevice;

namespace {

// Drives the real frame through its buttons and checks what comes out on the other side. A test
// calls show() to put one controller in the frame, feeds it answers with reply(), sets editors,
// queues any prompt answer and clicks a button. Labels and editors are then read directly, while
// queries, writes and light-up frames come from the calls the fake facade recorded, pauses from
// the recorded waits and messages from the log. Since calls, waits, prompts and log lines pile up,
// a test runs forget() just before the step it measures when earlier steps would blur the result.
// Clicks finish their work before returning, apart from the delayed retry of a read, which needs
// the event loop.
const quint32 Raylink = InterfaceType::Raylink;
const quint32 Flarion = DeviceType::FlarionHXT;
const quint32 Pellis = DeviceType::PellisSupply;
const quint32 NQPellis = DeviceType::PellisSupplyB;

// The order matters, since tests compare whole lists: a read of the page asks for these in this
// order, and the retry keeps the same order for what it asks again.
const QStringList FirstThirteen{"color_control_mode", "dmx_offset",         "current_show", "segmentNum",
                                "pixel_per_segment",  "led_speed",          "led_curve",    "show_input",
                                "ui_display_timeout", "segment_order",      "ui_flip",      "fan_mode",
                                "fan_speed"};
// The seven settings that depend on firmware. A read asks for them from V16 on, Program All skips
// them for older devices, and a reset of an older device writes seven keys fewer, 27 instead of
// 34.
const QStringList MasterBlock{"master_mode",      "master_mode_output", "send_raylink_version", "raylink_num_ports",
                              "dmx_trigger",      "dmx_trigger_slot",   "intensity_channel"};

// One recorded setDeviceProperty call. The fields stand in the order of the call's first three
// arguments, which the brace initialisation in writes() relies on.
struct Write
{
    // The controller written to, which tells devices apart when Program All or a reset of all
    // interleaves their writes.
    int uid;
    QString key;
    // Kept as a variant because the values differ in type: a reset writes a text for the name and
    // numbers for the rest.
    QVariant value;
};

} // namespace

// Each private slot is a test run by QtTest, except cleanup() and the slots ending in _data, which
// supply the rows for the test of the same name. The helpers above the slots are plain methods, so
// QtTest does not run them.
class TestFixtureDevicePages : public QObject
{
    Q_OBJECT

private:
    // Started by show() and stopped by cleanup(), so a test must call show() before it uses the
    // frame, the device or the manager.
    FrameBed bed;
    // Lines from the frame's logMessage signal in the order they came. The list belongs to the
    // test object, which outlives a single test, so show() empties it.
    QStringList log;

    Ui::FixtureConfigurationFrameClass& ui() { return bed.ui(); }

    // A controller of the type shown by the frame, named and addressed;
    // what the showing did is forgotten.
    void show(quint32 deviceType, const QString& version = QStringLiteral("Flarion HXT V16.02"))
    {
        // Starts the bed with a single controller of the wanted type. Further ones come from
        // addControllers(), which needs this one to exist already.
        bed.start(Raylink, deviceType);
        bed.device->setDeviceName(QStringLiteral("Selected"));
        bed.device->setProperty("ip", QStringLiteral("10.1.1.1"));
        // Name, address and version are on the device before prepareFrame() runs, so the frame
        // finds them whenever it looks. The version decides whether the master block is read and
        // programmed.
        bed.device->setProperty("version_string", version);
        log.clear();
        connect(bed.frame.get(), &FixtureConfigurationFrame::logMessage, this, [this](QString line) { log << line; });
        bed.frame->prepareFrame(false, false);
        // Preparing the frame may already record calls, waits and log lines. Dropping them lets a
        // test count from zero without knowing what preparation does.
        forget();
    }

    // Clears the recordings but leaves labels and editors alone, so a test can first answer a
    // read, then forget, and still program against the values shown. Scripted prompt answers are
    // queued after this call, not before it.
    void forget()
    {
        FakeRigcore::clearCalls();
        bed.sleeps->clear();
        bed.prompts->clear();
        log.clear();
    }

    // More controllers behind the selected one in the manager's list; the
    // selected one keeps its place given by selectedAt.
    QList<int> addControllers(const QList<QPair<quint32, QString>>& typesAndVersions, int selectedAt)
    {
        // The result is in list order with the selected controller included, which shifts the
        // others. With selectedAt 0, entry i of typesAndVersions ends up at uids.at(i + 1): the
        // third entry is named Device 2, has an address ending in 12 and is uids.at(3).
        QList<int> uids;
        for (int i = 0; i < typesAndVersions.size(); ++i) {
            TestDevice* device = Verdalo::Testing::makeTestController(bed.owner.get(), Raylink,
                                                                      typesAndVersions.at(i).first, 1);
            device->setDeviceName(QStringLiteral("Device %1").arg(i));
            device->setProperty("ip", QStringLiteral("10.1.1.%1").arg(10 + i));
            device->setProperty("version_string", typesAndVersions.at(i).second);
            uids << FakeRigcore::addDevice(device);
        }
        // The tests here pass 0, which puts the selected controller first. Because Program All and
        // reset walk the list from its end, the selected one is then handled last.
        uids.insert(selectedAt, bed.uid);
        // The manager gets the complete list, the selected controller included; a uid left out
        // here would not be part of the walk over all devices.
        DeviceManagerTestAccess::setKnownControllers(*bed.manager, uids);
        return uids;
    }

    // A uid below zero stands for the selected controller. The default cannot be bed.uid itself,
    // since C++ does not allow a non-static member as a default argument. Tests pass unsigned
    // values for the controller's settings and 64-bit ones for the supplies' settings, or an
    // invalid variant for an answer without a value.
    void reply(const QString& name, const QVariant& value, int uid = -1)
    {
        // As the controller manager relays the library's reply.
        Q_EMIT bed.manager->updatedDevice(uid < 0 ? bed.uid : uid, name, value);
    }

    // Reads the second argument of each recorded query, in call order. The uid is not looked at,
    // so queries to different controllers would run together in one list.
    QStringList asked()
    {
        QStringList names;
        for (const auto& call : FakeRigcore::calls(QStringLiteral("queryDeviceVariable")))
            names << call.arguments.at(1).toString();
        return names;
    }

    // Includes writes that were made to fail, because a call is recorded whatever result it
    // returns. The list spans all controllers in call order, which is what lets tests check how
    // writes to several devices interleave.
    QList<Write> writes()
    {
        QList<Write> all;
        for (const auto& call : FakeRigcore::calls(QStringLiteral("setDeviceProperty")))
            all.append({call.arguments.at(0).toInt(), call.arguments.at(1).toString(), call.arguments.at(2)});
        return all;
    }

    // Keeps call order and duplicates, so comparing with a list checks the sequence and also that
    // no key was written twice.
    QStringList writtenKeys(int uid)
    {
        QStringList keys;
        for (const Write& write : writes()) {
            if (write.uid == uid)
                keys << write.key;
        }
        return keys;
    }

    // The light-up frames sent to a controller: 'G' green, 'F' full, 'D' dark.
    QString lightUps(int uid)
    {
        // A letter is added per frame, in order sent, so "FDG" means full, then dark, then green.
        // The first two bytes decide: 0 then 255 gives G, 0 then anything else gives D, and a
        // first byte other than 0 gives F.
        QString kinds;
        for (const auto& call : FakeRigcore::calls(QStringLiteral("sendBuffer"))) {
            if (call.arguments.at(0).toInt() != uid)
                continue;
            const QByteArray frame = call.arguments.at(3).toByteArray();
            // Buffers of another size are not light-up frames. The check also guarantees that
            // bytes 0 and 1 exist before they are read.
            if (frame.size() != 512)
                continue;
            // The comparison is with char(255) rather than 255: where char is signed, the byte
            // reads as -1 and would never equal the int 255.
            kinds += frame.at(0) == '\0' && frame.at(1) == char(255) ? 'G' : frame.at(0) == '\0' ? 'D' : 'F';
        }
        return kinds;
    }

    // A misspelt object name returns a text that names it, so the comparison fails with a readable
    // message instead of a null pointer being followed.
    QString text(const char* objectName)
    {
        auto* label = bed.frame->findChild<QLabel*>(QString::fromLatin1(objectName));
        return label ? label->text() : QStringLiteral("<no label %1>").arg(objectName);
    }

    // A combo box's current index or a spin box's value.
    int editorState(const QString& objectName)
    {
        // The type is part of the lookup, so a combo box and a spin box can share one helper and
        // one table column.
        if (auto* combo = bed.frame->findChild<QComboBox*>(objectName))
            return combo->currentIndex();
        if (auto* spin = bed.frame->findChild<QSpinBox*>(objectName))
            return spin->value();
        // Neither kind of editor was found. The value lies outside what a row with an editor
        // expects, so a wrong name fails the comparison.
        return -999;
    }

    // Every Flarion HXT label as a full read would leave it.
    void answerEveryFlarionRead()
    {
        // Nineteen answers: the first thirteen without dmx_offset, plus the master block. The
        // number of segments comes before the segment size because it fills the size list; 18
        // offers every size, so size 1 then finds its item. Afterwards editors and labels agree,
        // and a plain Program has nothing to write.
        const QList<QPair<QString, QVariant>> answers{
            {"color_control_mode", 0u}, {"current_show", 0u},      {"segmentNum", 18u},   {"pixel_per_segment", 1u},
            {"led_speed", 0u},          {"led_curve", 1u},         {"show_input", 1u},    {"ui_display_timeout", 30u},
            {"segment_order", 0u},      {"ui_flip", 0u},           {"fan_mode", 1u},      {"fan_speed", 2520u},
            {"master_mode", 0u},        {"master_mode_output", 2u}, {"send_raylink_version", 1u},
            {"raylink_num_ports", 1u},  {"dmx_trigger", 0u},       {"dmx_trigger_slot", 0u},
            {"intensity_channel", 0u}};
        for (const auto& answer : answers)
            reply(answer.first, answer.second);
    }

private Q_SLOTS:
    // QtTest calls this after every test and after every data row, also when one failed, so each
    // row starts with a new bed.
    void cleanup() { bed.stop(); }

    // Replies ---------------------------------------------------------------------

    void replyShownByItsRule_data()
    {
        // A row sends one reply and names the label and the editor it should change. The state is
        // an index for a combo box and the value for a spin box. A value without an item is
        // expected to show "unknown" and leave the editor at its first item, or a spin box at 1.
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("state");

        // Light numbers travel from zero and are shown from one, so the reply 0 reads "1" in both
        // label and spin box. The two need not agree for large values: in the 0xFFFFFFFF row the
        // label shows the full number while the spin box holds 170.
        QTest::newRow("base light number 0") << Pellis << "base_light_number" << QVariant(0ll) << "baseLightNumberLabel"
                                             << "1" << "baseLightNumberSpinBox" << 1;
        QTest::newRow("base light number 11, nQ page")
            << NQPellis << "base_light_number" << QVariant(11ll) << "baseNQPellisLightNumberLabel" << "12"
            << "nQPellisLightNumberSpinBox" << 12;
        // Worked out in 64 bits: one more than the largest 32-bit reply.
        QTest::newRow("base light number 0xFFFFFFFF")
            << Pellis << "base_light_number" << QVariant(4294967295ll) << "baseLightNumberLabel" << "4294967296"
            << "baseLightNumberSpinBox" << 170;
        // Unlike the light number, the pixel size is shown as it was sent, without adding one.
        QTest::newRow("pixel size 3") << NQPellis << "pixel_size" << QVariant(3ll) << "pixelNQPellisResolutionLabel"
                                      << "3" << "nQPellisResolutionSpinBox" << 3;
        QTest::newRow("pixel size 40") << Pellis << "pixel_size" << QVariant(40ll) << "pixelResolutionLabel" << "40"
                                       << "resolutionSpinBox" << 40;
        // The speeds expected here fit ten evenly spaced levels from 1100 to 2520, about 157.8
        // apart. The label shows the level from 1 to 10 and the combo box the index below it, so
        // 2520 is level 10 and index 9.
        QTest::newRow("fan 2520") << Flarion << "fan_speed" << QVariant(2520u) << "mirelCurrentFanSpeedLabel" << "10"
                                  << "mirelFanSpeedComboBox" << 9;
        // A speed below the lowest level reads as level 1, not as unknown.
        QTest::newRow("fan 0") << Flarion << "fan_speed" << QVariant(0u) << "mirelCurrentFanSpeedLabel" << "1"
                               << "mirelFanSpeedComboBox" << 0;
        // Speeds between levels go to the nearest one: 1180 is 80 above 1100, just over the half
        // step of 78.9, so it reads as level 2.
        QTest::newRow("fan 1180") << Flarion << "fan_speed" << QVariant(1180u) << "mirelCurrentFanSpeedLabel" << "2"
                                  << "mirelFanSpeedComboBox" << 1;
        QTest::newRow("fan 1731") << Flarion << "fan_speed" << QVariant(1731u) << "mirelCurrentFanSpeedLabel" << "5"
                                  << "mirelFanSpeedComboBox" << 4;
        // A speed above the top level stays at 10. The number also catches a cut to 16 bits: 66536
        // - 65536 is 1000, which would read as level 1.
        QTest::newRow("fan 66536") << Flarion << "fan_speed" << QVariant(66536u) << "mirelCurrentFanSpeedLabel"
                                   << "10" << "mirelFanSpeedComboBox" << 9;
        QTest::newRow("fan mode 1") << Flarion << "fan_mode" << QVariant(1u) << "mirelCurrentFanModeLabel"
                                    << "Thermally Regulated" << "mirelFanModeComboBox" << 1;
        // There is no item for 2, so the label says unknown and the editor, which the test moved
        // to item 1 beforehand, returns to 0.
        QTest::newRow("fan mode 2") << Flarion << "fan_mode" << QVariant(2u) << "mirelCurrentFanModeLabel"
                                    << "unknown" << "mirelFanModeComboBox" << 0;
        QTest::newRow("show 0") << Flarion << "current_show" << QVariant(0u) << "mirelCurrentEffectLabel"
                                << "Fixed Color" << "mirelEffectsComboBox" << 0;
        // Code 1 has no effect item, which is why codes and indexes part from here on: code 2 is
        // item 1 and code 3 is item 2.
        QTest::newRow("show 1") << Flarion << "current_show" << QVariant(1u) << "mirelCurrentEffectLabel" << "unknown"
                                << "mirelEffectsComboBox" << 0;
        QTest::newRow("show 2") << Flarion << "current_show" << QVariant(2u) << "mirelCurrentEffectLabel"
                                << "Color Wash" << "mirelEffectsComboBox" << 1;
        QTest::newRow("show 3") << Flarion << "current_show" << QVariant(3u) << "mirelCurrentEffectLabel"
                                << "Chasing Rainbow" << "mirelEffectsComboBox" << 2;
        // An invalid variant converts to 0, which would read as Fixed Color. The effect has to
        // check validity before converting to show unknown instead.
        QTest::newRow("show invalid") << Flarion << "current_show" << QVariant() << "mirelCurrentEffectLabel"
                                      << "unknown" << "mirelEffectsComboBox" << 0;
        // Label texts are compared exactly, including the space at the end of this one and the two
        // spaces in the middle of the next.
        QTest::newRow("colour mode 3") << Flarion << "color_control_mode" << QVariant(3u)
                                       << "mirelCurrentChanelNumLabel" << "RGB in/out " << "mirelNumChannelsSomboBox"
                                       << 1;
        // Reply 5 shows item 2, while programming item 2 writes 4, as
        // preparationCodesEachSetting_data() expects. Reading and writing therefore cannot share
        // one simple table of codes.
        QTest::newRow("colour mode 5") << Flarion << "color_control_mode" << QVariant(5u)
                                       << "mirelCurrentChanelNumLabel" << "RGB  -> RGBAW"
                                       << "mirelNumChannelsSomboBox" << 2;
        QTest::newRow("colour mode 6") << Flarion << "color_control_mode" << QVariant(6u)
                                       << "mirelCurrentChanelNumLabel" << "unknown" << "mirelNumChannelsSomboBox" << 0;
        // A negative reply must not be taken as an index or turned into a large unsigned number
        // that matches something; it reads as unknown.
        QTest::newRow("colour mode -1") << Flarion << "color_control_mode" << QVariant(-1)
                                        << "mirelCurrentChanelNumLabel" << "unknown" << "mirelNumChannelsSomboBox"
                                        << 0;
        // Here an invalid reply counts as code 0 and shows the first mode, in contrast to the
        // effect, the curve and the trigger slot, where it reads as unknown.
        QTest::newRow("colour mode invalid") << Flarion << "color_control_mode" << QVariant()
                                             << "mirelCurrentChanelNumLabel" << "RGBAW in/out"
                                             << "mirelNumChannelsSomboBox" << 0;
        // The first two curves are swapped between code and item: code 0 is item 1 and code 1 is
        // item 0. Passing the code on as an index would select the wrong curve.
        QTest::newRow("curve 0") << Flarion << "led_curve" << QVariant(0u) << "mirelCurrentCurveLabel" << "Linear"
                                 << "mirelDimmingCurveComboBox" << 1;
        QTest::newRow("curve 1") << Flarion << "led_curve" << QVariant(1u) << "mirelCurrentCurveLabel" << "Normal"
                                 << "mirelDimmingCurveComboBox" << 0;
        QTest::newRow("curve 2") << Flarion << "led_curve" << QVariant(2u) << "mirelCurrentCurveLabel" << "Tungsten"
                                 << "mirelDimmingCurveComboBox" << 2;
        QTest::newRow("curve invalid") << Flarion << "led_curve" << QVariant() << "mirelCurrentCurveLabel"
                                       << "unknown" << "mirelDimmingCurveComboBox" << 0;
        // Not part of what the page's Read button asks for;
        // refreshReadsTheControllersOwnValues_data() expects it in a refresh of the page.
        QTest::newRow("resolution 1") << Flarion << "resolution" << QVariant(1u) << "currentResolution" << "16-bit"
                                      << "resolutionCombo" << 1;
        QTest::newRow("resolution 2") << Flarion << "resolution" << QVariant(2u) << "currentResolution" << "unknown"
                                      << "resolutionCombo" << 0;
        // A unit of segment size is 4 inches, so 18 reads as 72 inches. No segment count is sent
        // in this test, so the row relies on the list the page starts with.
        QTest::newRow("segment size 18") << Flarion << "pixel_per_segment" << QVariant(18u)
                                         << "mirelCurrentPixelPerSegmentLabel" << "72 inches"
                                         << "mirelPixelSegmentComboBox" << 5;
        // Four units would be 16 inches, but the list has no such item, so the size is unknown
        // rather than computed from the number.
        QTest::newRow("segment size 4") << Flarion << "pixel_per_segment" << QVariant(4u)
                                        << "mirelCurrentPixelPerSegmentLabel" << "unknown"
                                        << "mirelPixelSegmentComboBox" << 0;
        QTest::newRow("speed 4") << Flarion << "led_speed" << QVariant(4u) << "mirelCurrentSpeedLabel" << "Delay-4"
                                 << "mirelTransitionComboBox" << 4;
        // One past the last delay, which is code 4.
        QTest::newRow("speed 5") << Flarion << "led_speed" << QVariant(5u) << "mirelCurrentSpeedLabel" << "unknown"
                                 << "mirelTransitionComboBox" << 0;
        QTest::newRow("timeout 60") << Flarion << "ui_display_timeout" << QVariant(60u)
                                    << "mirelCurrentDisplayTimeoutLabel" << "1 min" << "mirelDisplayTimeoutCombobox"
                                    << 2;
        // Timeouts must match an item exactly. 45 lies between two of them and is not rounded,
        // unlike a fan speed.
        QTest::newRow("timeout 45") << Flarion << "ui_display_timeout" << QVariant(45u)
                                    << "mirelCurrentDisplayTimeoutLabel" << "unknown"
                                    << "mirelDisplayTimeoutCombobox" << 0;
        QTest::newRow("order 1") << Flarion << "segment_order" << QVariant(1u) << "mirelCurrentSegmentOrder"
                                 << "Reverse" << "mirelSegmentOrderComboBox" << 1;
        QTest::newRow("flip 1") << Flarion << "ui_flip" << QVariant(1u) << "mirelCurrentUiFlip" << "Yes"
                                << "mirelDisplayOrientationComboBox" << 1;
        QTest::newRow("master mode 1") << Flarion << "master_mode" << QVariant(1u) << "currentFlarionHXTMasterMode"
                                       << "Master Mode" << "flarionHXTMasterMode" << 1;
        // The codes start at 1, so code 2 is item 1. Code 0 must read as unknown instead of
        // becoming index -1.
        QTest::newRow("master output 0") << Flarion << "master_mode_output" << QVariant(0u)
                                         << "currentFlarionHXTMasterOutput" << "unknown" << "flarionHXTMasterOutput"
                                         << 0;
        QTest::newRow("master output 2") << Flarion << "master_mode_output" << QVariant(2u)
                                         << "currentFlarionHXTMasterOutput" << "DMX" << "flarionHXTMasterOutput" << 1;
        QTest::newRow("master output 3") << Flarion << "master_mode_output" << QVariant(3u)
                                         << "currentFlarionHXTMasterOutput" << "unknown" << "flarionHXTMasterOutput"
                                         << 0;
        QTest::newRow("raylink mode 2") << Flarion << "send_raylink_version" << QVariant(2u)
                                        << "currentFlarionHXTSendRaylink" << "2" << "flarionHXTSendRaylink" << 1;
        // The upper end of the range: sixteen ports is the last item, index 15. The next row goes
        // one past it.
        QTest::newRow("raylink ports 16") << Flarion << "raylink_num_ports" << QVariant(16u)
                                          << "currentFlarionHXTRaylinkPorts" << "16" << "flarionHXTRaylinkPorts" << 15;
        QTest::newRow("raylink ports 17") << Flarion << "raylink_num_ports" << QVariant(17u)
                                          << "currentFlarionHXTRaylinkPorts" << "unknown" << "flarionHXTRaylinkPorts"
                                          << 0;
        // Slots travel from zero and are shown from one. Valid replies run from 0 to 511, shown as
        // 1 to 512.
        QTest::newRow("trigger slot 0") << Flarion << "dmx_trigger_slot" << QVariant(0u)
                                        << "currentFlarionHXTTriggerSlot" << "1" << "flarionHXTTriggerSlot" << 1;
        QTest::newRow("trigger slot 511") << Flarion << "dmx_trigger_slot" << QVariant(511u)
                                          << "currentFlarionHXTTriggerSlot" << "512" << "flarionHXTTriggerSlot" << 512;
        QTest::newRow("trigger slot 512") << Flarion << "dmx_trigger_slot" << QVariant(512u)
                                          << "currentFlarionHXTTriggerSlot" << "unknown" << "flarionHXTTriggerSlot"
                                          << 1;
        // Adding one in 32 bits would wrap this to 0, so the range has to be checked before the
        // addition or in a wider type.
        QTest::newRow("trigger slot 0xFFFFFFFF") << Flarion << "dmx_trigger_slot" << QVariant(0xFFFFFFFFu)
                                                 << "currentFlarionHXTTriggerSlot" << "unknown"
                                                 << "flarionHXTTriggerSlot" << 1;
        // The spin box falls back to 1 but the label stays unknown, which keeps a missing answer
        // apart from a real slot 0.
        QTest::newRow("trigger slot invalid") << Flarion << "dmx_trigger_slot" << QVariant()
                                              << "currentFlarionHXTTriggerSlot" << "unknown" << "flarionHXTTriggerSlot"
                                              << 1;
        QTest::newRow("intensity 1") << Flarion << "intensity_channel" << QVariant(1u)
                                     << "currentFlarionHXTIntensityChannel" << "Enabled"
                                     << "flarionHXTIntensityChannel" << 1;
        // The offset has a label but no editor here. The empty name makes the test skip the editor
        // check, so -999 is not compared with anything.
        QTest::newRow("dmx offset 99") << Flarion << "dmx_offset" << QVariant(99u) << "currentDMXLabel" << "100"
                                       << "" << -999;
        // The same reply also gives a light number. The expected value fits three slots to a
        // light: 6 / 3 + 1 = 3.
        QTest::newRow("dmx offset 6, light number") << Flarion << "dmx_offset" << QVariant(6u)
                                                    << "currentLightNumberLabel" << "3" << "" << -999;
    }

    void replyShownByItsRule()
    {
        QFETCH(quint32, deviceType);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QFETCH(QString, editor);
        QFETCH(int, state);
        show(deviceType);
        // Editors away from their first item, so a reset to it shows.
        for (const char* name : {"mirelFanModeComboBox", "mirelEffectsComboBox", "mirelNumChannelsSomboBox",
                                 "mirelDimmingCurveComboBox", "resolutionCombo", "mirelPixelSegmentComboBox",
                                 "mirelTransitionComboBox", "mirelDisplayTimeoutCombobox", "flarionHXTMasterOutput",
                                 "flarionHXTRaylinkPorts"})
            bed.frame->findChild<QComboBox*>(name)->setCurrentIndex(1);
        // Any value other than 1 would do, so that a slot falling back to 1 is visible as a
        // change.
        ui().flarionHXTTriggerSlot->setValue(77);
        reply(property, value);
        QCOMPARE(text(label.toLatin1().constData()), shown);
        if (!editor.isEmpty())
            QCOMPARE(editorState(editor), state);
    }

    void baseLightNumberFillsBothPagesAndLightsTheSupply()
    {
        // The base light number is shared by two pages, so one reply has to fill the labels of
        // both, whichever supply is selected.
        show(Pellis);
        reply("base_light_number", 0ll);
        QCOMPARE(ui().baseLightNumberLabel->text(), QStringLiteral("1"));
        QCOMPARE(ui().baseNQPellisLightNumberLabel->text(), QStringLiteral("1"));
        QCOMPARE(ui().nQPellisLightNumberSpinBox->value(), 1);
        // An answer also lights the supply green. The recording is not cleared in between, so the
        // answer to pixel_size below brings the total to two frames.
        QCOMPARE(lightUps(bed.uid), QStringLiteral("G"));
        reply("pixel_size", 5ll);
        QCOMPARE(lightUps(bed.uid), QStringLiteral("GG"));
    }

    // A Program All echoes every device's writes: only the selected
    // controller's answers reach the labels and editors.
    void otherControllersAnswersAreNotShown()
    {
        show(Flarion);
        // The selected controller is uids.at(0), another of the same type is uids.at(1) and a
        // supply is uids.at(2). The same type matters: the other controller's replies carry names
        // this page does show.
        const QList<int> uids = addControllers({{Flarion, "HXT V16.02"}, {Pellis, "Pellis"}}, 0);
        reply("fan_speed", 2520u);
        reply("fan_speed", 1100u, uids.at(1));
        // Code 7 from the selected controller would add a Stored Show item, so the count staying
        // at 3 proves the reply was dropped before it reached the combo box.
        reply("current_show", 7u, uids.at(1));
        reply("dmx_offset", 40u, uids.at(1));
        QCOMPARE(ui().mirelCurrentFanSpeedLabel->text(), QStringLiteral("10"));
        QCOMPARE(ui().mirelFanSpeedComboBox->currentIndex(), 9);
        QCOMPARE(ui().mirelEffectsComboBox->count(), 3);
        QCOMPARE(ui().currentDMXLabel->text(), QStringLiteral("unknown"));
        // The supply that answered is still lit.
        reply("base_light_number", 4ll, uids.at(2));
        QCOMPARE(lightUps(uids.at(2)), QStringLiteral("G"));
        QCOMPARE(ui().baseLightNumberLabel->text(), QStringLiteral("unknown"));
    }

    void storedShowIsAddedOnceAndRemoved()
    {
        // Code 7 matches none of the three built-in effects and adds a fourth item, Stored Show,
        // to the combo box. The item lasts until a built-in effect is reported.
        show(Flarion);
        reply("current_show", 7u);
        QCOMPARE(ui().mirelEffectsComboBox->count(), 4);
        QCOMPARE(ui().mirelEffectsComboBox->currentText(), QStringLiteral("Stored Show"));
        QCOMPARE(ui().mirelCurrentEffectLabel->text(), QStringLiteral("Stored Show"));
        // After another code the same one comes back, and the count must still be 4: the item is
        // not added a second time.
        reply("current_show", 8u);
        reply("current_show", 7u);
        QCOMPARE(ui().mirelEffectsComboBox->count(), 4);
        // A built-in effect removes the extra item, and the count returns to 3 with that effect
        // selected.
        reply("current_show", 2u);
        QCOMPARE(ui().mirelEffectsComboBox->count(), 3);
        QCOMPARE(ui().mirelEffectsComboBox->currentText(), QStringLiteral("Color Wash"));
        QCOMPARE(ui().mirelCurrentEffectLabel->text(), QStringLiteral("Color Wash"));
    }

    void segmentCountsOfferSizes_data()
    {
        // The number of segments decides how many sizes the combo box offers: 1 gives one size, 2
        // two, 6 four, 9 five and 18 all six. The last size offered is the segment count times 4
        // inches, for example 9 * 4 = 36.
        QTest::addColumn<QList<uint>>("replies");
        QTest::addColumn<QString>("lastSize");
        QTest::addColumn<int>("sizes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("9") << QList<uint>{9} << "36 inches" << 5 << "9";
        // A second reply replaces the offer made by the first, so the list grows from five sizes
        // to six without repeating any.
        QTest::newRow("9 then 18") << QList<uint>{9, 18} << "72 inches" << 6 << "18";
        // Four is not a supported count. The label reads unknown and just the smallest size is
        // left on offer.
        QTest::newRow("4") << QList<uint>{4} << "4 inches" << 1 << "unknown";
        QTest::newRow("2") << QList<uint>{2} << "8 inches" << 2 << "2";
        QTest::newRow("1") << QList<uint>{1} << "4 inches" << 1 << "1";
        QTest::newRow("6 after 3") << QList<uint>{3, 6} << "24 inches" << 4 << "6";
    }

    void segmentCountsOfferSizes()
    {
        QFETCH(QList<uint>, replies);
        QFETCH(QString, lastSize);
        QFETCH(int, sizes);
        QFETCH(QString, shown);
        show(Flarion);
        for (uint segments : replies)
            reply("segmentNum", segments);
        QCOMPARE(ui().mirelPixelSegmentComboBox->count(), sizes);
        // The last item is checked along with the count, so a list of the right length but with
        // the wrong sizes still fails.
        QCOMPARE(ui().mirelPixelSegmentComboBox->itemText(sizes - 1), lastSize);
        QCOMPARE(ui().mirelCurrentNumSegmentsLabel->text(), shown);
    }

    // A size the number of segments leaves no item for reads as unknown,
    // with the first item current, as any value without an item does.
    void segmentSizesFollowTheOfferedItems_data()
    {
        // The same size may or may not be known, depending on the segment count answered before
        // it. With 2 segments, size 2 has an item and size 18 has none.
        QTest::addColumn<uint>("segments");
        QTest::addColumn<uint>("size");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("item");
        QTest::newRow("2 segments, size 2") << 2u << 2u << "8 inches" << 1;
        QTest::newRow("2 segments, size 18") << 2u << 18u << "unknown" << 0;
        QTest::newRow("9 segments, size 9") << 9u << 9u << "36 inches" << 4;
        QTest::newRow("9 segments, size 18") << 9u << 18u << "unknown" << 0;
        // A count of 4 leaves the single item for 4 inches, so size 3 reads as unknown although
        // larger counts offer it.
        QTest::newRow("4 segments, size 3") << 4u << 3u << "unknown" << 0;
        QTest::newRow("4 segments, size 1") << 4u << 1u << "4 inches" << 0;
    }

    void segmentSizesFollowTheOfferedItems()
    {
        QFETCH(uint, segments);
        QFETCH(uint, size);
        QFETCH(QString, shown);
        QFETCH(int, item);
        show(Flarion);
        // The count has to be sent first, since the size is looked up among the items that are on
        // offer at that moment.
        reply("segmentNum", segments);
        reply("pixel_per_segment", size);
        QCOMPARE(ui().mirelCurrentPixelPerSegmentLabel->text(), shown);
        QCOMPARE(ui().mirelPixelSegmentComboBox->currentIndex(), item);
    }

    void warningFollowsInputAndTrigger_data()
    {
        // The warning shows when the input is standalone or the trigger is on. A reply carries
        // just one of the two, and the other is taken from the text of its label, so the rows give
        // one as a reply and the other as text.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("otherLabel");
        QTest::addColumn<bool>("visible");
        QTest::newRow("standalone, trigger off") << "show_input" << QVariant(0u) << "Off" << true;
        QTest::newRow("DMX input, trigger on") << "show_input" << QVariant(1u) << "On" << true;
        QTest::newRow("DMX input, trigger off") << "show_input" << QVariant(1u) << "Off" << false;
        QTest::newRow("DMX input, trigger unknown") << "show_input" << QVariant(1u) << "unknown" << false;
        // A reply without meaning does not count as standalone, so the trigger alone decides:
        // shown with it on, hidden with it off.
        QTest::newRow("bad input, trigger on") << "show_input" << QVariant(5u) << "On" << true;
        QTest::newRow("bad input, trigger off") << "show_input" << QVariant(5u) << "Off" << false;
        QTest::newRow("trigger on, DMX input") << "dmx_trigger" << QVariant(1u) << "DMX / Ethernet" << true;
        QTest::newRow("trigger off, standalone") << "dmx_trigger" << QVariant(0u) << "Standalone" << true;
        QTest::newRow("trigger off, DMX input") << "dmx_trigger" << QVariant(0u) << "DMX / Ethernet" << false;
        QTest::newRow("bad trigger, standalone") << "dmx_trigger" << QVariant(2u) << "Standalone" << true;
        // With neither side known there is nothing to warn about.
        QTest::newRow("invalid trigger, unknown input") << "dmx_trigger" << QVariant() << "unknown" << false;
    }

    void warningFollowsInputAndTrigger()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QString, otherLabel);
        QFETCH(bool, visible);
        show(Flarion);
        // Picks the label of the setting that the reply does not carry, since the reply itself
        // rewrites the label of its own setting.
        QLabel* other =
            property == QLatin1String("show_input") ? ui().currentFlarionHXTDMXTrigger : ui().currentMirelInputModeLabel;
        other->setText(otherLabel);
        // Starts from the opposite of the expected state, so a reply that leaves the warning
        // untouched fails the row.
        ui().flarionHXTWarningLabel->setVisible(!visible);
        reply(property, value);
        // Uses isHidden() because isVisible() is also false for a shown label whose window is not
        // on screen.
        QCOMPARE(!ui().flarionHXTWarningLabel->isHidden(), visible);
    }

    void brightnessShownOnceAllThreeLevelsAreKnown()
    {
        // The blue reply is the one that works out the percentage, from the red and green levels
        // already seen. Blue arriving first shows nothing, and neither do red and green after it;
        // the percentage appears when blue comes again. This fits the order of the read, which
        // asks for blue last.
        show(NQPellis);
        reply("startup_blue", 128ll);
        QCOMPARE(ui().brightnessNQPellisLabel->text(), QStringLiteral("unknown"));
        reply("startup_red", 128ll);
        reply("startup_green", 128ll);
        QCOMPARE(ui().brightnessNQPellisLabel->text(), QStringLiteral("unknown"));
        reply("startup_blue", 128ll);
        QCOMPARE(ui().brightnessNQPellisLabel->text(), QStringLiteral("50"));
        QCOMPARE(ui().nQPellisBrightnessSpinBox->value(), 50);
        // New levels follow the same rule: the label is checked after blue, when it has gone from
        // 50 to 100.
        reply("startup_red", 255ll);
        reply("startup_green", 255ll);
        reply("startup_blue", 255ll);
        QCOMPARE(ui().brightnessNQPellisLabel->text(), QStringLiteral("100"));
    }

    void brightnessRoundTripsEveryPercentage()
    {
        // Walks the full range since rounding could make two neighbouring percentages share a
        // level, and then a value read back would differ from the one programmed.
        for (int percent = 0; percent <= 100; ++percent) {
            const int level = pellisBrightnessLevel(percent);
            QVERIFY2(level >= 0 && level <= 255, qPrintable(QString::number(percent)));
            QCOMPARE(pellisBrightnessFromLevels(level, level), percent);
        }
        // Zero per cent is level 1, not 0. The other numbers fit rounding up: 99 * 2.55 is 252.45
        // and becomes 253, while 100 gives exactly 255.
        QCOMPARE(pellisBrightnessLevel(0), 1);
        QCOMPARE(pellisBrightnessLevel(1), 3);
        QCOMPARE(pellisBrightnessLevel(50), 128);
        QCOMPARE(pellisBrightnessLevel(99), 253);
        QCOMPARE(pellisBrightnessLevel(100), 255);
    }

    void onlyKnownNamesProcessEvents()
    {
        show(Flarion);
        bool ran = false;
        // A zero timer fires just when events are processed, so it shows whether a reply handler
        // ran the event loop.
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        reply("no_such_property", 1u);
        reply("dmx_offset", 1u);
        reply("startup_red", 1u);
        // The unknown name and two real ones, dmx_offset and startup_red, return without
        // processing events. The ui_flip reply below does process them, so other events can run in
        // the middle of handling such a reply.
        QVERIFY(!ran);
        reply("ui_flip", 1u);
        QVERIFY(ran);
    }

    // Flarion HXT read ------------------------------------------------------------

    void readAsksByFirmware_data()
    {
        // The firmware is taken from the number after a V in the version text, and the master
        // block is included from 16 on. The rows on odd texts expect them to count as old
        // firmware.
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("masterBlock");
        QTest::newRow("V15") << "Flarion HXT V15.09" << false;
        QTest::newRow("V16") << "Flarion HXT V16.00" << true;
        QTest::newRow("V21") << "Flarion HXT V21.00" << true;
        // A V as the very first character is not accepted, even though the number behind it would
        // be high enough.
        QTest::newRow("V at the start") << "V16.00" << false;
        QTest::newRow("no V") << "Flarion HXT 16.00" << false;
        QTest::newRow("V without digits") << "Flarion HXT Vx6" << false;
    }

    void readAsksByFirmware()
    {
        QFETCH(QString, version);
        QFETCH(bool, masterBlock);
        show(Flarion, version);
        ui().readMirelPushButton->click();
        QStringList expected = FirstThirteen;
        if (masterBlock)
            expected << MasterBlock;
        QCOMPARE(asked(), expected);
        // One pause of 15 ms follows each query, 13 without the master block and 20 with it.
        QCOMPARE(bed.sleeps->waits(), repeated(expected.size(), 15));
        // The read also shows or hides the master block's widget, and the warning text changes
        // with it, since a trigger that is not on the page should not be mentioned.
        QCOMPARE(!ui().flarionHXTWidget->isHidden(), masterBlock);
        QCOMPARE(ui().flarionHXTWarningLabel->text(),
                 masterBlock ? QStringLiteral("Your Flarion HXT has Standalone Input Source or DMX Trigger On so the "
                                              "fixture might not receive light data")
                             : QStringLiteral("Your Flarion HXT has Standalone Input Source so the fixture might not "
                                              "receive light data"));
        // Nothing was answered, so the retry must follow. It runs from the event loop, which this
        // waiting check keeps turning.
        QTRY_VERIFY(FakeRigcore::callCount("queryDeviceVariable") > expected.size());
    }

    void retryAsksOnlyWhatIsStillUnknown()
    {
        show(Flarion, "Flarion HXT V16.00");
        ui().readMirelPushButton->click();
        // The answers leave out dmx_offset, so its label still reads unknown. The retry expected
        // below does not ask for it, which shows that this one is exempt.
        answerEveryFlarionRead();
        // Two that did not answer.
        ui().mirelCurrentFanSpeedLabel->setText("unknown");
        ui().currentFlarionHXTTriggerSlot->setText("unknown");
        // Clearing here, before the event loop runs again, leaves just the retry's queries in the
        // recording.
        FakeRigcore::clearCalls();
        bed.sleeps->clear();
        QTRY_VERIFY_WITH_TIMEOUT(FakeRigcore::callCount("queryDeviceVariable") > 0, 3000);
        QCOMPARE(asked(), (QStringList{"fan_speed", "dmx_trigger_slot"}));
        QCOMPARE(bed.sleeps->waits(), (QList<int>{15, 15}));
        // One retry only.
        QTest::qWait(1300);
        // Two labels are still unknown after more waiting, yet no further queries went out, so the
        // retry does not repeat itself.
        QCOMPARE(asked().size(), 2);
    }

    void retryOfAnOlderDeviceSkipsTheMasterBlock()
    {
        // No answer comes, so every label stays unknown, the master block's included. The retry
        // still has to leave that block out, because the device would not know it.
        show(Flarion, "Flarion HXT V15.00");
        ui().readMirelPushButton->click();
        FakeRigcore::clearCalls();
        QTRY_VERIFY_WITH_TIMEOUT(FakeRigcore::callCount("queryDeviceVariable") > 0, 3000);
        QStringList expected = FirstThirteen;
        // The retry does not ask for the offset again, which leaves twelve of the first thirteen.
        expected.removeOne("dmx_offset");
        QCOMPARE(asked(), expected);
    }

    // Flarion HXT programming -------------------------------------------------------

    void programOneWritesWhatChanged()
    {
        show(Flarion);
        answerEveryFlarionRead();
        forget();
        // Three editors are moved away from what their labels say: fan level 5, Chasing Rainbow
        // and slot 512. Program writes an editor when it differs from its label.
        ui().mirelFanSpeedComboBox->setCurrentIndex(4);
        ui().mirelEffectsComboBox->setCurrentIndex(2);
        ui().flarionHXTTriggerSlot->setValue(512);
        ui().programMirelPushButton->click();

        // The settings are passed on in a QMap, which is sorted by key, so they are written
        // alphabetically and not in the order the editors were changed. The log line has its own
        // order.
        QCOMPARE(writtenKeys(bed.uid), (QStringList{"current_show", "dmx_trigger_slot", "fan_speed"}));
        QCOMPARE(writes().at(0).value.toInt(), 3);
        QCOMPARE(writes().at(1).value.toInt(), 511);
        QCOMPARE(writes().at(2).value.toInt(), 1731);
        // A pause of one second for each of the three writes and one more at the end.
        QCOMPARE(bed.sleeps->waits(), (QList<int>{1000, 1000, 1000, 1000}));
        QCOMPARE(log, (QStringList{"Programming " + bed.manager->currentControllerText()
                                   + "  to - Effect: Chasing Rainbow, Constant Fan Speed: 5, DMX Trigger Address: 512"}));
        // Labels of written settings go back to unknown until the device reports them again. The
        // fan mode was not written and keeps its text.
        QCOMPARE(ui().mirelCurrentFanSpeedLabel->text(), QStringLiteral("unknown"));
        QCOMPARE(ui().mirelCurrentEffectLabel->text(), QStringLiteral("unknown"));
        QCOMPARE(ui().mirelCurrentFanModeLabel->text(), QStringLiteral("Thermally Regulated"));
        // The device ends up lit green, and the button, if it was disabled meanwhile, can be used
        // again.
        QCOMPARE(lightUps(bed.uid), QStringLiteral("G"));
        QVERIFY(ui().programMirelPushButton->isEnabled());
        QVERIFY(ui().flarionHXTWarningLabel->isHidden());
    }

    void nothingChangedWritesNothing()
    {
        // Every editor matches its label after the answers, so the click must leave no write, no
        // log line and no pause.
        show(Flarion);
        answerEveryFlarionRead();
        forget();
        ui().programMirelPushButton->click();
        QVERIFY(writes().isEmpty());
        QVERIFY(log.isEmpty());
        QVERIFY(bed.sleeps->waits().isEmpty());
    }

    void preparationCodesEachSetting_data()
    {
        // For a spin box the index column holds the value to set. A row has to pick a state that
        // differs from the one answerEveryFlarionRead() leaves, or nothing would be written.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("summary");
        QTest::newRow("effect wash") << "mirelEffectsComboBox" << 1 << "current_show" << 2 << "Effect: Color Wash";
        QTest::newRow("input standalone") << "mirelInputModeComboBox" << 0 << "show_input" << 0
                                          << "Input Source: Standalone";
        // Item 2 is written as code 4; item and code do not match here.
        QTest::newRow("colour mode 2") << "mirelNumChannelsSomboBox" << 2 << "color_control_mode" << 4
                                       << "Color Control Mode: RGB  -> RGBAW";
        // The swap of the first two curves also holds for writing: item 1 goes out as 0.
        QTest::newRow("curve linear") << "mirelDimmingCurveComboBox" << 1 << "led_curve" << 0
                                      << "Dimming Curve: Linear";
        QTest::newRow("curve tungsten") << "mirelDimmingCurveComboBox" << 2 << "led_curve" << 2
                                        << "Dimming Curve: Tungsten";
        QTest::newRow("speed") << "mirelTransitionComboBox" << 3 << "led_speed" << 3 << "Transition Speed: Delay-3";
        // Item 4 is the fifth size, 36 inches, and goes out in units of 4 inches: 36 / 4 = 9.
        QTest::newRow("segment 36") << "mirelPixelSegmentComboBox" << 4 << "pixel_per_segment" << 9
                                    << "Segment Size: 36 inches";
        QTest::newRow("order") << "mirelSegmentOrderComboBox" << 1 << "segment_order" << 1
                               << "Segment Order: Reverse";
        QTest::newRow("flip") << "mirelDisplayOrientationComboBox" << 1 << "ui_flip" << 1 << "Flip Display: Yes";
        // The timeout is written in seconds, 120 for the item that reads 2 min.
        QTest::newRow("timeout") << "mirelDisplayTimeoutCombobox" << 3 << "ui_display_timeout" << 120
                                 << "Display Timeout: 2 min";
        QTest::newRow("fan mode") << "mirelFanModeComboBox" << 0 << "fan_mode" << 0 << "Fan Mode: Constant";
        QTest::newRow("fan 1") << "mirelFanSpeedComboBox" << 0 << "fan_speed" << 1100 << "Constant Fan Speed: 1";
        // Level 9 lies eight steps above 1100: 1100 + 8 * 1420 / 9 is 2362.2, written as 2362.
        QTest::newRow("fan 9") << "mirelFanSpeedComboBox" << 8 << "fan_speed" << 2362 << "Constant Fan Speed: 9";
        QTest::newRow("master") << "flarionHXTMasterMode" << 1 << "master_mode" << 1 << "Master/Slave Mode: Master Mode";
        // Codes for the output start at 1, so the first item is written as 1.
        QTest::newRow("master output") << "flarionHXTMasterOutput" << 0 << "master_mode_output" << 1
                                       << "Master Mode Output: Raylink";
        QTest::newRow("raylink mode") << "flarionHXTSendRaylink" << 1 << "send_raylink_version" << 2
                                      << "Raylink Output Mode: 2";
        QTest::newRow("ports") << "flarionHXTRaylinkPorts" << 7 << "raylink_num_ports" << 8
                               << "Raylink Output Num Ports: 8";
        QTest::newRow("trigger") << "flarionHXTDMXTrigger" << 1 << "dmx_trigger" << 1 << "DMX Trigger: On";
        // Slot 1 on the page is 0 on the device. It is also what the answers set, which is why the
        // test moves the slot to 5 first.
        QTest::newRow("trigger slot") << "flarionHXTTriggerSlot" << 1 << "dmx_trigger_slot" << 0
                                      << "DMX Trigger Address: 1";
        QTest::newRow("intensity") << "flarionHXTIntensityChannel" << 1 << "intensity_channel" << 1
                                   << "Intensity Channel: Enabled";
    }

    void preparationCodesEachSetting()
    {
        QFETCH(QString, editor);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(QString, summary);
        show(Flarion);
        answerEveryFlarionRead();
        // Spin box and label are set to the same number, so the slot still counts as unchanged in
        // the other rows.
        ui().flarionHXTTriggerSlot->setValue(5);
        ui().currentFlarionHXTTriggerSlot->setText("5");
        forget();
        if (auto* combo = bed.frame->findChild<QComboBox*>(editor))
            combo->setCurrentIndex(index);
        else
            bed.frame->findChild<QSpinBox*>(editor)->setValue(index);
        ui().programMirelPushButton->click();
        // Exactly one write proves that the untouched settings were compared with their labels and
        // left out.
        QCOMPARE(writes().size(), 1);
        QCOMPARE(writes().first().key, key);
        QCOMPARE(writes().first().value.toInt(), value);
        // value(0) gives an empty text when nothing was logged, so the check fails instead of
        // reading past the end of the list.
        QVERIFY(log.value(0).endsWith("  to - " + summary));
        // Just two rows lead to the warning: the input going to standalone and the trigger going
        // on.
        const bool warn = key == QLatin1String("show_input") || key == QLatin1String("dmx_trigger");
        QCOMPARE(!ui().flarionHXTWarningLabel->isHidden(), warn);
    }

    void olderFirmwareLeavesTheMasterBlockOut()
    {
        show(Flarion, "Flarion HXT V15.01");
        // The read is needed even though its answers are supplied by hand: it is what hides the
        // master block for this version.
        ui().readMirelPushButton->click();
        answerEveryFlarionRead();
        forget();
        // Both editors now differ from their labels. On newer firmware these two changes would be
        // written; here they must be ignored.
        ui().flarionHXTDMXTrigger->setCurrentIndex(1);
        ui().flarionHXTMasterMode->setCurrentIndex(1);
        ui().programMirelPushButton->click();
        QVERIFY(writes().isEmpty());
        // With the block hidden the trigger does not count for the warning.
        ui().mirelFanModeComboBox->setCurrentIndex(0);
        ui().programMirelPushButton->click();
        QCOMPARE(writtenKeys(bed.uid), QStringList{"fan_mode"});
        QVERIFY(ui().flarionHXTWarningLabel->isHidden());
    }

    void storedShowIsNeverProgrammed()
    {
        show(Flarion);
        answerEveryFlarionRead();
        // Selects the extra Stored Show item, which has no code of its own to send to other
        // devices.
        reply("current_show", 7u);
        ui().programAllFlarionCheckBox->setChecked(true);
        forget();
        bed.prompts->answerButton(QMessageBox::Yes);
        ui().programMirelPushButton->click();
        QVERIFY(!writtenKeys(bed.uid).contains("current_show"));
        // Program All writes settings whether or not they changed: 18 in all, less the effect,
        // leaves 17.
        QCOMPARE(writtenKeys(bed.uid).size(), 17);
        QCOMPARE(bed.prompts->prompts().size(), 1);
        QCOMPARE(bed.prompts->prompts().first().title, QStringLiteral("Program All"));
        QCOMPARE(bed.prompts->prompts().first().text,
                 QStringLiteral("Proceeding with this action will program ALL of the discovered Flarion HXT.\n\n"
                                "*Exception: because the Effect is Stored Show, the Effect property will not be "
                                "programmed by this action.\n\nAre you sure you want to continue? "));
        // Program All leaves the labels to its own clearing.
        QCOMPARE(ui().mirelCurrentFanModeLabel->text(), QStringLiteral("unknown"));
    }

    void programAllWalksTheFlarionDevicesFromTheLast()
    {
        show(Flarion);
        const QList<int> uids =
            addControllers({{Pellis, "Pellis"}, {Flarion, "Flarion HXT V15.07"}, {Flarion, "Flarion HXT V16.01"}}, 0);
        // uids: selected (V16.02), Pellis, older Flarion, newer Flarion.
        answerEveryFlarionRead();
        forget();
        ui().programAllFlarionCheckBox->setChecked(true);
        // The answer is queued before the click, since the prompt opens and is answered while the
        // click is still running.
        bed.prompts->answerButton(QMessageBox::Yes);
        ui().programMirelPushButton->click();

        QCOMPARE(bed.prompts->prompts().first().text,
                 QStringLiteral("Proceeding with this action will program ALL of the discovered Flarion HXT."
                                "\n\nAre you sure you want to continue? "));
        // The supply is in the same list but is of another type, so it gets no write.
        QVERIFY(writtenKeys(uids.at(1)).isEmpty());
        const QStringList all = writtenKeys(bed.uid);
        // The eleven settings outside the master block that can be programmed, plus its seven. The
        // number of segments and the offset are read but not written.
        QCOMPARE(all.size(), 18);
        QStringList sorted = all;
        sorted.sort();
        QCOMPARE(all, sorted);
        // The older device gets the same keys in the same order, with the master block taken out.
        QStringList older = all;
        for (const QString& key : MasterBlock)
            older.removeOne(key);
        QCOMPARE(writtenKeys(uids.at(2)), older);
        QCOMPARE(writtenKeys(uids.at(3)), all);
        // Each key goes to the devices from the last listed to the first.
        const QList<Write> written = writes();
        // The outer loop goes over the keys and the inner one over the devices. The first key is
        // outside the master block, so all three devices take it before the second key starts.
        QCOMPARE(written.at(0).uid, uids.at(3));
        QCOMPARE(written.at(1).uid, uids.at(2));
        QCOMPARE(written.at(2).uid, bed.uid);
        QCOMPARE(written.at(2).key, written.at(0).key);

        // 1 s after darkening them, 100 ms a write and 1 s a key, 1 s.
        QList<int> waits{1000};
        for (const QString& key : all) {
            // A master block key goes to two devices, since the older one is skipped and costs no
            // pause; any other key goes to three. Eleven keys of three writes and seven of two
            // make 47 writes.
            for (int k = 0; k < (MasterBlock.contains(key) ? 2 : 3); ++k)
                waits << 100;
            waits << 1000;
        }
        waits << 1000;
        QCOMPARE(bed.sleeps->waits(), waits);

        // One line for each of the three Flarion devices, in the order of the walk, and a closing
        // line.
        QCOMPARE(log.size(), 4);
        const QString older16 = log.at(1);
        QVERIFY(log.at(0).startsWith("Programming Device 2   IP: 10.1.1.12  to - Effect: Fixed Color"));
        QVERIFY(log.at(0).endsWith("Master/Slave Mode: Slave Mode, Master Mode Output: DMX, Raylink Output Mode: 1, "
                                   "Raylink Output Num Ports: 1, DMX Trigger: Off, DMX Trigger Address: 1, "
                                   "Intensity Channel: Disabled"));
        QVERIFY2(older16.startsWith("Programming Device 1   IP: 10.1.1.11  to - Effect: Fixed Color"),
                 qPrintable(older16));
        // The summary is fitted to the device as well: the older one's line stops at the fan speed
        // and does not mention settings it was not sent.
        QVERIFY2(older16.endsWith("Constant Fan Speed: 10"), qPrintable(older16));
        QVERIFY(log.at(2).startsWith("Programming Selected   IP: 10.1.1.1  to - "));
        QCOMPARE(log.at(3), QStringLiteral("Done programming all Flarion HXT"));
        // Every device is darkened once at the start. The selected one is lit green again at the
        // end, the others stay dark.
        QCOMPARE(lightUps(uids.at(3)), QStringLiteral("D"));
        QCOMPARE(lightUps(bed.uid), QStringLiteral("DG"));
        // The labels are cleared, not set to what was written.
        QCOMPARE(ui().mirelCurrentFanSpeedLabel->text(), QStringLiteral("unknown"));
    }

    void programAllCancelledChangesNothing()
    {
        show(Flarion);
        answerEveryFlarionRead();
        forget();
        ui().programAllFlarionCheckBox->setChecked(true);
        bed.prompts->answerButton(QMessageBox::Cancel);
        ui().programMirelPushButton->click();
        QVERIFY(writes().isEmpty());
        QVERIFY(log.isEmpty());
        // The labels are not cleared either, so the clearing has to come after the prompt and not
        // before it.
        QCOMPARE(ui().mirelCurrentFanSpeedLabel->text(), QStringLiteral("10"));
    }

    void emptySummaryWritesNothing()
    {
        show(Flarion);
        FlarionEffectsConfigWidget dialog;
        // The connection is made by name, so a signature that no longer matches fails at run time
        // and not when compiling. The check catches that; without it the test could pass because
        // nothing arrived.
        QVERIFY(connect(&dialog, SIGNAL(setCurrentDeviceProperty(bool, QMap<QString, int>, QString)),
                        bed.frame.get(), SLOT(setCurrentDeviceProperty(bool, QMap<QString, int>, QString))));
        Q_EMIT dialog.setCurrentDeviceProperty(false, QMap<QString, int>{{"fan_mode", 1}}, QString());
        // The same request for all devices must not even ask for confirmation.
        Q_EMIT dialog.setCurrentDeviceProperty(true, QMap<QString, int>{{"fan_mode", 1}}, QString());
        QVERIFY(bed.prompts->prompts().isEmpty());
        QVERIFY(writes().isEmpty());
        QVERIFY(bed.sleeps->waits().isEmpty());
    }

    // The effect dialog's Program All clears its own labels, the page's
    // Program All the page's.
    void programAllClearsTheLabelsOfWhatAsked_data()
    {
        // Both rows send the signal from the same dialog object and differ just in the summary, so
        // the frame must tell the two sources apart by that text.
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("dialogCleared");
        QTest::newRow("from the dialog") << "Fixed Color red: 1, Chasing Rainbow width: 5" << true;
        QTest::newRow("from the page") << "Fan Mode: Constant" << false;
    }

    void programAllClearsTheLabelsOfWhatAsked()
    {
        QFETCH(QString, summary);
        QFETCH(bool, dialogCleared);
        show(Flarion);
        answerEveryFlarionRead();
        forget();
        FlarionEffectsConfigWidget dialog;
        QVERIFY(connect(&dialog, SIGNAL(setCurrentDeviceProperty(bool, QMap<QString, int>, QString)),
                        bed.frame.get(), SLOT(setCurrentDeviceProperty(bool, QMap<QString, int>, QString))));
        // The dialog's own labels are cleared through this signal, so counting it shows whether
        // the frame asked for that.
        QSignalSpy cleared(bed.frame.get(), &FixtureConfigurationFrame::clearFlarionHXTFixedColorValues);
        bed.prompts->answerButton(QMessageBox::Yes);
        Q_EMIT dialog.setCurrentDeviceProperty(true, QMap<QString, int>{{"fan_mode", 0}}, summary);
        QCOMPARE(cleared.size(), dialogCleared ? 1 : 0);
        QCOMPARE(ui().mirelCurrentFanModeLabel->text(),
                 dialogCleared ? QStringLiteral("Thermally Regulated") : QStringLiteral("unknown"));
        // The source decides which labels are cleared, not what is written.
        QCOMPARE(writtenKeys(bed.uid), QStringList{"fan_mode"});
    }

    // Only Program All keeps the master block from older devices.
    void oneDeviceTakesEveryKey()
    {
        show(Flarion, "Flarion HXT V12.00");
        FlarionEffectsConfigWidget dialog;
        QVERIFY(connect(&dialog, SIGNAL(setCurrentDeviceProperty(bool, QMap<QString, int>, QString)),
                        bed.frame.get(), SLOT(setCurrentDeviceProperty(bool, QMap<QString, int>, QString))));
        Q_EMIT dialog.setCurrentDeviceProperty(false, QMap<QString, int>{{"master_mode", 1}, {"raylink_num_ports", 4}},
                                               QStringLiteral("Master/Slave Mode: Master Mode"));
        // V12 is below the limit of 16, yet both master block keys are written: with one device,
        // whoever sends the request has to choose the keys.
        QCOMPARE(writtenKeys(bed.uid), (QStringList{"master_mode", "raylink_num_ports"}));
        QCOMPARE(bed.sleeps->waits(), (QList<int>{1000, 1000, 1000}));
    }

    void resetOneWritesTheFactoryTable_data()
    {
        // The keys column does not count the name, which is written in addition.
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("keys");
        QTest::newRow("V16") << "Flarion HXT V16.00" << 34;
        QTest::newRow("V15") << "Flarion HXT V15.00" << 27;
    }

    void resetOneWritesTheFactoryTable()
    {
        QFETCH(QString, version);
        QFETCH(int, keys);
        show(Flarion, version);
        // Shown on purpose, so that the reset has something to hide.
        ui().flarionHXTWarningLabel->show();
        bed.prompts->answerButton(QMessageBox::Yes);
        ui().resetFlarionHXTButton->click();

        QCOMPARE(bed.prompts->prompts().first().title, QStringLiteral("Reset Properties"));
        QCOMPARE(bed.prompts->prompts().first().text,
                 "Proceeding with this action will reset all properties for \n" + bed.manager->currentControllerText()
                     + ".\nAre you sure you want to continue? ");
        const QList<Write> written = writes();
        // With V16 this is 34 + 1 = 35 writes, with V15 27 + 1 = 28.
        QCOMPARE(written.size(), keys + 1);
        // The name goes first, ahead of the table, so it does not take the place its key would
        // have by alphabet.
        QCOMPARE(written.first().key, QStringLiteral("name"));
        QCOMPARE(written.first().value.toString(), QStringLiteral("Flarion HXT"));
        QCOMPARE(written.at(1).key, QStringLiteral("color_control_mode"));
        QCOMPARE(written.last().key, QStringLiteral("ui_flip"));
        QMap<QString, int> values;
        // Skips the name, whose value is text and would turn into 0.
        for (const Write& write : written.mid(1))
            values.insert(write.key, write.value.toInt());
        QCOMPARE(values.value("fan_speed"), 2520);
        QCOMPARE(values.value("fixed_color_red"), 255);
        QCOMPARE(values.value("ui_display_timeout"), 30);
        QCOMPARE(values.value("show_input"), 1);
        QCOMPARE(values.value("led_curve"), 1);
        QCOMPARE(values.contains("master_mode"), keys == 34);
        QCOMPARE(values.contains("raylink_num_ports"), keys == 34);
        // A second for each write, the name included, and one more at the end: 36 pauses with V16
        // and 29 with V15.
        QList<int> waits = repeated(keys + 1, 1000);
        waits << 1000;
        QCOMPARE(bed.sleeps->waits(), waits);
        QCOMPARE(log, QStringList{"Resetting " + bed.manager->currentControllerText()});
        QVERIFY(ui().flarionHXTWarningLabel->isHidden());
        QVERIFY(ui().resetFlarionHXTButton->isEnabled());
    }

    void resetAllWalksTheFlarionDevices()
    {
        show(Flarion);
        const QList<int> uids = addControllers({{Flarion, "Flarion HXT V09.00"}}, 0);
        ui().programAllFlarionCheckBox->setChecked(true);
        bed.prompts->answerButton(QMessageBox::Yes);
        ui().resetFlarionHXTButton->click();
        QCOMPARE(bed.prompts->prompts().first().title, QStringLiteral("Reset All Properties"));
        // The table is chosen for each device by its own version: 34 keys plus the name here, 27
        // plus the name for the V09 device.
        QCOMPARE(writtenKeys(bed.uid).size(), 35);
        QCOMPARE(writtenKeys(uids.at(1)).size(), 28);
        QCOMPARE(writes().at(0).uid, uids.at(1));
        QCOMPARE(writes().at(0).key, QStringLiteral("name"));
        QCOMPARE(log.first(), QStringLiteral("Resetting Device 0   IP: 10.1.1.10"));
        QCOMPARE(log.last(), QStringLiteral("Done resetting all Flarion HXT"));
        // The table takes 34 + 27 = 61 writes of 100 ms and a second for each of its 34 keys.
        // Three more seconds come on top, 43100 ms in all. The two name writes do not add 100 ms
        // of their own.
        QCOMPARE(bed.sleeps->totalMs(), 1000 + 1000 + (34 + 27) * 100 + 34 * 1000 + 1000);
    }

    void resetCancelledWritesNothing()
    {
        show(Flarion);
        bed.prompts->answerButton(QMessageBox::Cancel);
        ui().resetFlarionHXTButton->click();
        QVERIFY(writes().isEmpty());
        QVERIFY(log.isEmpty());
    }

    // The effect dialog, opened from the page -------------------------------------

    void parametersOpensTheEffectDialog()
    {
        show(Flarion);
        const int other = addControllers({{Flarion, "Flarion HXT V16.00"}}, 0).at(1);
        QString shownRed;
        QString shownOther;
        // The script runs while the dialog is open, inside the click on configureEffectButton
        // further down. The locals it captures by reference are still alive then, and what it
        // reads has to be stored in them because it cannot be looked up in the dialog afterwards.
        bed.prompts->answerDialog(QDialog::Rejected, [&](QDialog* dialog) {
            reply("fixed_color_red", 77u);
            // The dialog has to drop answers of other controllers too; its green label is expected
            // to stay unknown.
            reply("fixed_color_green", 12u, other);
            shownRed = dialog->findChild<QLabel*>("redLabel")->text();
            shownOther = dialog->findChild<QLabel*>("greenLabel")->text();
            dialog->findChild<QSpinBox*>("blueSpinBox")->setValue(9);
            // Opening the dialog may record calls of its own; from here on just the Program click
            // counts.
            FakeRigcore::clearCalls();
            dialog->findChild<QPushButton*>("mirelEffectProgramButton")->click();
        });
        ui().configureEffectButton->click();
        QCOMPARE(shownRed, QStringLiteral("77"));
        QCOMPARE(shownOther, QStringLiteral("unknown"));
        QCOMPARE(bed.prompts->prompts().first().dialogClass, QStringLiteral("FlarionEffectsConfigWidget"));
        // Every label was unknown but red's: the rest is programmed.
        QCOMPARE(writtenKeys(bed.uid).size(), 13);
        // Red was answered and not edited, so it counts as unchanged, as on the page itself.
        QVERIFY(!writtenKeys(bed.uid).contains("fixed_color_red"));
        QVERIFY(log.value(0).contains("Fixed Color blue: 9"));
    }

    // Pellis supplies ----------------------------------------------------------------

    void pellisReadAsksThenDiscovers_data()
    {
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<int>("waits");
        QTest::newRow("Pellis") << Pellis << QStringList{"base_light_number", "pixel_size"} << 2;
        // Five queries but three pauses: the nQ page does not wait after every query, unlike the
        // controller page's read.
        QTest::newRow("nQ Pellis") << NQPellis
                                   << QStringList{"base_light_number", "pixel_size", "startup_red", "startup_green",
                                                  "startup_blue"}
                                   << 3;
    }

    void pellisReadAsksThenDiscovers()
    {
        QFETCH(quint32, deviceType);
        QFETCH(QStringList, reads);
        QFETCH(int, waits);
        show(deviceType);
        // Given a number first, so that going back to unknown shows the read cleared the count of
        // the last discovery.
        ui().nodeCountLabel->setText("5");
        ui().nodeNQPellisCountLabel->setText("5");
        if (deviceType == Pellis)
            ui().readPellisButton->click();
        else
            ui().readNQPellisButton->click();
        QCOMPARE(asked(), reads);
        QCOMPARE(FakeRigcore::callCount("discoverLights"), 1);
        QCOMPARE(bed.sleeps->waits(), repeated(waits, 15));
        QCOMPARE((deviceType == Pellis ? ui().nodeCountLabel : ui().nodeNQPellisCountLabel)->text(),
                 QStringLiteral("unknown"));
    }

    void pellisProgramWritesWhatChanged()
    {
        show(Pellis);
        // Makes the writes succeed. The setting stays in force through forget(), which clears the
        // recorded calls.
        FakeRigcore::setResult("setDeviceProperty", true);
        reply("base_light_number", 0ll);
        reply("pixel_size", 3ll);
        forget();
        // Editors and labels agree after the two replies, so this first click has to do nothing at
        // all, not even light the supply.
        ui().programPellisButton->click();
        QVERIFY(writes().isEmpty());
        QVERIFY(log.isEmpty());
        QVERIFY(bed.sleeps->waits().isEmpty());
        QVERIFY(lightUps(bed.uid).isEmpty());

        ui().baseLightNumberSpinBox->setValue(12);
        ui().resolutionSpinBox->setValue(5);
        ui().programPellisButton->click();
        QCOMPARE(writtenKeys(bed.uid), (QStringList{"base_light_number", "pixel_size"}));
        // Turned back to counting from zero: 12 on the page is 11 on the supply. The pixel size is
        // written as shown.
        QCOMPARE(writes().at(0).value.toInt(), 11);
        QCOMPARE(writes().at(1).value.toInt(), 5);
        QCOMPARE(log, QStringList{"Selected (10.1.1.1) was given the base light number 12,  the pixel resolution 5"});
        // One pause of ten seconds after both writes, where the controller page waits a second for
        // each write.
        QCOMPARE(bed.sleeps->waits(), QList<int>{10000});
        QCOMPARE(lightUps(bed.uid), QStringLiteral("G"));
        QCOMPARE(ui().baseLightNumberLabel->text(), QStringLiteral("unknown"));
        QVERIFY(ui().programPellisButton->isEnabled());
    }

    void writeFailuresAreLogged_data()
    {
        // The results are handed out one per write, in order, so the position of false picks the
        // write that fails. The last column is the number of writes attempted, the failed one
        // included.
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<QVariantList>("results");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("writes");
        // A failed first write ends the programming: the pixel resolution is not attempted.
        QTest::newRow("Pellis base light number") << Pellis << QVariantList{false}
                                                  << "ERROR: attempting to give Selected (10.1.1.1) the base light "
                                                     "number 12"
                                                  << 1;
        QTest::newRow("Pellis pixel resolution") << Pellis << QVariantList{true, false}
                                                 << "ERROR: attempting to give Selected (10.1.1.1) the pixel "
                                                    "resolution 5"
                                                 << 2;
        QTest::newRow("nQ pixel resolution") << NQPellis << QVariantList{true, false}
                                             << "ERROR: attempting to give Selected (10.1.1.1) the pixel resolution 5"
                                             << 2;
        // Writes three to five are the three brightness levels. Green fails, blue is still sent,
        // and one message covers all three, which gives five writes.
        QTest::newRow("nQ brightness") << NQPellis << QVariantList{true, true, true, false, true}
                                       << "ERROR: attempting to give Selected (10.1.1.1) brightness of 50" << 5;
    }

    void writeFailuresAreLogged()
    {
        QFETCH(quint32, deviceType);
        QFETCH(QVariantList, results);
        QFETCH(QString, line);
        QFETCH(int, writes);
        show(deviceType);
        FakeRigcore::queueResults("setDeviceProperty", results);
        // Applies when the queued results are used up, so writes beyond the list would succeed and
        // show up in the count.
        FakeRigcore::setResult("setDeviceProperty", true);
        // Editors of both pages are filled, so one body serves both types; just the button of the
        // page under test is clicked.
        ui().baseLightNumberSpinBox->setValue(12);
        ui().nQPellisLightNumberSpinBox->setValue(12);
        ui().resolutionSpinBox->setValue(5);
        ui().nQPellisResolutionSpinBox->setValue(5);
        ui().nQPellisBrightnessSpinBox->setValue(50);
        if (deviceType == Pellis)
            ui().programPellisButton->click();
        else
            ui().programNQPellisButton->click();
        QCOMPARE(log, QStringList{line});
        // Needs this-> because the fetched number of the same name hides the method.
        QCOMPARE(this->writes().size(), writes);
        // A failure skips what follows a success: no green frame, no sync and no ten-second pause.
        QVERIFY(lightUps(bed.uid).isEmpty());
        QCOMPARE(FakeRigcore::callCount("sendPortOutSync"), 0);
        QVERIFY(!bed.sleeps->waits().contains(10000));
    }

    void nQProgramWritesLevelsAndSyncs()
    {
        show(NQPellis);
        FakeRigcore::setResult("setDeviceProperty", true);
        ui().nQPellisBrightnessSpinBox->setValue(50);
        ui().nQPellisLightNumberSpinBox->setValue(12);
        ui().nQPellisResolutionSpinBox->setValue(3);
        ui().programNQPellisButton->click();
        QCOMPARE(writtenKeys(bed.uid), (QStringList{"base_light_number", "pixel_size", "startup_red", "startup_green",
                                                    "startup_blue"}));
        // 50 per cent is level 128, the value brightnessRoundTripsEveryPercentage() pins.
        QCOMPARE(writes().at(2).value.toInt(), 128);
        QCOMPARE(log, QStringList{"Selected (10.1.1.1) was programmed to base light number 12, pixel resolution 3, "
                                  "startup brightness 50"});
        // Six short pauses for five writes, then the long one, so the pauses are not simply one
        // per write.
        QCOMPARE(bed.sleeps->waits(), (QList<int>{100, 100, 100, 100, 100, 100, 10000}));
        QCOMPARE(FakeRigcore::callCount("sendPortOutSync"), 4);
        QVERIFY(ui().programNQPellisButton->isEnabled());
    }

    void programAllPellisWalksFromTheLast()
    {
        show(Pellis);
        // The nQ supply in the middle is a type of its own: this page's Program All must pass over
        // it.
        const QList<int> uids = addControllers({{Pellis, "Pellis"}, {NQPellis, "nQ"}, {Pellis, "Pellis"}}, 0);
        FakeRigcore::setResult("setDeviceProperty", true);
        ui().allKDPellisCheckBox->setChecked(true);
        ui().baseLightNumberSpinBox->setValue(4);
        ui().resolutionSpinBox->setValue(2);
        bed.prompts->answerButton(QMessageBox::Yes);
        ui().programPellisButton->click();

        QCOMPARE(bed.prompts->prompts().first().text,
                 QStringLiteral("Proceeding with this action will program ALL of the discovered Pellis Kordane "
                                "fixtures.\n\nAre you sure you want to continue?"));
        // Here a supply gets both of its properties before the next one starts, so the uid changes
        // at every second write. The controllers' Program All works the other way round, key by
        // key.
        QCOMPARE(writes().at(0).uid, uids.at(3));
        QCOMPARE(writes().at(2).uid, uids.at(1));
        QCOMPARE(writes().at(4).uid, bed.uid);
        QCOMPARE(writes().size(), 6);
        QVERIFY(writtenKeys(uids.at(2)).isEmpty());
        QCOMPARE(log.first(), QStringLiteral("Device 2 (10.1.1.12) was given the base light number 4 and the pixel "
                                             "resolution 2"));
        QCOMPARE(bed.sleeps->waits(), (QList<int>{200, 200, 200, 200, 200, 200, 15000}));
        QCOMPARE(FakeRigcore::callCount("sendPortOutSync"), 4);
        // The supply goes from full to dark. The selected one goes the same way and then ends in
        // green.
        QCOMPARE(lightUps(uids.at(3)), QStringLiteral("FD"));
        QCOMPARE(lightUps(bed.uid), QStringLiteral("FDG"));
    }

    void programAllPellisStopsAtTheFirstFailure()
    {
        show(Pellis);
        const QList<int> uids = addControllers({{Pellis, "Pellis"}}, 0);
        // The last supply in the list takes both writes. The third result belongs to the selected
        // one's first write, which fails.
        FakeRigcore::queueResults("setDeviceProperty", {true, true, false});
        ui().allKDPellisCheckBox->setChecked(true);
        bed.prompts->answerButton(QMessageBox::Yes);
        ui().programPellisButton->click();
        QCOMPARE(log.last(), QStringLiteral("ERROR: attempting to give Selected (10.1.1.1) the base light number 1"));
        // The supply programmed first stays lit; no wait, no sync.
        QCOMPARE(lightUps(uids.at(1)), QStringLiteral("F"));
        QVERIFY(!bed.sleeps->waits().contains(15000));
        // The run ends at the failure, before the sync and the long pause that a complete run has.
        QCOMPARE(FakeRigcore::callCount("sendPortOutSync"), 0);
    }

    void programAllNQPellisStillSyncsAfterAFailure()
    {
        show(NQPellis);
        const QList<int> uids = addControllers({{NQPellis, "nQ"}}, 0);
        // Five successes complete the first supply with its three levels; the sixth result fails
        // the selected one's first write.
        FakeRigcore::queueResults("setDeviceProperty", {true, true, true, true, true, false});
        ui().allQPellisCheckBox->setChecked(true);
        bed.prompts->answerButton(QMessageBox::Yes);
        ui().programNQPellisButton->click();
        QCOMPARE(log, (QStringList{"Device 0 (10.1.1.10) was programmed to base light number 1, pixel resolution 1, "
                                   "brightness 100",
                                   "ERROR: attempting to give Selected (10.1.1.1) the base light number 1"}));
        // Unlike the other supply page, a failure does not cut off the end of the run: the long
        // pause and the four syncs still happen.
        QCOMPARE(bed.sleeps->waits().last(), 15000);
        QCOMPARE(FakeRigcore::callCount("sendPortOutSync"), 4);
        QCOMPARE(lightUps(uids.at(1)), QStringLiteral("FD"));
        // No F here, because the selected supply failed its first write. It is still darkened and
        // lit green with the rest.
        QCOMPARE(lightUps(bed.uid), QStringLiteral("DG"));
        QVERIFY(ui().readNQPellisButton->isEnabled());
    }

    // Refresh of the device pages ------------------------------------------------------

    void refreshReadsTheControllersOwnValues_data()
    {
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<QStringList>("reads");
        QTest::newRow("Pellis") << Pellis << QStringList{"base_light_number", "pixel_size"};
        QTest::newRow("nQ Pellis") << NQPellis
                                   << QStringList{"base_light_number", "pixel_size", "startup_red", "startup_green",
                                                  "startup_blue"};
        // A refresh asks for the resolution ahead of the list that the Read button uses, 21 names
        // in all. The master block belongs here because show() sets a V16 version by default.
        QStringList flarion{"resolution"};
        flarion << FirstThirteen << MasterBlock;
        QTest::newRow("Flarion HXT") << Flarion << flarion;
    }

    void refreshReadsTheControllersOwnValues()
    {
        QFETCH(quint32, deviceType);
        QFETCH(QStringList, reads);
        show(deviceType);
        FixtureConfigurationFrameTestAccess::readCurrentValues(*bed.frame, 0);
        QCOMPARE(asked(), reads);
        // Just the last frame matters: however the refresh gets there, it has to leave the
        // selected device green.
        QVERIFY(lightUps(bed.uid).endsWith('G'));
    }
};

// Provides main() with an application object, which the widgets need. The moc output is included
// below it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFixtureDevicePages)
#include "tst_fixturedevicepages.moc"
