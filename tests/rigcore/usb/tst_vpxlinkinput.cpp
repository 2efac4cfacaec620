// What the compact controller's link does with whatever comes back: answers
// cut at every length, answers delivered byte by byte, endless responses and
// thousands of random answers, on a scripted port so that every wait is
// recorded instead of spent. No wait may exceed the link's 600 ms, no answer
// may be read past its end (the sanitizers watch), an exchange never
// sends its request more than three times, and an answer that names another
// request is never taken for this one's.

#include "keepawakerecorder.h"
#include "messagecapture.h"
#include "scriptedserialport.h"
#include "testenvironment.h"
#include "usb/vpxdevice.h"
#include "usb/vpxpacket.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace ZRRigcore;
using namespace Verdalo::Testing;

namespace {

const QByteArray Answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 20\r\n\r\n"
                          "{\"status\":\"playing\"}";

QByteArray ack()
{
    return VpxPacket::build(QByteArray(4, '\0'), 0, 0);
}

// The acknowledgement and the answer in packets of kinds 1, 2, 3.
QByteArray splitAnswer()
{
    const int third = Answer.size() / 3;
    return ack() + VpxPacket::build(Answer.left(third), 1, 0) + VpxPacket::build(Answer.mid(third, third), 2, 0)
        + VpxPacket::build(Answer.mid(2 * third), 3, 0);
}

// A connected device on a scripted port.
struct ScriptedLink {
    ScriptedSerialPortMaker maker;
    KeepAwakeRecorder awake;
    VpxDevice device;
    ScriptedSerialPort* port = nullptr;

    ScriptedLink()
    {
        device.setSerialPort(QStringLiteral("/dev/ttyACM9"));
        port = maker.lastPort();
        device.USBConnect();
    }

    void checkWaits() const
    {
        for (int ms : port->waits())
            QVERIFY2(ms > 0 && ms <= VpxDevice::WaitMs, qPrintable(QString::number(ms)));
    }
};

QList<QByteArray> bytewise(const QByteArray& bytes)
{
    QList<QByteArray> chunks;
    for (char byte : bytes)
        chunks.append(QByteArray(1, byte));
    return chunks;
}

QByteArray randomBytes(QRandomGenerator& random, int size)
{
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// A packet whose fields are drawn from what a confused player could send:
// any kind, lengths below 8, within a packet and far beyond it, right and
// wrong checksums, bodies shorter or longer than announced.
QByteArray randomPacket(QRandomGenerator& random)
{
    static const quint16 lengths[] = {0, 1, 7, 8, 9, 12, 100, 1031, 1032, 1033, 4096, 65535};
    const int bodySize = random.bounded(2) ? 4 : random.bounded(1100);
    QByteArray packet = random.bounded(4) == 0 ? ack()
                                                : VpxPacket::build(randomBytes(random, bodySize),
                                                                   quint16(random.bounded(5)), 80);
    if (random.bounded(3) == 0) {
        const quint16 length = random.bounded(2) ? lengths[random.bounded(int(sizeof lengths / sizeof lengths[0]))]
                                                 : quint16(random.bounded(65536));
        packet[4] = char(length & 0xFF);
        packet[5] = char(length >> 8);
    }
    if (random.bounded(4) == 0)
        packet[6] = char(random.bounded(256));
    if (random.bounded(4) == 0)
        packet.truncate(random.bounded(packet.size() + 1));
    return packet;
}

QList<QByteArray> randomAnswer(QRandomGenerator& random)
{
    QList<QByteArray> chunks;
    const int parts = random.bounded(5);
    for (int i = 0; i < parts; ++i) {
        QByteArray part = random.bounded(3) == 0 ? randomBytes(random, random.bounded(40)) : randomPacket(random);
        // Delivered whole or in pieces.
        while (!part.isEmpty()) {
            const int piece = random.bounded(2) ? part.size() : 1 + random.bounded(part.size());
            chunks.append(part.left(piece));
            part.remove(0, piece);
        }
    }
    return chunks;
}

} // namespace

class TestVpxLinkInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeAnswers_data();
    void wholeAnswers();
    void cutAnswers_data();
    void cutAnswers();
    void kindZeroEndsAtOnce();
    void diagnosticsInOrder_data();
    void diagnosticsInOrder();
    void endlessResponse_data();
    void endlessResponse();
    void failedRead();
    void answersNamingARequest_data();
    void answersNamingARequest();
    void randomAnswers();
};

