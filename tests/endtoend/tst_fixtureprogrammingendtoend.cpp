// The fixture configuration frame programming simulated fixtures over the
// real device library: the typed fixture's address read back, a DMX address
// and a light number written into its EEPROM on the selected output, the
// short frame ahead of the advanced-mode entry, the multi-channel mode of
// every listed fixture of one model and a fixture's resolution.

#include "controllers/devicemanager.h"
#include "controllers/portctrlsmanager.h"
#include "devicemanagertestaccess.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "mainwindow/mainwindow.h"
#include "programview.h"
#include "promptscript.h"
#include "simulatedrig.h"
#include "sleeprecorder.h"
#include "startedprogram.h"
#include "testenvironment.h"
#include "verdaloprotestaccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <cstdlib>

using Verdalo::Testing::DmxOutFrame;
using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;

namespace {

// Fixtures are programmed through the frame's pages and then checked in their EEPROM bytes.
// Programming goes through clickProgramming(), which returns only after the supply has taken the
// frames, so the bytes can be compared directly afterwards. The slots run in order and hand on
// state: the light number test writes to the serial typed by the test before it, the resolution
// test switches to another output and serial, and the last test goes back to the discovered list.
const int FixtureConfigurationIndex = 5;
const quint32 TypedSerial = 0x12010201u; // output 2 of supply 1
const quint32 TalvoA = 0x83000001u;
const quint32 TalvoB = 0x83000002u;
const quint32 Plain = 0x76000001u;
const int EntryStartCode = 0x7A;

} // namespace

class FixtureProgrammingEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    FixtureConfigurationFrame* frame() { return VerdaloProTestAccess::fixtureFrame(*window); }

    // A missing widget ends the whole run with its name in the message, so callers can use the
    // result without a null check.
    template <typename T>
    T* widget(const char* name)
    {
        T* found = frame()->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }

    // The index is 0-based: 1 selects output 2. The wait ensures that later steps act on the new
    // output.
    void selectOutput(int index)
    {
        window->findChild<PortCtrlsManager*>(QStringLiteral("portCtrlsWidget"))->setPortIndex(index);
        QTRY_COMPARE(DeviceManagerTestAccess::currentPortIndex(manager()), index);
    }

    // The manual tab is opened first, so the frame works on the typed serial and not on the list's
    // choice. The text is upper-case hexadecimal without a prefix, such as 12010201.
    void typeSerial(quint32 serial)
    {
        widget<QTabWidget>("serialNumberTab")->setCurrentIndex(FixtureConfigurationFrame::ManualTab);
        widget<QLineEdit>("SN_lineEdit")->setText(QString::number(serial, 16).toUpper());
    }

    // Clicks with the fixed waits recorded instead of spent, then lets the
    // supply take every frame sent meanwhile.
    void clickProgramming(QPushButton* button)
    {
        QVERIFY(button->isEnabled());
        {
            // The recorder lives only for the click, so the flush below runs with ordinary waits.
            SleepRecorder sleeps;
            button->click();
            // Some recorded wait shows that the click really went through a programming sequence
            // and did not return early.
            QVERIFY(sleeps.totalMs() > 0);
        }
        QVERIFY(rig.simulator().flush(rig.simulator().supply(0)->index()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        SupplyConfig supply = SupplyConfig::numbered(1);
        // All three go on output 1 with the same stored address 0. With the four fixtures the
        // supply has already, the list below must reach 7.
        for (quint32 serial : {TalvoA, TalvoB, Plain})
            supply.ports[0].fixtures.append(SimulatedFixture::withAddress(serial, 0));
        QVERIFY2(rig.addSupply(supply), qPrintable(rig.errorText()));
        QVERIFY(openWindow());
        const int uid = rig.uidOf(supply.serial);
        QTRY_COMPARE(manager().getCurrentDeviceUID(), uid);
        VerdaloProTestAccess::chooseFrame(*window, FixtureConfigurationIndex);
        // The first discovery lists every fixture of the supply.
        QTRY_COMPARE_WITH_TIMEOUT(widget<QComboBox>("serialCombo")->count(), 7, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!frame()->isWaitDialogShown(), 8000);
    }

    void cleanupTestCase()
    {
        close();
    }

    void typedFixtureShowsItsAddressAndTakesANewOne()
    {
        selectOutput(1);
        typeSerial(TypedSerial);
        // Stored at 6 (0-based): after output 1's two fixtures of three
        // channels each.
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>("currentDMXLabel")->text(), QStringLiteral("7"), 5000);

        // Cleared here so that the search below sees only the frames of this programming.
        rig.simulator().clearDatagrams();
        widget<QTabWidget>("addressingTab")->setCurrentIndex(FixtureConfigurationFrame::DmxAddressTab);
        widget<QSpinBox>("dmxSpin")->setValue(100);
        clickProgramming(widget<QPushButton>("programDmxAddressButton"));
        // The address is stored 0-based with the high byte first: 100 becomes 99, which is 0x0063.
        QCOMPARE(fixture(TypedSerial).byte(0x40), quint8(0x00));
        QCOMPARE(fixture(TypedSerial).byte(0x41), quint8(0x63));

        // The short frame {1, 0} goes out (though the output is paused)
        // before the entry frame.
        int shortFrame = -1;
        // Both positions keep the first match only, and -1 means not seen. A datagram that parses
        // as neither kind leaves the start code at -1, so it matches neither test.
        int entry = -1;
        const QList<ReceivedDatagram> received = rig.simulator().datagrams();
        for (int i = 0; i < received.size(); ++i) {
            int startCode = -1;
            QByteArray channels;
            DmxOutFrame dmxOut;
            PortOutFrame portOut;
            if (PortOutFrame::parse(received.at(i), &portOut)) {
                startCode = portOut.startCode;
                // Only the first length bytes count as channels here, so the comparison with the
                // two-byte frame is exact.
                channels = portOut.channels.left(portOut.length);
            } else if (DmxOutFrame::parse(received.at(i), &dmxOut)) {
                startCode = dmxOut.startCode;
                channels = dmxOut.channels;
            }
            // The explicit size is needed because the second byte is zero: without it the array
            // would end after the first byte.
            if (shortFrame < 0 && startCode == 0 && channels == QByteArray("\x01\x00", 2))
                shortFrame = i;
            if (entry < 0 && startCode == EntryStartCode)
                entry = i;
        }
        QVERIFY(shortFrame >= 0);
        QVERIFY(entry > shortFrame);

        widget<QPushButton>("readDmxAddressButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(widget<QLabel>("currentDMXLabel")->text(), QStringLiteral("100"), 5000);
        // Lights take three channels each, so address 100 belongs to light (100 - 1) / 3 + 1 = 34.
        QCOMPARE(widget<QLabel>("currentLightNumberLabel")->text(), QStringLiteral("34"));
    }

    void lightNumberFiveIsChannelThirteen()
    {
        widget<QTabWidget>("addressingTab")->setCurrentIndex(FixtureConfigurationFrame::LightNumberTab);
        widget<QSpinBox>("lightNumberSpin")->setValue(5);
        clickProgramming(widget<QPushButton>("programLightNumberButton"));
        // Light 5 starts at channel (5 - 1) * 3 + 1 = 13, stored 0-based as 12, which is 0x000C.
        QCOMPARE(storedAddress(TypedSerial), 0x000C);
    }

    void sixteenBitReachesTheFixture()
    {
        // Plain sits on output 1, while the tests before this one left output 2 selected.
        selectOutput(0);
        typeSerial(Plain);
        QCOMPARE(fixture(Plain).byte(0x6E), quint8(1));
        widget<QComboBox>("resolutionCombo")->setCurrentIndex(1);
        // Left unchecked, so that only the typed fixture is addressed.
        widget<QCheckBox>("programAllResolutionCheckBox")->setChecked(false);
        clickProgramming(widget<QPushButton>("programResolutionButton"));
        QCOMPARE(fixture(Plain).byte(0x6E), quint8(0));
    }

    void fullFixtureForEveryListedFixtureOfTheModel()
    {
        // Holds the mode byte of each fixture, in port and fixture order. The loop at the end
        // walks the same order, so its running index i finds the matching old value.
        QList<quint8> before;
        for (const auto& port : rig.simulator().supply(0)->config().ports) {
            for (const SimulatedFixture& candidate : port.fixtures)
                before << candidate.byte(0x35);
        }
        widget<QTabWidget>("serialNumberTab")->setCurrentIndex(FixtureConfigurationFrame::DiscoverTab);
        auto* list = widget<QComboBox>("serialCombo");
        const int index = list->findData(QVariant(quint64(TalvoA)));
        QVERIFY(index >= 0);
        list->setCurrentIndex(index);
        widget<QComboBox>("modeCombo")->setCurrentIndex(0);
        auto* programAll = widget<QCheckBox>("programAllTalvoModesCheckBox");
        QVERIFY(programAll->isEnabled());
        programAll->setChecked(true);
        // Set before the click, so the answer is ready when the program asks for confirmation.
        user->answerButton(QMessageBox::Yes);
        clickProgramming(widget<QPushButton>("programTalvoModeButton"));

        QCOMPARE(user->titles().last(), QStringLiteral("Programming Talvo Mode"));
        int i = 0;
        for (const auto& port : rig.simulator().supply(0)->config().ports) {
            for (const SimulatedFixture& candidate : port.fixtures) {
                const bool talvo = candidate.serial == TalvoA || candidate.serial == TalvoB;
                // Both fixtures of the model must now hold 0, though only TalvoA was selected; the
                // others must keep their earlier byte.
                QCOMPARE(candidate.byte(0x35), talvo ? quint8(0) : before.at(i));
                ++i;
            }
        }
    }
};

VERDALO_TEST_MAIN(FixtureProgrammingEndToEndTest)
#include "tst_fixtureprogrammingendtoend.moc"
