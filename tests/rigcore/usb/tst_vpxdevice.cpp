// The compact controller's link against the simulated player on a
// pseudo-terminal: connecting, one exchange with its repeats and failures,
// what a chatty or oversized player leaves behind, a slow player and one
// that never ends its answer, the pass-through frame, and the computer kept
// awake while players are connected.

#include "keepawakerecorder.h"
#include "librarysettings.h"
#include "messagecapture.h"
#include "qtserialport.h"
#include "recordingserialport.h"
#include "testenvironment.h"
#include "usb/vpxdevice.h"
#include "usb/vpxrequest.h"
#include "vpxlink.h"
#include "vpxplayersimulator.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace ZRRigcore;
using namespace Verdalo::Testing;

using Fault = VpxPlayerSimulator::Fault;
using Pacing = VpxPlayerSimulator::Pacing;
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Pacing)

namespace {

QString statusRequest()
{
    return VpxRequest::text(VpxRequest::line(VpxRequest::Method::Get, VpxRequest::Status));
}

QByteArray statusAnswer()
{
    const QByteArray json = VpxPlayerState::defaultResource(QStringLiteral("status"));
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(json.size())
        + "\r\n\r\n" + json;
}

using Link = VpxLink;

} // namespace

class TestVpxDevice : public QObject
{
    Q_OBJECT

    // No test asks the system to keep the computer awake; those that look
    // at the requests put a recorder of their own inside this one.
    KeepAwakeRecorder quietAwake;

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<quint32>("quint32"); }

    void connectAndDisconnect();
    void connectFailures();
    void exchangeOverTerminal();
    void responseInPackets_data();
    void responseInPackets();
    void faultsUseUpAttempts_data();
    void faultsUseUpAttempts();
    void threeRefusalsGiveUp_data();
    void threeRefusalsGiveUp();
    void faultsEndTheResponse_data();
    void faultsEndTheResponse();
    void leftoversAreNotTakenForTheAnswer_data();
    void leftoversAreNotTakenForTheAnswer();
    void oversizedAnswersKeepMemoryFlat();
    void pacedAnswers_data();
    void pacedAnswers();
    void playerGoneDropsTheLink();
    void passthroughFrame();
    void passthroughRefused_data();
    void passthroughRefused();
    void awakeWhileAnyPlayerConnected();
};

void TestVpxDevice::connectAndDisconnect()
{
    RecordingSerialPortMaker ports;
    KeepAwakeRecorder awake;
    Link link;
    MessageCapture messages;

    QCOMPARE(link.device.USBConnect(), 1);
    QVERIFY(link.device.isConnected());
    QCOMPARE(messages.lines().mid(0, 3),
             QStringList({"\r\n", "--", "ZRRigcore::VpxDevice::USBConnect"}));
    // A second connect keeps the open port: no reopen that could fail.
    QCOMPARE(link.device.USBConnect(), 1);
    QCOMPARE(ports.events(), QStringList({"open"}));
    QVERIFY(!link.device.exchange(statusRequest()).isEmpty());

    messages.clear();
    QCOMPARE(link.device.USBDisconnect(), 1);
    QCOMPARE(messages.lines(), QStringList({"\r\n", "--", "ZRRigcore::VpxDevice::USBDisconnect"}));
    QVERIFY(!link.device.isConnected());
    QCOMPARE(awake.requests(), QList<bool>({true, false}));

    // The port reopens after a disconnect.
    QCOMPARE(link.device.USBConnect(), 1);
    QCOMPARE(link.device.exchange(statusRequest()), statusAnswer());
    QCOMPARE(link.device.USBDisconnect(), 1);
}

void TestVpxDevice::connectFailures()
{
    KeepAwakeRecorder awake;

    VpxDevice withoutPort;
    QSignalSpy faults(&withoutPort, &Device::deviceFault);
    QCOMPARE(withoutPort.USBConnect(), 0);
    QCOMPARE(withoutPort.USBDisconnect(), 0);
    QVERIFY(faults.isEmpty());

    VpxDevice missing;
    QSignalSpy missingFaults(&missing, &Device::deviceFault);
    missing.setSerialPort(QStringLiteral("/dev/pts/no-such-terminal"));
    QCOMPARE(missing.USBConnect(), 0);
    QVERIFY(!missing.isConnected());
    QCOMPARE(missingFaults.size(), 1);
    QCOMPARE(missingFaults.first().at(1).value<quint32>(), VpxDevice::CommunicationFault);
    QVERIFY(missing.exchange(statusRequest()).isEmpty());
    QVERIFY(awake.requests().isEmpty());
}

