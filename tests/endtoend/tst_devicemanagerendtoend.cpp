// The controller manager over the real device library: it discovers a
// simulated supply through its own discovery and the real Raylink factory,
// connects it on its own, and the frame it is handed for one effect tick
// reaches the supply's output on the wire, byte for byte, in the supply's
// protocol.

#include "controllers/devicemanager.h"
#include "controllers/displaydevice.h"
#include "programview.h"
#include "promptscript.h"
#include "simulatedrig.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QtTest>

#include <memory>

using Verdalo::Testing::DmxOutFrame;
using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SupplyConfig;

namespace {

// What the user picks in the output selector after the connection; the
// automatic choice (PORT_INDEX, 1 unless saved) stands when nothing is
// picked.
enum OutputChoice { AsConnected, FirstOutput, SecondOutput, AllOutputs };

QByteArray tickFrame(int size, int seed)
{
    QByteArray frame(size, '\0');
    for (int i = 0; i < size; ++i)
        frame[i] = char((i * 7 + seed) & 0xFF);
    return frame;
}

} // namespace

Q_DECLARE_METATYPE(OutputChoice)

class DeviceManagerEndToEndTest : public QObject
{
    Q_OBJECT

    SimulatedRig rig;
    int supplyNumber = 0;

    void choose(DeviceManager& manager, OutputChoice choice)
    {
        auto* outputs = manager.findChild<QComboBox*>(QStringLiteral("port_comboBox"));
        auto* all = manager.findChild<QCheckBox*>(QStringLiteral("allPorts_checkBox"));
        QVERIFY(outputs && all);
        switch (choice) {
        case AsConnected:
            break;
        case FirstOutput:
        case SecondOutput:
            QVERIFY(outputs->count() >= 2);
            outputs->setCurrentIndex(choice == FirstOutput ? 0 : 1);
            break;
        case AllOutputs:
            all->setChecked(true);
            break;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        enterProgramSettingsScope();
        QVERIFY2(rig.start(), qPrintable(rig.errorText()));
    }

    void tickReachesTheSupplysOutput_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("outputCount");
        QTest::addColumn<OutputChoice>("choice");
        QTest::addColumn<int>("frameSize");
        // Port numbers that get a PortOut (protocol 2), or the number of
        // DmxOut frames (protocol 1), in order.
        QTest::addColumn<QList<int>>("ports");

        QTest::newRow("PortOut to the output restored at connection") << 2 << 2 << AsConnected << 512
                                                                       << QList<int>{2};
        QTest::newRow("PortOut to the first output") << 2 << 2 << FirstOutput << 512 << QList<int>{1};
        QTest::newRow("PortOut of a reduced frame") << 2 << 2 << SecondOutput << 100 << QList<int>{2};
        QTest::newRow("PortOut to every output") << 2 << 3 << AllOutputs << 512 << QList<int>{1, 2, 3};
        QTest::newRow("DmxOut of a protocol-1 supply") << 1 << 1 << AsConnected << 512 << QList<int>{1};
        QTest::newRow("DmxOut of a reduced frame") << 1 << 1 << AsConnected << 24 << QList<int>{1};
    }