void TestVpxLinkInput::wholeAnswers_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");

    const QByteArray single = ack() + VpxPacket::build(Answer, 0, 0);
    QTest::newRow("one packet, one chunk") << QList<QByteArray>{single};
    QTest::newRow("one packet, byte by byte") << bytewise(single);
    QTest::newRow("kinds 1, 2, 3, one chunk") << QList<QByteArray>{splitAnswer()};
    QTest::newRow("kinds 1, 2, 3, byte by byte") << bytewise(splitAnswer());
    // An acknowledgement whose checksum is 0, sent as 0xFFFF.
    QByteArray crafted = QByteArray::fromHex("0000f3ff0c000000" "00000000");
    QCOMPARE(VpxPacket::checksum(crafted), quint16(0));
    crafted[6] = char(0xFF);
    crafted[7] = char(0xFF);
    QTest::newRow("ack checksum FFFF for 0") << QList<QByteArray>{crafted + VpxPacket::build(Answer, 0, 0)};
}

void TestVpxLinkInput::wholeAnswers()
{
    QFETCH(QList<QByteArray>, chunks);
    ScriptedLink link;
    link.port->addAnswer(chunks);

    QCOMPARE(link.device.exchange(QStringLiteral("GET /v1/status.json HTTP/1.1\r\n\r\n")), Answer);
    QCOMPARE(link.port->writes().size(), 1);
    QCOMPARE(link.port->events().last(), QStringLiteral("break"));
    QCOMPARE(link.port->unread(), 0);
    link.checkWaits();
}

void TestVpxLinkInput::cutAnswers_data()
{
    QTest::addColumn<QByteArray>("cut");

    // Every cut of the acknowledgement, of each header and of each body.
    const QByteArray whole = splitAnswer();
    for (int length = 0; length < whole.size(); ++length)
        QTest::addRow("cut to %d of %d", length, int(whole.size())) << whole.left(length);
}

void TestVpxLinkInput::cutAnswers()
{
    QFETCH(QByteArray, cut);
    ScriptedLink link;
    link.port->addAnswer({cut});
    MessageCapture messages;

    const QByteArray result = link.device.exchange(QStringLiteral("GET /v1/status.json HTTP/1.1\r\n\r\n"));

    // Whatever came whole is kept, in order; nothing beyond.
    QVERIFY(Answer.startsWith(result));
    QVERIFY(result.size() < Answer.size());
    QVERIFY(link.port->writes().size() <= VpxDevice::Attempts);
    QVERIFY(link.device.isConnected());
    QVERIFY(!messages.lines().isEmpty());
    link.checkWaits();
    // At most four waits of the link and one to complete each of four
    // reads per attempt.
    QVERIFY(link.port->waits().size() <= VpxDevice::Attempts * 8);
}

void TestVpxLinkInput::kindZeroEndsAtOnce()
{
    ScriptedLink link;
    const QByteArray extra = VpxPacket::build("more", 3, 0);
    link.port->addAnswer({ack() + VpxPacket::build(Answer, 0, 0) + extra});

    QCOMPARE(link.device.exchange(QStringLiteral("GET /v1/status.json HTTP/1.1\r\n\r\n")), Answer);
    // The packet after the last one was not waited for nor read.
    QCOMPARE(link.port->unread(), extra.size());
    QCOMPARE(link.port->waits().size(), 1);
}

void TestVpxLinkInput::diagnosticsInOrder_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("lines");

    const QString silent = QStringLiteral("timeout on msg write");
    const QString length = QStringLiteral("readBytes != bodyLength");
    const QByteArray response = VpxPacket::build(Answer, 0, 0);
    QByteArray badChecksum = ack();
    badChecksum[6] = char(badChecksum[6] ^ 0x10);
    QByteArray shortBody = VpxPacket::build(QByteArray(100, 'x'), 0, 0);
    shortBody.truncate(60);

    QTest::newRow("silence") << QByteArray() << QStringList{silent, silent, silent};
    QTest::newRow("ack alone: its body is waited for as eight bytes")
        << ack() << QStringList{"timeout waiting to read ack", silent, silent};
    // What an attempt left unread is dropped before the next one: the later
    // attempts hear nothing more.
    QTest::newRow("ack length 7") << QByteArray::fromHex("00005000" "0700" "0000") + QByteArray(16, '\0')
                                  << QStringList{length, silent, silent};
    QTest::newRow("ack body cut")
        << VpxPacket::build(QByteArray(92, '\0'), 0, 0).left(18) << QStringList{length, silent, silent};
    QTest::newRow("ack checksum") << badChecksum + response << QStringList{"mismatch", silent, silent};
    QTest::newRow("ack body 00 00 00 01")
        << VpxPacket::build(QByteArray::fromHex("00000001"), 0, 0) + QByteArray(8, '\0')
        << QStringList{"ackPacketBody != m_okArray, the body is 00 00 00 01", silent, silent};
    QTest::newRow("response header cut") << ack() + response.left(5) << QStringList{"timeout on header read"};
    QTest::newRow("response body below eight bytes")
        << ack() + VpxPacket::build("abc", 0, 0) << QStringList{"timeout on body read"};
    QTest::newRow("response body cut") << ack() + shortBody << QStringList{length};
}