void TestVpxDevice::exchangeOverTerminal()
{
    LibrarySettings::set(QStringLiteral("rigcore/vpx_host"), QStringLiteral("stage-left.player"));
    RecordingSerialPortMaker ports;
    Link link;
    QVERIFY(link.connect());
    ports.clear();

    QCOMPARE(link.device.exchange(statusRequest()), statusAnswer());
    const QString body = QStringLiteral("{\"hue\":10,\"saturation\":0,\"intensity\":30}");
    const QString post = VpxRequest::text(VpxRequest::line(VpxRequest::Method::Post, VpxRequest::FixedColor), body);
    QVERIFY(link.device.exchange(post).endsWith(body.toLatin1()));

    QCOMPARE(link.player.receivedRequests(),
             QList<QByteArray>({"GET /v1/status.json HTTP/1.1\r\nHost: stage-left.player\r\nUser-Agent: "
                                "Chromix/3.0\r\n\r\n",
                                post.toLatin1()}));
    QCOMPARE(link.player.resource(QStringLiteral("fixed_color")), body.toLatin1());
    QCOMPARE(link.player.checksumErrors(), 0);
    // Each exchange ends with a break.
    QCOMPARE(ports.events(), QStringList({"write", "break", "write", "break"}));

    // A request longer than one packet is not sent.
    QVERIFY(link.device.exchange(QString(1025, QLatin1Char('x'))).isEmpty());
    QCOMPARE(link.player.receivedPackets().size(), 2);
    LibrarySettings::remove(QStringLiteral("rigcore/vpx_host"));
}

void TestVpxDevice::responseInPackets_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("resource");

    for (const QString& resource : {QStringLiteral("status"), QStringLiteral("custom_rainbow")}) {
        QTest::addRow("one packet of kind 0: %s", qPrintable(resource)) << false << resource;
        QTest::addRow("kinds 1, 2, 3: %s", qPrintable(resource)) << true << resource;
    }
}

void TestVpxDevice::responseInPackets()
{
    QFETCH(bool, split);
    QFETCH(QString, resource);
    Link link;
    link.player.setSplitResponses(split);
    QVERIFY(link.connect());
    MessageCapture messages;

    const QByteArray answer = link.device.exchange(
        VpxRequest::text(VpxRequest::line(VpxRequest::Method::Get, resource.toLatin1().constData())));
    const QByteArray json = VpxPlayerState::defaultResource(resource);
    QVERIFY(answer.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(answer.endsWith("\r\n\r\n" + json));
    // The last packet ends the response: no wait for another.
    QVERIFY(!messages.contains(QStringLiteral("timeout on header read")));
}

void TestVpxDevice::faultsUseUpAttempts_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("attempts");

    // The error answer after a refusal is dropped before the packet goes out
    // again: the second attempt reads its own acknowledgement.
    QTest::newRow("ack body 00 00 00 01")
        << Fault{Fault::BadAckBody, 0} << QStringLiteral("ackPacketBody != m_okArray, the body is 00 00 00 01") << 2;
    QTest::newRow("ack checksum") << Fault{Fault::BadAckChecksum, 0} << QStringLiteral("mismatch") << 2;
    QTest::newRow("silence") << Fault{Fault::Silence, 0} << QStringLiteral("timeout on msg write") << 2;
}

void TestVpxDevice::faultsUseUpAttempts()
{
    QFETCH(Fault, fault);
    QFETCH(QString, line);
    QFETCH(int, attempts);
    RecordingSerialPortMaker ports;
    Link link;
    QVERIFY(link.connect());
    link.player.injectFaults({fault});
    MessageCapture messages;

    QCOMPARE(link.device.exchange(statusRequest()), statusAnswer());
    QCOMPARE(messages.lines().value(0), line);
    // The same packet went out again. The last attempt may read an earlier
    // answer before the player has taken its packet.
    QTRY_COMPARE(link.player.receivedPackets().size(), attempts);
    const QList<QByteArray> packets = link.player.receivedPackets();
    QCOMPARE(packets.count(packets.first()), attempts);
    QStringList expected{"open"};
    for (int i = 0; i < attempts; ++i)
        expected << "write";
    QCOMPARE(ports.events(), expected << "break");
}

