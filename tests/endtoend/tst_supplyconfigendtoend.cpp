// The supply configuration page in the program's main window over the real
// device library, with simulated supplies on the private network: choosing
// the page logs it and lights the supply in the page's resting colour; the
// device box renames a supply, sets its universe and moves it to a new
// address; the node count window shows what a discovery counts on each
// output.

#include "controllers/devicemanager.h"
#include "mainwindow/mainwindow.h"
#include "programview.h"
#include "promptscript.h"
#include "receiveddatagram.h"
#include "simulatedrig.h"
#include "sleeprecorder.h"
#include "startedprogram.h"
#include "supplyconfig/supplyframetesting.h"
#include "testenvironment.h"
#include "verdaloprotestaccess.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QtEndian>
#include <QtTest>

#include <memory>

using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::ReceivedDatagram;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SimulatedPort;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;

namespace {

const quint16 PortOutType = 0x0108;
const quint16 SetIPType = 0x0003;
const quint16 SetUniverseType = 0x0005;
const quint16 SetNameType = 0x0006;
const int SupplyConfigurationIndex = 4;
const QByteArray GuardBytes = QByteArray::fromHex("EFBEADDE");

// A supply with a Lumavet output of two fixtures of 24 and 48 nodes and a
// DMX output of three fixtures.
SupplyConfig countedSupply()
{
    SupplyConfig config = SupplyConfig::numbered(2);
    SimulatedPort lumavet;
    lumavet.number = 1;
    lumavet.type = 3;
    for (quint32 nodes : {24u, 48u}) {
        SimulatedFixture fixture;
        fixture.serial = 0x12020100u + nodes;
        fixture.sizeInNodes = nodes;
        lumavet.fixtures.append(fixture);
    }
    SimulatedPort dmx;
    dmx.number = 2;
    dmx.type = 1;
    for (quint16 k = 1; k <= 3; ++k)
        dmx.fixtures.append(SimulatedFixture::withAddress(0x12020200u + k, quint16(1 + 5 * (k - 1))));
    config.ports = {lumavet, dmx};
    return config;
}

} // namespace

class SupplyConfigEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    SimulatedSupply* supply() { return rig.simulator().supply(0); }
    SimulatedSupply* countedOne() { return rig.simulator().supply(1); }

    // The supply's requests of one type since the datagrams were cleared,
    // once everything sent to it so far has arrived.
    QList<ReceivedDatagram> requestsOfType(SimulatedSupply* target, quint16 type)
    {
        rig.simulator().flush(target->index());
        QList<ReceivedDatagram> found;
        for (const ReceivedDatagram& datagram : rig.simulator().datagrams()) {
            if (datagram.type() == type)
                found << datagram;
        }
        return found;
    }

    // The refresh button, and the list as it is afterwards.
    QStringList refreshedList()
    {
        const int requests = rig.discoverRequests();
        manager().on_refreshButton_clicked();
        if (!rig.awaitDiscovery(requests))
            return {};
        QStringList texts;
        auto* controllers = control<QComboBox>("controllers_comboBox");
        controllers->showPopup();
        controllers->hidePopup();
        for (int i = 0; i < controllers->count(); ++i)
            texts << controllers->itemText(i);
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        SupplyConfig first = SupplyConfig::numbered(1);
        first.followsSetIP = true;
        QVERIFY2(rig.addSupply(first), qPrintable(rig.errorText()));
        QVERIFY2(rig.addSupply(countedSupply()), qPrintable(rig.errorText()));

        QVERIFY(openWindow());
        const int uid = rig.uidOf(supply()->config().serial);
        QVERIFY(uid >= 0);
        QTRY_COMPARE(manager().getCurrentDeviceUID(), uid);
    }

    void cleanupTestCase()
    {
        QCOMPARE(close(), 0);
    }

    void supplyReceivesTheRestingColour()
    {
        window->findChild<QAbstractButton*>(QStringLiteral("VMQButton"))->click();
        QCOMPARE(VerdaloProTestAccess::currentFrame(*window),
                 VerdaloProTestAccess::frame(*window, SupplyConfigurationIndex));
        const QString log = window->findChild<QTextEdit*>(QStringLiteral("logger"))->toPlainText();
        QVERIFY2(log.split(QLatin1Char('\n')).contains(QStringLiteral("Starting VMQ Configuration")), qPrintable(log));

        // The ticks from here on fill this page.
        QVERIFY(rig.simulator().flush(supply()->index()));
        rig.simulator().clearDatagrams();
        QVERIFY(rig.simulator().waitForDatagrams(3, PortOutType));
        QVERIFY(rig.simulator().flush(supply()->index()));
        QList<PortOutFrame> frames;
        for (const PortOutFrame& frame : rig.simulator().portOutFrames()) {
            if (frame.receiver == supply()->index())
                frames << frame;
        }
        QVERIFY(frames.size() >= 3);
        for (const PortOutFrame& frame : frames) {
            QCOMPARE(frame.startCode, quint16(0));
            QCOMPARE(frame.channels, QByteArray(512, char(60)));
        }
    }

    // The address table is learnt from the announcements of discovery.
    void refusesAnAddressInUse()
    {
        selectOnSupplyPage(supply());
        rig.simulator().clearDatagrams();
        user->answerButton(QMessageBox::Ok);
        control<QLineEdit>("address")->setText(countedOne()->config().address.toString());
        control<QAbstractButton>("setAddressButton")->click();

        QCOMPARE(user->titles(), QStringList{"Duplicate IP addresses"});
        QVERIFY(rig.simulator().flush(supply()->index()));
        QCOMPARE(rig.simulator().countOfType(SetIPType), 0);
    }

    // The name goes out guarded, NUL-terminated, and a refresh lists it.
    void renamesTheSupply()
    {
        selectOnSupplyPage(supply());
        rig.simulator().clearDatagrams();
        control<QLineEdit>("name")->setText(QStringLiteral("Hall B"));
        control<QAbstractButton>("setNameButton")->click();

        const QList<ReceivedDatagram> requests = requestsOfType(supply(), SetNameType);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().data.mid(12, 4), GuardBytes);
        QCOMPARE(requests.first().data.mid(16, 7), QByteArray("Hall B\0", 7));
        QCOMPARE(supply()->config().name, QByteArray("Hall B"));
        QVERIFY(refreshedList().contains(listedText(supply()->config())));
    }

    void setsTheUniverse()
    {
        selectOnSupplyPage(supply());
        rig.simulator().clearDatagrams();
        control<QSpinBox>("universeSpinBox")->setValue(7);
        control<QAbstractButton>("setUniverseButton")->click();

        const QList<ReceivedDatagram> requests = requestsOfType(supply(), SetUniverseType);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().data.mid(12, 4), GuardBytes);
        QCOMPARE(requests.first().u32At(16), 7u);
        QCOMPARE(supply()->config().universe, 7u);

        // What the supply reports after a rediscovery.
        control<QSpinBox>("universeSpinBox")->setValue(0);
        QVERIFY(!refreshedList().isEmpty());
        selectOnSupplyPage(supply());
        QCOMPARE(control<QSpinBox>("universeSpinBox")->value(), 7);
    }

    // A zero-padded address is the address in decimal; the supply that
    // owns the MAC moves there and is found there again.
    void movesTheSupplyToANewAddress()
    {
        selectOnSupplyPage(supply());
        rig.simulator().clearDatagrams();
        control<QLineEdit>("address")->setText(QStringLiteral("010.001.009.010"));
        {
            SleepRecorder sleeps;
            control<QAbstractButton>("setAddressButton")->click();
            QVERIFY(sleeps.waits().contains(8000));
        }
        QTRY_COMPARE(supply()->config().address, QHostAddress(QStringLiteral("10.1.9.10")));
        QList<ReceivedDatagram> requests;
        for (const ReceivedDatagram& datagram : rig.simulator().datagrams()) {
            if (datagram.type() == SetIPType)
                requests << datagram;
        }
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().data.mid(12, 4), GuardBytes);
        QCOMPARE(requests.first().data.mid(16, 6), supply()->config().mac);
        QCOMPARE(qFromBigEndian<quint32>(requests.first().data.constData() + 24),
                 QHostAddress(QStringLiteral("10.1.9.10")).toIPv4Address());
        QCOMPARE(countedOne()->config().address, SupplyConfig::numbered(2).address);
        QVERIFY(refreshedList().contains(listedText(supply()->config())));
    }

    // Node counts of a Lumavet output add up the fixtures' nodes; a DMX
    // output counts its fixtures.
    void countsTheNodes()
    {
        selectOnSupplyPage(countedOne());
        control<QAbstractButton>("lumavetNodeCountButton")->click();
        QTableWidget* table = SupplyFrameTesting::shownNodeCountTable();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        const auto counts = [table] {
            QStringList cells;
            for (int row = 0; row < table->rowCount(); ++row)
                cells << table->item(row, 1)->text();
            return cells;
        };
        QTRY_COMPARE(counts(), (QStringList{"72", "3"}));
        VerdaloProTestAccess::frame(*window, SupplyConfigurationIndex)->leaveFrame();
    }
};

VERDALO_TEST_MAIN(SupplyConfigEndToEndTest)
#include "tst_supplyconfigendtoend.moc"
