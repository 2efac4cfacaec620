// The program's main window over the real device library with one
// simulated show player on the in-process chip bus: the window finds it at
// its first discovery, lists it and connects it, every effect tick reaches
// the selected output as one DMX frame, the firmware label links to the
// download page of a newer release, and a player pulled out while the
// program runs is reported once and leaves no controller selected.

#include "controllerbar.h"
#include "controllerprogram.h"
#include "controllers/devicemanager.h"
#include "controllers/portctrlsmanager.h"
#include "cx3usbcommands.h"
#include "fakeftdibus.h"
#include "common/settingskeys.h"
#include "mainwindow/mainwindow.h"
#include "promptscript.h"
#include "showplayerpeer.h"
#include "testenvironment.h"
#include "verdaloprotestaccess.h"

#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QtEndian>
#include <QtTest>

using Verdalo::Testing::FakeFtdiBus;
using Verdalo::Testing::FakeFtdiChip;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::ShowPlayerPeer;

namespace {

const quint32 PlayerSerial = 0x1A2B;
const QString PlayerName = QStringLiteral("Cuebox 3 SN: 1A2B");
const QString DownloadPage = QStringLiteral("http://downloads.example/cuebox3");

} // namespace

class ShowPlayerEndToEndTest : public QObject, private ControllerProgram
{
    Q_OBJECT

    FakeFtdiBus bus;
    ShowPlayerPeer player;

    FakeFtdiChip& chip() { return bus.chip(0); }
    // The player as the controller list holds it.
    int playerUid() { return uidNamed(PlayerName); }

private Q_SLOTS:
    void initTestCase()
    {
        FakeFtdiChip& added = bus.addChip();
        added.setManufacturerId("QL");
        added.setUserAreaSize(4);
        QByteArray userArea(4, '\0');
        qToLittleEndian(PlayerSerial, userArea.data());
        added.setUserArea(userArea);
        added.setPeer(&player);
        added.setLogging(false);
        player.firmwareVersion = 0x00010203;

        QVERIFY2(start(), qPrintable(rig.errorText()));
        // A version file announced 1.2.4 with its download page.
        QSettings settings;
        settings.setValue(DeviceManagerKeys::Cx3Major, 1);
        settings.setValue(DeviceManagerKeys::Cx3Minor, 2);
        settings.setValue(DeviceManagerKeys::Cx3Build, 4);
        settings.setValue(DeviceManagerKeys::Cx3Url, DownloadPage);
        QVERIFY(openWindow());
    }

    void cleanupTestCase()
    {
        QCOMPARE(close(), 0);
    }

    void listsThePlayerAndConnectsIt()
    {
        expectListedAndConnected(PlayerName);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(chip().isOpen());
        QCOMPARE(ControllerBar::ports(manager())->count(), 2);
    }

    // Each tick of the effect timer is one DMX frame on the output the user
    // selected, with start code 0 and the frame's bytes; the other output
    // gets none. The tick sends with its frame's start code, which the
    // show player carries in its DMX-frame command.
    void everyTickArrivesOnTheSelectedOutput_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("value");

        QTest::newRow("output 2") << 1 << 77;
        QTest::newRow("output 1") << 0 << 150;
    }

    void everyTickArrivesOnTheSelectedOutput()
    {
        QFETCH(int, output);
        QFETCH(int, value);

        ControllerBar::ports(manager())->setPortIndex(output);
        QCOMPARE(ControllerBar::ports(manager())->currentIndex(), output);
        QVERIFY(allOnFromDmxPage(value));
        QVERIFY(effectTimer()->isActive());

        const int selectedBefore = player.dmxFrames(output).size();
        const int otherBefore = player.dmxFrames(1 - output).size();
        player.clearRequests();
        const int sent = ticksOverMeasure();
        QVERIFY2(sent >= fewestTicks(), qPrintable(QString::number(sent)));

        const QList<QByteArray> frames = player.dmxFrames(output).mid(selectedBefore);
        QCOMPARE(frames.size(), sent);
        for (const QByteArray& bytes : frames)
            QCOMPARE(bytes, QByteArray(512, char(value)));
        QCOMPARE(player.dmxFrames(1 - output).size(), otherBefore);
        QCOMPARE(player.requests().size(), sent);
        for (const ShowPlayerPeer::Request& request : player.requests()) {
            QCOMPARE(request.command, quint16(Cx3USBCommand::DmxFrame));
            QCOMPARE(quint8(request.payload.at(0)), quint8(output));
            QCOMPARE(quint8(request.payload.at(1)), quint8(0));
        }
    }

    void firmwareLabelOffersTheDownloadPage()
    {
        QLabel* label = ControllerBar::firmwareLabel(manager());
        QCOMPARE(label->text(), QStringLiteral("Cuebox 3 v1.2.3"));
        QVERIFY(label->font().underline());

        user->clear();
        user->answerButton(QMessageBox::Yes);
        user->answerUrl(true);
        QTest::mouseClick(label, Qt::LeftButton);

        const QList<PromptScript::Prompt> asked = user->prompts();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).kind, PromptScript::Message);
        QCOMPARE(asked.at(0).title, QStringLiteral("Newer Cuebox 3 firmware version available"));
        QCOMPARE(asked.at(0).text,
                 QStringLiteral("Your Cuebox 3 has outdated firmware (v1.2.3)\n\nWould you like to update to the "
                                "latest version (v1.2.4)?"));
        QCOMPARE(asked.at(1).kind, PromptScript::Url);
        QCOMPARE(asked.at(1).text, DownloadPage);
        // The program goes on sending once the page is handed over.
        QVERIFY(!manager().isPaused());
    }

    // The chip goes away under the open handle: the next tick's live play
    // fails, the library faults the player, and the window says so once,
    // however many ticks follow.
    void pulledPlayerIsReportedOnce()
    {
        const int uid = playerUid();
        user->clear();
        user->answerButton(QMessageBox::Ok);
        chip().failCall(FakeFtdiChip::Write, Verdalo::Ftdi::FT_IO_ERROR);
        chip().failCall(FakeFtdiChip::Read, Verdalo::Ftdi::FT_IO_ERROR);
        expectLostOnce(PlayerName, uid);
        QVERIFY(!chip().isOpen());
    }
};

VERDALO_TEST_MAIN(ShowPlayerEndToEndTest)
#include "tst_showplayerendtoend.moc"