void TestVpxDevice::threeRefusalsGiveUp_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("bad acknowledgements")
        << Fault{Fault::BadAckBody, 0} << QStringLiteral("ackPacketBody != m_okArray, the body is ");
    QTest::newRow("silent player") << Fault{Fault::Silence, 0} << QStringLiteral("timeout on msg write");
}

void TestVpxDevice::threeRefusalsGiveUp()
{
    QFETCH(Fault, fault);
    QFETCH(QString, prefix);
    RecordingSerialPortMaker ports;
    Link link;
    QVERIFY(link.connect());
    link.player.injectFaults({fault, fault, fault, fault});
    QSignalSpy faults(&link.device, &Device::deviceFault);
    MessageCapture messages;

    QVERIFY(link.device.exchange(statusRequest()).isEmpty());
    QTRY_COMPARE(link.player.receivedPackets().size(), 3);
    QCOMPARE(messages.linesStartingWith(prefix).size(), 3);
    QVERIFY(link.device.isConnected());
    QVERIFY(faults.isEmpty());
    // No break without an accepted acknowledgement.
    QCOMPARE(ports.events(), QStringList({"open", "write", "write", "write"}));
}

void TestVpxDevice::faultsEndTheResponse_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("answered");

    // A fault before the acknowledgement is read takes one attempt; what the
    // player left of it is dropped, and the next attempt is answered.
    const QString length = QStringLiteral("readBytes != bodyLength");
    QTest::newRow("ack header cut to 5") << Fault{Fault::CutAckHeader, 5} << QStringList{"timeout on msg write"} << 2
                                         << true;
    QTest::newRow("ack length 4") << Fault{Fault::AckLength, 4} << QStringList{length} << 2 << true;
    QTest::newRow("ack length 60000") << Fault{Fault::AckLength, 60000} << QStringList{length} << 2 << true;
    // The acknowledgement's body is waited for as eight bytes, whatever its
    // length: it needs four bytes of what follows.
    QTest::newRow("response header cut to 3")
        << Fault{Fault::CutResponseHeader, 3} << QStringList{"timeout waiting to read ack"} << 2 << true;
    // A fault in the response ends the exchange without an answer.
    QTest::newRow("response header cut to 5")
        << Fault{Fault::CutResponseHeader, 5} << QStringList{"timeout on header read"} << 1 << false;
    QTest::newRow("response length 7") << Fault{Fault::ResponseLength, 7} << QStringList{length} << 1 << false;
    QTest::newRow("response length 1033") << Fault{Fault::ResponseLength, 1033} << QStringList{length} << 1 << false;
}

void TestVpxDevice::faultsEndTheResponse()
{
    QFETCH(Fault, fault);
    QFETCH(QStringList, lines);
    QFETCH(int, requests);
    QFETCH(bool, answered);
    Link link;
    QVERIFY(link.connect());
    link.player.injectFaults({fault});
    MessageCapture messages;

    QCOMPARE(link.device.exchange(statusRequest()), answered ? statusAnswer() : QByteArray());
    QTRY_COMPARE(link.player.receivedPackets().size(), requests);
    QCOMPARE(messages.lines().first(), lines.first());
    QVERIFY(link.device.isConnected());
}

void TestVpxDevice::leftoversAreNotTakenForTheAnswer_data()
{
    QTest::addColumn<QList<Fault>>("faults");
    QTest::addColumn<bool>("firstAnswered");
    QTest::addColumn<int>("firstSent");

    QTest::newRow("answer sent twice") << QList<Fault>{{Fault::Repeat, 0}} << true << 1;
    const Fault refusal{Fault::BadAckBody, 0};
    QTest::newRow("exchange refused three times") << QList<Fault>{refusal, refusal, refusal} << false << 3;
    QTest::newRow("response cut short") << QList<Fault>{{Fault::CutResponseHeader, 5}} << false << 1;
}