    void tickReachesTheSupplysOutput()
    {
        QFETCH(int, protocol);
        QFETCH(int, outputCount);
        QFETCH(OutputChoice, choice);
        QFETCH(int, frameSize);
        QFETCH(QList<int>, ports);

        QSettings().clear();
        PromptScript user;
        // A supply the library has never seen, so that this row's manager
        // hears of it as a new controller (the library announces each
        // device once per process) and connects it automatically.
        const SupplyConfig config = SupplyConfig::numbered(++supplyNumber, quint16(protocol), outputCount, 1);
        SimulatedSupply* supply = rig.addSupply(config);
        QVERIFY2(supply, qPrintable(rig.errorText()));

        const int requests = rig.discoverRequests();
        auto manager = std::make_unique<DeviceManager>();
        manager->init();
        QVERIFY(rig.awaitDiscovery(requests));

        const int uid = rig.uidOf(config.serial);
        QVERIFY(uid >= 0);
        QCOMPARE(manager->listDevicesIDs(), QList<int>{uid});
        QCOMPARE(manager->getCurrentDeviceUID(), uid);
        QCOMPARE(manager->currentControllerText(), listedText(config));
        QCOMPARE(manager->getCurrentPortCount(), outputCount);
        choose(*manager, choice);

        // What connecting and choosing sent (black frames on the output
        // left) is not part of the tick.
        QVERIFY(rig.simulator().flush(supply->index()));
        rig.simulator().clearDatagrams();
        const QByteArray frame = tickFrame(frameSize, supplyNumber);
        manager->sendBuffer(0, reinterpret_cast<const unsigned char*>(frame.constData()), frame.size());
        QVERIFY(rig.simulator().flush(supply->index()));

        // Only the selected supply gets anything, nothing but frames.
        for (const auto& datagram : rig.simulator().datagrams())
            QCOMPARE(datagram.receiver, supply->index());
        if (protocol == 2) {
            const QList<PortOutFrame> frames = rig.simulator().portOutFrames();
            QCOMPARE(rig.simulator().datagrams().size(), frames.size());
            QList<int> sentTo;
            for (const PortOutFrame& out : frames) {
                sentTo << out.port;
                QCOMPARE(out.universe, 0xFFFFFFFFu);
                QCOMPARE(out.flags, quint16(0));
                QCOMPARE(out.startCode, quint16(0));
                QCOMPARE(int(out.length), frameSize);
                QCOMPARE(out.channels, frame);
            }
            QCOMPARE(sentTo, ports);
        } else {
            const QList<DmxOutFrame> frames = rig.simulator().dmxOutFrames();
            QCOMPARE(rig.simulator().datagrams().size(), frames.size());
            QCOMPARE(frames.size(), ports.size());
            for (const DmxOutFrame& out : frames) {
                QCOMPARE(out.startCode, quint8(0));
                QCOMPARE(out.channels, frame);
            }
        }
        QCOMPARE(user.unanswered(), 0);
    }

    // Under All Supplies with every output the tick reaches every output of
    // every supply the manager knows, in the list's order, on every tick.
    void allSuppliesTickReachesEveryOutputOfEverySupply()
    {
        QSettings().clear();
        PromptScript user;
        QList<SimulatedSupply*> supplies;
        for (int outputs : {2, 3, 1}) {
            const SupplyConfig config = SupplyConfig::numbered(++supplyNumber, 2, outputs, 0);
            SimulatedSupply* supply = rig.addSupply(config);
            QVERIFY2(supply, qPrintable(rig.errorText()));
            supplies << supply;
        }
        const int requests = rig.discoverRequests();
        auto manager = std::make_unique<DeviceManager>();
        manager->init();
        QVERIFY(rig.awaitDiscovery(requests));
        QCOMPARE(manager->listDevicesIDs().size(), supplies.size());

        manager->connectToController(DeviceManager::AllSuppliesUid);
        choose(*manager, AllOutputs);
        for (SimulatedSupply* supply : qAsConst(supplies))
            QVERIFY(rig.simulator().flush(supply->index()));

        for (int seed : {1, 2}) {
            rig.simulator().clearDatagrams();
            const QByteArray frame = tickFrame(512, seed);
            QVERIFY(manager->sendBuffer(0, reinterpret_cast<const unsigned char*>(frame.constData()), frame.size()));
            QStringList reached;
            for (SimulatedSupply* supply : qAsConst(supplies)) {
                QVERIFY(rig.simulator().flush(supply->index()));
                for (const PortOutFrame& out : rig.simulator().portOutFrames()) {
                    if (out.receiver == supply->index() && out.channels == frame)
                        reached << QStringLiteral("%1:%2").arg(supply->index()).arg(out.port);
                }
            }
            QStringList expected;
            for (SimulatedSupply* supply : qAsConst(supplies)) {
                for (const auto& port : supply->config().ports)
                    expected << QStringLiteral("%1:%2").arg(supply->index()).arg(port.number);
            }
            QCOMPARE(reached, expected);
            QCOMPARE(rig.simulator().portOutFrames().size(), expected.size());
        }
        QCOMPARE(user.unanswered(), 0);
    }
};

VERDALO_TEST_MAIN(DeviceManagerEndToEndTest)
#include "tst_devicemanagerendtoend.moc"