void TestVpxLinkInput::diagnosticsInOrder()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, lines);
    ScriptedLink link;
    link.port->addAnswer({answer});
    MessageCapture messages;

    QVERIFY(link.device.exchange(QStringLiteral("GET /v1/status.json HTTP/1.1\r\n\r\n")).isEmpty());
    QCOMPARE(messages.lines(), lines);
    link.checkWaits();
}

void TestVpxLinkInput::endlessResponse_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("count");

    QTest::newRow("full packets of kind 1") << VpxPacket::build(QByteArray(1024, 'x'), 1, 0) << 80;
    QTest::newRow("empty packets of kind 2") << VpxPacket::build(QByteArray(), 2, 0) << 10000;
}

void TestVpxLinkInput::endlessResponse()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, count);
    ScriptedLink link;
    QList<QByteArray> chunks{ack()};
    for (int i = 0; i < count; ++i)
        chunks.append(packet);
    link.port->addAnswer(chunks);

    const QByteArray result = link.device.exchange(QStringLiteral("GET /v1/status.json HTTP/1.1\r\n\r\n"));
    QVERIFY(result.size() <= VpxDevice::MaxResponseSize);
    QVERIFY(result.size() >= VpxDevice::MaxResponseSize - 2 * VpxPacket::MaxTotalLength || packet.size() == 8);
    QCOMPARE(link.port->events().last(), QStringLiteral("break"));
    link.checkWaits();
}

void TestVpxLinkInput::failedRead()
{
    ScriptedLink link;
    link.port->addAnswer({});
    link.port->setFailed(true);
    MessageCapture messages;

    QVERIFY(link.device.exchange(QStringLiteral("GET /v1/status.json HTTP/1.1\r\n\r\n")).isEmpty());
    QCOMPARE(messages.lines().mid(0, 2),
             QStringList({"error trying to read bytes\n", "timeout on msg write"}));
    QCOMPARE(link.port->writes().size(), VpxDevice::Attempts);
    QVERIFY(link.device.isConnected());
}

void TestVpxLinkInput::answersNamingARequest_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("writes");

    const auto named = [](const QByteArray& path) {
        QByteArray text = Answer;
        text.insert(text.indexOf("\r\n") + 2, "Content-Location: " + path + "\r\n");
        return text;
    };
    const QByteArray own = named("/v1/status.json");
    const QByteArray frames = named("/v1/passthrough.bin");
    const QByteArray effect = named("/v1/random_color.json");
    const auto whole = [](const QByteArray& text) { return ack() + VpxPacket::build(text, 0, 0); };

    // Its own comes without the naming line, which holds a key's name.
    QTest::newRow("its own, named") << QList<QByteArray>{whole(own)} << Answer << 1;
    QTest::newRow("a frame's first, then its own") << QList<QByteArray>{whole(frames), whole(own)} << Answer << 1;
    QTest::newRow("two owed ones first, in one chunk")
        << QList<QByteArray>{whole(frames) + whole(effect) + whole(own)} << Answer << 1;
    // The request is sent again while its own answer does not come.
    QTest::newRow("another's alone") << QList<QByteArray>{whole(effect)} << QByteArray() << 3;
    // Its end unknown: what follows cannot be told from the rest of it.
    QTest::newRow("another's, not ended")
        << QList<QByteArray>{ack() + VpxPacket::build(frames, 1, 0)} << QByteArray() << 1;
}

void TestVpxLinkInput::answersNamingARequest()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, result);
    QFETCH(int, writes);
    ScriptedLink link;
    link.port->addAnswer(chunks);

    QCOMPARE(link.device.exchange(QStringLiteral("GET /v1/status.json HTTP/1.1\r\n\r\n")), result);
    QCOMPARE(link.port->writes().size(), writes);
    link.checkWaits();
}

void TestVpxLinkInput::randomAnswers()
{
    QRandomGenerator random(0x5eed2124);
    MessageCapture quiet;
    for (int round = 0; round < 10000; ++round) {
        ScriptedLink link;
        for (int attempt = 0; attempt < VpxDevice::Attempts; ++attempt)
            link.port->addAnswer(randomAnswer(random));
        if (round % 4 == 0) {
            const QByteArray frame = randomBytes(random, 512);
            link.device.sendPassthrough(0, reinterpret_cast<const uchar*>(frame.constData()), frame.size());
            QCOMPARE(link.port->writes().size(), 1);
        } else {
            const QByteArray result = link.device.exchange(QStringLiteral("GET /v1/status.json HTTP/1.1\r\n\r\n"));
            QVERIFY(result.size() <= VpxDevice::MaxResponseSize);
            QVERIFY(link.port->writes().size() <= VpxDevice::Attempts);
        }
        link.checkWaits();
        if (QTest::currentTestFailed()) {
            qWarning("round %d", round);
            return;
        }
        quiet.clear();
    }
}

VERDALO_TEST_MAIN(TestVpxLinkInput)
#include "tst_vpxlinkinput.moc"