void TestVpxDevice::leftoversAreNotTakenForTheAnswer()
{
    QFETCH(QList<Fault>, faults);
    QFETCH(bool, firstAnswered);
    QFETCH(int, firstSent);
    Link link;
    QVERIFY(link.connect());
    link.player.injectFaults(faults);
    const QString body = QStringLiteral("{\"hue\":200,\"saturation\":50,\"intensity\":70}");
    const QString post = VpxRequest::text(VpxRequest::line(VpxRequest::Method::Post, VpxRequest::FixedColor), body);

    const QByteArray first = link.device.exchange(post);
    QCOMPARE(first.endsWith(body.toLatin1()), firstAnswered);
    // What the player left of the first exchange is neither the status
    // request's acknowledgement nor its answer.
    QCOMPARE(link.device.exchange(statusRequest()), statusAnswer());
    QTRY_COMPARE(link.player.receivedRequests().size(), firstSent + 1);
    const QList<QByteArray> requests = link.player.receivedRequests();
    QCOMPARE(requests.count(post.toLatin1()), firstSent);
    QCOMPARE(requests.last(), statusRequest().toLatin1());
}

void TestVpxDevice::oversizedAnswersKeepMemoryFlat()
{
    // A player that answers every request with 60 KB bodies while the
    // program's event loop runs between exchanges, as it does between the
    // status polls: the port takes in no more than its bound ahead of the
    // device, however much the player sends.
    RecordingSerialPortMaker ports;
    Link link;
    QVERIFY(link.connect());
    const int exchanges = 120;
    QList<Fault> oversized;
    for (int i = 0; i < exchanges * VpxDevice::Attempts; ++i)
        oversized.append(Fault{Fault::OversizedBody, 60000});
    link.player.injectFaults(oversized);
    for (int i = 0; i < exchanges; ++i) {
        QVERIFY(link.device.exchange(statusRequest()).isEmpty());
        QTest::qWait(10);
    }
    QVERIFY2(ports.largestBacklog() <= Verdalo::QtSerialPort::ReadBufferBytes,
             qPrintable(QString::number(ports.largestBacklog())));
    QVERIFY(ports.largestBacklog() > 0);
    QVERIFY(link.device.isConnected());
}

void TestVpxDevice::pacedAnswers_data()
{
    QTest::addColumn<Pacing>("pacing");
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("answered");

    // Each packet within one wait of the link: slow, but every wait is met.
    Pacing slow;
    slow.ackDelayMs = 450;
    slow.packetGapMs = 450;
    QTest::newRow("slow player, three packets 450 ms apart") << slow << true << true;
    slow.ackDelayMs = 550;
    slow.packetGapMs = 550;
    QTest::newRow("slow player, one packet 550 ms after its acknowledgement") << slow << false << true;
    // Acknowledged, then an empty packet that does not end the answer every
    // 0.55 s: each wait is met, the answer never ends.
    Pacing drip;
    drip.dripMs = 550;
    QTest::newRow("empty packets every 550 ms") << drip << false << false;
    drip.dripMs = 100;
    QTest::newRow("empty packets every 100 ms") << drip << false << false;
}

void TestVpxDevice::pacedAnswers()
{
    QFETCH(Pacing, pacing);
    QFETCH(bool, split);
    QFETCH(bool, answered);
    Link link;
    QVERIFY(link.connect());
    link.player.setSplitResponses(split);
    link.player.setPacing(pacing);
    MessageCapture messages;

    QCOMPARE(link.device.exchange(statusRequest()), answered ? statusAnswer() : QByteArray());
    const QString cutOff = QStringLiteral("exchange not ended within %1 ms, given up").arg(VpxDevice::ExchangeDeadlineMs);
    if (answered) {
        QVERIFY2(messages.lines().isEmpty(), qPrintable(messages.lines().join('\n')));
    } else {
        QCOMPARE(messages.lines(), QStringList{cutOff});
        // Ended by the exchange's deadline, not by the bound on an answer's
        // size (thousands of packets later).
        const int bound = VpxDevice::ExchangeDeadlineMs / pacing.dripMs + 2;
        QVERIFY2(link.player.dripPackets() <= bound, qPrintable(QString::number(link.player.dripPackets())));
    }
    QCOMPARE(link.player.receivedPackets().size(), 1);
    QVERIFY(link.device.isConnected());

    // The player back to prompt answers: the next exchange is in step, and
    // what the dripping player sent was not taken for its answer.
    link.player.setPacing(Pacing());
    link.player.setSplitResponses(false);
    QCOMPARE(link.device.exchange(statusRequest()), statusAnswer());
}

