// The family pages of the fixture configuration frame in the main window
// over the real device library, with a simulated supply whose fixtures keep
// their settings in simulated EEPROMs: Read shows what the EEPROM holds,
// Program writes the changed bytes only, the RGBAW dialog writes the fixed
// colours, and the G2 page's Program All reaches its family only.

#include "controllers/devicemanager.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "fixtureconfig/rgbawdialog.h"
#include "mainwindow/mainwindow.h"
#include "programview.h"
#include "promptscript.h"
#include "simulatedrig.h"
#include "sleeprecorder.h"
#include "startedprogram.h"
#include "verdaloprotestaccess.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;

namespace {

// Settings are changed through the frame's widgets, and the outcome is checked in the bytes the
// simulated fixtures hold. A step finds its widget by object name, acts on it, lets the rig settle
// and then compares. The slots build on each other: the first selects the HXT fixture, which stays
// current for the next two, and programmed bytes stay changed. For this reason each programming
// test takes its own EEPROM snapshot before it acts.
const int FixtureConfigurationIndex = 5;
const quint32 Hxt = 0x80000021u;
const quint32 G2 = 0x87000022u;
const quint32 G2Class = 0x10030023u;
const quint32 G3 = 0x10010024u;

// The pairs are address and value, applied in order, so a repeated address keeps its last value.
// Addresses not named keep what withAddress() put there.
SimulatedFixture withSettings(quint32 serial, const QList<QPair<int, int>>& bytes)
{
    SimulatedFixture fixture = SimulatedFixture::withAddress(serial, 1);
    for (const auto& byte : bytes)
        fixture.setByte(byte.first, quint8(byte.second));
    return fixture;
}

} // namespace

class FixtureFamilyEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    // The fixed waits are recorded: the simulator answers in this thread,
    // so they would only delay it.
    std::unique_ptr<SleepRecorder> sleeps;
    // Set by initTestCase() from the rig and not deleted here; the helpers below use it, so they
    // work only after that.
    SimulatedSupply* supply = nullptr;

    FixtureConfigurationFrame* frame() { return VerdaloProTestAccess::fixtureFrame(*window); }
    template <typename T>
    T* widget(const char* name)
    {
        return frame()->findChild<T*>(QLatin1String(name));
    }

    // Returns the array by value, so a result taken before programming stays a snapshot of the old
    // bytes. An unknown serial gives an empty array.
    QByteArray eeprom(quint32 serial)
    {
        for (const auto& port : supply->config().ports) {
            for (const SimulatedFixture& fixture : port.fixtures) {
                if (fixture.serial == serial)
                    return fixture.eeprom;
            }
        }
        return QByteArray();
    }

    // False means either that the serial is not in the list or that the supply did not settle
    // after the selection.
    bool select(quint32 serial)
    {
        auto* list = widget<QComboBox>("serialCombo");
        // The item data is looked up as a 64-bit value, hence the widening of the 32-bit serial.
        const int index = list->findData(QVariant(quint64(serial)));
        if (index < 0)
            return false;
        list->setCurrentIndex(index);
        return rig.settle(supply);
    }

    // The bytes that differ between two EEPROM images, by address.
    static QList<int> changed(const QByteArray& before, const QByteArray& after)
    {
        // Addresses come out in ascending order, so expected lists must be written that way too.
        // The loop runs over the length of the first image, so the second must be at least as
        // long. For example, 1 2 3 against 1 9 3 gives the list {1}.
        QList<int> addresses;
        for (int i = 0; i < before.size(); ++i) {
            if (before.at(i) != after.at(i))
                addresses << i;
        }
        return addresses;
    }

    static QList<RGBAWDialog*> openDialogs()
    {
        // A dialog whose deletion is deferred remains a top-level widget until that event is
        // handled. Handling it here keeps closed dialogs out of the result.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<RGBAWDialog*> dialogs;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<RGBAWDialog*>(top))
                dialogs << dialog;
        }
        return dialogs;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        // Installed before the window opens, so waits during opening and the first discovery are
        // recorded as well.
        sleeps = std::make_unique<SleepRecorder>();
        SupplyConfig config = SupplyConfig::numbered(1, 2, 1, 0);
        // Curve 0x6D, speed 0xC2, LED mode 0xC1, colour mode 0xC0, unlock
        // time 0xCB, fixed colours 0xC4 to 0xC8.
        config.ports[0].fixtures
            << withSettings(Hxt, {{0x6D, 0}, {0xC2, 3}, {0xC1, 0}, {0xC0, 1}, {0xCB, 2}, {0xC4, 41}, {0xC5, 42},
                                  {0xC6, 43}, {0xC7, 44}, {0xC8, 45}})
            << withSettings(G2, {{0x6D, 1}, {0xC2, 0}}) << withSettings(G2Class, {{0x6D, 1}, {0xC2, 0}})
            << withSettings(G3, {{0x6D, 1}, {0xC2, 0}});
        supply = rig.addSupply(config);
        QVERIFY2(supply, qPrintable(rig.errorText()));
        QVERIFY(openWindow());
        const int uid = rig.uidOf(config.serial);
        QTRY_COMPARE(manager().getCurrentDeviceUID(), uid);

        VerdaloProTestAccess::chooseFrame(*window, FixtureConfigurationIndex);
        // Four entries are the four fixtures added above.
        QTRY_COMPARE_WITH_TIMEOUT(widget<QComboBox>("serialCombo")->count(), 4, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!frame()->isWaitDialogShown(), 8000);
    }

    void cleanupTestCase()
    {
        // A test that fails halfway returns before it closes its dialog, so any left over are
        // deleted before the program closes.
        for (RGBAWDialog* dialog : openDialogs())
            delete dialog;
        close();
        // Released after close(), so waits made while closing are still recorded.
        sleeps.reset();
    }

    void readShowsTheSimulatedEeprom()
    {
        QVERIFY(select(Hxt));
        widget<QPushButton>("readHXTButton")->click();
        QVERIFY(rig.settle(supply));

        // The labels are the text forms of the bytes set in initTestCase(): 0 at 0x6D reads
        // Linear, 3 at 0xC2 reads Delay-3, and 2 at 0xCB reads 2 sec.
        QTRY_COMPARE(widget<QLabel>("currentCurveLabel")->text(), QStringLiteral("Linear"));
        QTRY_COMPARE(widget<QLabel>("currentSpeedLabel")->text(), QStringLiteral("Delay-3"));
        QTRY_COMPARE(widget<QLabel>("currentLEDmodeLabel")->text(), QStringLiteral("DMX"));
        QTRY_COMPARE(widget<QLabel>("currentResolutionLabel")->text(), QStringLiteral("RGB3 (RGB in/out)"));
        QTRY_COMPARE(widget<QLabel>("currentUnlockLabel")->text(), QStringLiteral("2 sec"));
    }

    void programWritesTheChangedBytesOnly()
    {
        const QByteArray before = eeprom(Hxt);
        // Index 4 differs from the 3 stored at 0xC2, so there is one byte to write.
        widget<QComboBox>("hxtTransitionComboBox")->setCurrentIndex(4);
        widget<QPushButton>("programHXTButton")->click();
        QVERIFY(rig.settle(supply));

        QTRY_COMPARE(eeprom(Hxt).at(0xC2), char(4));
        QCOMPARE(changed(before, eeprom(Hxt)), QList<int>{0xC2});
    }

    void theRgbawDialogWritesTheChangedColours()
    {
        // Taken after the previous test, so its change of 0xC2 to 4 is not counted here.
        const QByteArray before = eeprom(Hxt);
        widget<QComboBox>("ledModeComboBox")->setCurrentIndex(1);
        widget<QPushButton>("rgbawColorsPushButton")->click();
        QVERIFY(rig.settle(supply));
        QTRY_COMPARE(openDialogs().size(), 1);
        RGBAWDialog* dialog = openDialogs().first();
        // Only the white label is waited for; red is compared at once, so it must be filled by the
        // time white is.
        QTRY_COMPARE(dialog->findChild<QLabel*>(QStringLiteral("whiteLabel"))->text(), QStringLiteral("45"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("redLabel"))->text(), QStringLiteral("41"));

        dialog->findChild<QSpinBox*>(QStringLiteral("redSpinBox"))->setValue(10);
        dialog->findChild<QSpinBox*>(QStringLiteral("whiteSpinBox"))->setValue(20);
        dialog->findChild<QPushButton*>(QStringLiteral("programButton"))->click();
        QVERIFY(rig.settle(supply));

        QTRY_COMPARE(eeprom(Hxt).at(0xC8), char(20));
        QCOMPARE(eeprom(Hxt).at(0xC1), char(1));
        QCOMPARE(eeprom(Hxt).at(0xC4), char(10));
        // The mode goes from 0 to 1, red from 41 to 10 and white from 45 to 20. The colours at
        // 0xC5 to 0xC7 were not touched and must keep 42, 43 and 44.
        QCOMPARE(changed(before, eeprom(Hxt)), (QList<int>{0xC1, 0xC4, 0xC8}));
        dialog->close();
        QCOMPARE(openDialogs().size(), 0);
    }

    void programAllOfTheG2PageWritesItsFamilyOnly()
    {
        QVERIFY(select(G2));
        const QByteArray hxtBefore = eeprom(Hxt);
        const QByteArray g3Before = eeprom(G3);
        widget<QComboBox>("dimmingG2CurveComboBox")->setCurrentIndex(2);
        widget<QComboBox>("g2TransitionComboBox")->setCurrentIndex(4);
        auto* programAll = widget<QCheckBox>("programAllG2CheckBox");
        QVERIFY(programAll->isEnabled());
        programAll->setChecked(true);
        // The answer is set before the click, because the click's directly connected handlers run
        // before click() returns.
        user->answerButton(QMessageBox::Yes);
        widget<QPushButton>("programG2Button")->click();
        QVERIFY(rig.settle(supply));

        // G2Class was never selected, so only Program All can have changed it. Both fixtures start
        // with speed 0 and curve 1 and must end with 4 and 2.
        for (quint32 serial : {G2, G2Class}) {
            QTRY_COMPARE(eeprom(serial).at(0xC2), char(4));
            QCOMPARE(eeprom(serial).at(0x6D), char(2));
        }
        QCOMPARE(eeprom(Hxt), hxtBefore);
        QCOMPARE(eeprom(G3), g3Before);
    }
};

QTEST_MAIN(FixtureFamilyEndToEndTest)
#include "tst_fixturefamilyendtoend.moc"