void TestVpxDevice::playerGoneDropsTheLink()
{
    KeepAwakeRecorder awake;
    Link link;
    QVERIFY(link.connect());
    link.device.propertyCache().store(QStringLiteral("vpx_status"), QStringLiteral("playing"));
    QSignalSpy faults(&link.device, &Device::deviceFault);

    link.player.stop();
    QVERIFY(link.device.exchange(statusRequest()).isEmpty());

    QVERIFY(link.device.propertyCache().isEmpty());
    QVERIFY(!link.device.isConnected());
    QCOMPARE(faults.size(), 1);
    QCOMPARE(faults.first().at(1).value<quint32>(), VpxDevice::CommunicationFault);
    QCOMPARE(awake.requests(), QList<bool>({true, false}));
    // Not connected any more: nothing is attempted.
    QVERIFY(link.device.exchange(statusRequest()).isEmpty());
    QCOMPARE(faults.size(), 1);
}

void TestVpxDevice::passthroughFrame()
{
    Link link;
    QVERIFY(link.connect());
    QByteArray channels(512, '\0');
    for (int i = 0; i < channels.size(); ++i)
        channels[i] = char((i * 37 + 11) & 0xFF);

    QVERIFY(link.device.sendPassthrough(0xCC, reinterpret_cast<const uchar*>(channels.constData()), channels.size()));
    QVERIFY(link.device.sendPassthrough(0x00, reinterpret_cast<const uchar*>(channels.constData()), 3));

    QCOMPARE(link.player.receivedPackets().size(), 2);
    QVERIFY(link.player.receivedRequests().first().startsWith(
        "POST /v1/passthrough.bin HTTP/1.1\r\nHost: vivraplayer.local\r\nUser-Agent: Chromix/3.0\r\n"
        "Content-Length: 513\r\n\r\n"));
    QCOMPARE(link.player.passedFrames(), QList<QByteArray>({char(0xCC) + channels, QByteArray(1, '\0') + channels.left(3)}));
    // The frame left in one packet; the answers were read to their end, so
    // an exchange after it is in step.
    QVERIFY(link.player.receivedPackets().first().size() <= 1032);
    QCOMPARE(link.device.exchange(statusRequest()), statusAnswer());
}

void TestVpxDevice::passthroughRefused_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("withPort");

    QTest::newRow("513 channels") << 513 << true;
    QTest::newRow("negative size") << -1 << true;
    QTest::newRow("no port object") << 10 << false;
}

void TestVpxDevice::passthroughRefused()
{
    QFETCH(int, size);
    QFETCH(bool, withPort);
    RecordingSerialPortMaker ports;
    Link link;
    VpxDevice portless;
    QVERIFY(link.connect());
    ports.clear();
    const QByteArray channels(600, '\x7f');

    VpxDevice& device = withPort ? link.device : portless;
    QVERIFY(!device.sendPassthrough(0, reinterpret_cast<const uchar*>(channels.constData()), size));
    QVERIFY(ports.events().isEmpty());
    QVERIFY(link.player.receivedPackets().isEmpty());
}

void TestVpxDevice::awakeWhileAnyPlayerConnected()
{
    KeepAwakeRecorder awake;
    Link a;
    Link b;

    QVERIFY(a.connect());
    QVERIFY(b.connect());
    QCOMPARE(awake.requests(), QList<bool>({true}));
    QCOMPARE(a.device.USBDisconnect(), 1);
    QVERIFY(awake.held());
    QCOMPARE(awake.requests(), QList<bool>({true}));
    QCOMPARE(b.device.USBDisconnect(), 1);
    QCOMPARE(awake.requests(), QList<bool>({true, false}));

    // Disconnecting again, or a device without a port, changes nothing.
    QCOMPARE(b.device.USBDisconnect(), 1);
    VpxDevice portless;
    QCOMPARE(portless.USBDisconnect(), 0);
    QCOMPARE(awake.requests(), QList<bool>({true, false}));
}

VERDALO_TEST_MAIN(TestVpxDevice)
#include "tst_vpxdevice.moc"
