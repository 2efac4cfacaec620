// The compact controller's wire: packet layout and checksum, the request
// texts with the Host line from the settings, the scanner that picks
// values out of the player's compact JSON, and which request an answer that
// names its path belongs to.

#include "librarysettings.h"
#include "testenvironment.h"
#include "usb/vpxanswerowner.h"
#include "usb/vpxdevice.h"
#include "usb/vpxpacket.h"
#include "usb/vpxrequest.h"

#include <QtTest>

using namespace ZRRigcore;
using Verdalo::Testing::LibrarySettings;

namespace {

// The ones' complement sum of a whole packet as little-endian words, an odd
// last byte as the high byte, the checksum field included: 0xFFFF when the
// checksum is right.
quint16 onesComplementSum(const QByteArray& packet)
{
    // Computed here without VpxPacket, so that the tests do not check its checksum against itself.
    quint32 sum = 0;
    for (int i = 0; i < packet.size(); i += 2) {
        const quint32 low = quint8(packet[i]);
        // The three bytes "abc" add 0x6261 and then 0x6300: the missing partner of the last byte
        // counts as a zero low byte.
        sum += i + 1 < packet.size() ? (low | (quint32(quint8(packet[i + 1])) << 8)) : (low << 8);
        // The carry is added back at the low end. Two 16-bit values sum to at most 0x1FFFE, which
        // folds to 0xFFFF, so one fold per step is enough and the final cast loses nothing.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return quint16(sum);
}

// Writes the low byte first, so 0x1234 is stored as 34 12. The packet must already hold its eight
// header bytes.
void setChecksumField(QByteArray& packet, quint16 value)
{
    packet[6] = char(value & 0xFF);
    packet[7] = char(value >> 8);
}

} // namespace

class TestVpxPacket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row as well. Without it a host set by one row would still be there for
    // the unset row or for requestTexts, which both expect the placeholder.
    void cleanup() { LibrarySettings::remove(QStringLiteral("rigcore/vpx_host")); }

    void packetOfRequest_data();
    void packetOfRequest();
    void receivedChecksum_data();
    void receivedChecksum();
    void hostLineFromSetting_data();
    void hostLineFromSetting();
    void requestTexts();
    void passthroughText();
    void scanner_data();
    void scanner();
    void answerOwner_data();
    void answerOwner();
};

// The last two of the six expected bytes are the total length, low byte first, and it counts the
// eight header bytes: 100 characters give 108, which is 0x006C and is sent as 6c 00.
void TestVpxPacket::packetOfRequest_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("start");

    QTest::newRow("100 characters") << 100 << QByteArray::fromHex("00005000" "6c00");
    QTest::newRow("odd total length") << 101 << QByteArray::fromHex("00005000" "6d00");
    QTest::newRow("empty body") << 0 << QByteArray::fromHex("00005000" "0800");
    // 1024 + 8 is 1032, or 0x0408: the one row whose length needs its high byte, so swapped bytes
    // would show here.
    QTest::newRow("full body") << 1024 << QByteArray::fromHex("00005000" "0804");
}

void TestVpxPacket::packetOfRequest()
{
    QFETCH(int, length);
    QFETCH(QByteArray, start);

    QByteArray body;
    // Steps by 7 through the 95 printable characters. As 7 and 95 share no factor, 95 characters
    // pass before the pattern repeats, so a shifted or shortened body does not compare equal.
    for (int i = 0; i < length; ++i)
        body.append(char(' ' + (i * 7) % 95));
    const QByteArray packet = VpxPacket::build(body);

    QCOMPARE(packet.size(), length + 8);
    QCOMPARE(packet.left(6), start);
    QCOMPARE(packet.mid(8), body);
    // The checksum is the complement of the sum of all other words, so adding it in gives 0xFFFF.
    // For the empty body the words are 0x0050 and 0x0008, their sum is 0x0058 and the checksum is
    // 0xFFA7.
    QCOMPARE(onesComplementSum(packet), quint16(0xFFFF));
    // The casts to quint8 matter where char is signed: a byte such as 0xA7 would otherwise be
    // extended with ones and spoil the upper half.
    const quint16 field = quint16(quint8(packet[6]) | (quint8(packet[7]) << 8));
    // The packet already carries its checksum here and still gives the same value, so the
    // calculation leaves that field out.
    QCOMPARE(VpxDevice::packetChecksum(packet), field);
    QVERIFY(VpxPacket::checksumMatches(packet));
}

void TestVpxPacket::receivedChecksum_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("matches");

    // A header whose words sum to 0xFFFF has checksum 0; the player may send
    // that as 0xFFFF (the other zero of ones' complement).
    QByteArray zeroSum = QByteArray::fromHex("f7ff0000" "0800" "0000");
    // The words are 0xFFF7, 0x0000 and 0x0008; they add up to 0xFFFF, whose complement is 0.
    // Checked here because both rows below depend on it.
    QCOMPARE(VpxPacket::checksum(zeroSum), quint16(0));
    QTest::newRow("checksum 0 sent as 0") << zeroSum << true;
    setChecksumField(zeroSum, 0xFFFF);
    QTest::newRow("checksum 0 sent as FFFF") << zeroSum << true;

    QByteArray good = VpxPacket::build("HTTP/1.1 200 OK\r\n\r\n{}", 3, 0x1234);
    QTest::newRow("good") << good << true;
    QByteArray flipped = good;
    // Byte 12 is the fifth of the body, the slash in "HTTP/1.1". Flipping its lowest bit changes
    // the sum by one, which no other byte makes up for.
    flipped[12] = char(flipped[12] ^ 0x01);
    QTest::newRow("body bit flipped") << flipped << false;
    QByteArray wrongField = good;
    setChecksumField(wrongField, quint16(VpxPacket::checksum(good) + 1));
    QTest::newRow("checksum off by one") << wrongField << false;
    QByteArray odd = VpxPacket::build("abc");
    QTest::newRow("odd length") << odd << true;
    // The packet has 11 bytes and this is the last. Its word changes from 0x6300 to 0x6400; a
    // checksum that stopped at the last full pair would still accept the packet.
    odd[10] = 'd';
    QTest::newRow("odd last byte changed") << odd << false;
    // Three bytes do not reach the checksum field at bytes 6 and 7, so the packet has to be
    // refused before that field is read.
    QTest::newRow("shorter than a header") << QByteArray::fromHex("000050") << false;
}

void TestVpxPacket::receivedChecksum()
{
    QFETCH(QByteArray, packet);
    QFETCH(bool, matches);
    QCOMPARE(VpxPacket::checksumMatches(packet), matches);
}

void TestVpxPacket::hostLineFromSetting_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QString>("host");

    QTest::newRow("unset: placeholder") << QVariant() << QStringLiteral("vivraplayer.local");
    QTest::newRow("set") << QVariant(QStringLiteral("player-7.lan")) << QStringLiteral("player-7.lan");
    // In a request this value would end the Host line and begin a header line of its own. It is
    // dropped as a whole, not cut at the break.
    QTest::newRow("line break: placeholder")
        << QVariant(QStringLiteral("a\r\nX-Injected: 1")) << QStringLiteral("vivraplayer.local");
    QTest::newRow("blank: placeholder") << QVariant(QStringLiteral("two words")) << QStringLiteral("vivraplayer.local");
    QTest::newRow("empty: placeholder") << QVariant(QString()) << QStringLiteral("vivraplayer.local");
}

void TestVpxPacket::hostLineFromSetting()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, host);
    // An invalid QVariant means that the setting is not written at all. The empty string is a
    // valid QVariant, so that row does write one and checks a different case.
    if (setting.isValid())
        LibrarySettings::set(QStringLiteral("rigcore/vpx_host"), setting);

    // The text is built after the setting is written and already carries it, so a changed host
    // takes effect with the next request.
    const QString text = VpxRequest::text(VpxRequest::line(VpxRequest::Method::Get, VpxRequest::Status));
    QCOMPARE(text, QStringLiteral("GET /v1/status.json HTTP/1.1\r\nHost: %1\r\nUser-Agent: Chromix/3.0\r\n\r\n").arg(host));
}

void TestVpxPacket::requestTexts()
{
    const QString body = QStringLiteral("{\"hue\":120,\"saturation\":100,\"intensity\":50}");
    // A body adds the Content-Length line, which requests without one lack. The 43 is the length
    // of the JSON text above, without the blank line before it.
    QCOMPARE(VpxRequest::text(VpxRequest::line(VpxRequest::Method::Post, VpxRequest::FixedColor), body),
             QStringLiteral("POST /v1/fixed_color.json HTTP/1.1\r\nHost: vivraplayer.local\r\n"
                            "User-Agent: Chromix/3.0\r\nContent-Length: 43\r\n\r\n")
                 + body);

    const QStringList catalogue = VpxRequest::catalogue();
    // 23 request lines, without headers. The first and the last are checked by position, the ones
    // between only by presence.
    QCOMPARE(catalogue.size(), 4 + 6 * 3 + 1);
    QCOMPARE(catalogue.first(), QStringLiteral("GET /v1/status.json HTTP/1.1"));
    QVERIFY(catalogue.contains(QStringLiteral("GET /v1/descriptor.json HTTP/1.1")));
    QVERIFY(catalogue.contains(QStringLiteral("POST /v1/playback.json HTTP/1.1")));
    QVERIFY(catalogue.contains(QStringLiteral("DELETE /v1/custom_rainbow.json HTTP/1.1")));
    QCOMPARE(catalogue.last(), QStringLiteral("POST /v1/passthrough.bin HTTP/1.1"));
}

void TestVpxPacket::passthroughText()
{
    QByteArray channels(512, '\0');
    // The product wraps at 256, and as 13 is odd each byte value occurs exactly twice in 512
    // channels. Zeros and line breaks are thus among the data and must pass unchanged.
    for (int i = 0; i < channels.size(); ++i)
        channels[i] = char(i * 13);
    // The host is handed in by the caller here instead of being read from the settings. The
    // announced 513 bytes are the single byte given as second argument plus 512 channels.
    const QByteArray body =
        VpxRequest::passthrough("vivraplayer.local", 0x00, reinterpret_cast<const uchar*>(channels.constData()), channels.size());
    const QByteArray head = "POST /v1/passthrough.bin HTTP/1.1\r\nHost: vivraplayer.local\r\n"
                            "User-Agent: Chromix/3.0\r\nContent-Length: 513\r\n\r\n";
    QCOMPARE(body.left(head.size()), head);
    QCOMPARE(body.at(head.size()), '\0');
    QCOMPARE(body.mid(head.size() + 1), channels);
    // A whole universe stays within one packet.
    QVERIFY(body.size() <= VpxPacket::MaxBodySize);
}

void TestVpxPacket::scanner_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QString>("value");

    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n";
    const QByteArray fixedColor = head + R"({"hue":120,"saturation":100,"intensity":50})";
    const QByteArray fixedWhite = head + R"({"mode":"warm","temperature":3200,"intensity":80})";

    // The value runs from the colon to the next quote, which here opens "saturation". That yields
    // "120," and the last character is dropped.
    QTest::newRow("hue: comma dropped") << "hue" << fixedColor << "120";
    QTest::newRow("saturation") << "saturation" << fixedColor << "100";
    // Ended by a brace, the value has no comma behind it, so nothing is dropped.
    QTest::newRow("intensity: ended by the brace") << "intensity" << fixedColor << "50";
    // A value that itself starts with a quote is taken up to the closing one, so the comma behind
    // it is not reached.
    QTest::newRow("mode: between the quotes") << "mode" << fixedWhite << "warm";
    QTest::newRow("temperature") << "temperature" << fixedWhite << "3200";
    // When the key is not found, reading starts at the beginning of the response and runs to the
    // first brace. A caller therefore cannot take text that is not empty as proof that the key was
    // there.
    QTest::newRow("missing key: the status line")
        << "width" << fixedColor << QString::fromLatin1(head);
    QTest::newRow("empty response") << "hue" << QByteArray() << "";
    // Reading starts at the beginning again and stops at the quote before the key. The character
    // before that quote is dropped as a comma would be, here the final line feed.
    QTest::newRow("key without a colon counts as missing")
        << "hue" << QByteArray("HTTP/1.1 200 OK\r\n\r\n\"hue") << "HTTP/1.1 200 OK\r\n\r";
    QTest::newRow("string without a closing quote runs to the end")
        << "mode" << QByteArray("{\"mode\":\"warm") << "warm";
    QTest::newRow("no brace and no quote runs to the end") << "hue" << QByteArray("{\"hue\":12") << "12";
    // The key is sought without its quotes, so header names match too. The value keeps the blank
    // after the colon and the line ends up to the brace.
    QTest::newRow("key in the headers is matched as text")
        << "Content-Type" << fixedColor << " application/json\r\n\r\n";
    QTest::newRow("empty value") << "hue" << QByteArray("{\"hue\":}") << "";
    // Also read from the beginning, but there the very first character is the brace, so nothing is
    // left.
    QTest::newRow("key at the very end") << "hue" << QByteArray("{\"hue") << "";
}

void TestVpxPacket::scanner()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, response);
    QFETCH(QString, value);
    QCOMPARE(VpxDevice::scanJsonValue(key, response), value);
}

void TestVpxPacket::answerOwner_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("named");
    QTest::addColumn<bool>("belongs");
    QTest::addColumn<QByteArray>("unnamed");

    // Starts with the line end that closes whatever header line is put before it. Taking out the
    // naming line therefore gives exactly the plain answer.
    const QByteArray json = "\r\nContent-Type: application/json\r\nContent-Length: 20\r\n\r\n{\"status\":\"playing\"}";
    const QByteArray plain = "HTTP/1.1 200 OK" + json;
    // An answer that names no request counts as belonging to the one just sent.
    QTest::newRow("names nothing") << plain << QByteArray() << true << plain;
    QTest::newRow("names the request") << "HTTP/1.1 200 OK\r\nContent-Location: /v1/status.json" + json
                                       << QByteArray("/v1/status.json") << true << plain;
    // The header's name is matched in any case, blanks around the value are ignored, and scheme
    // and host are cut off, which leaves the bare path for the comparison.
    QTest::newRow("names it in another case, with a host")
        << "HTTP/1.1 200 OK\r\ncontent-LOCATION:  http://vivraplayer.local/v1/status.json " + json
        << QByteArray("/v1/status.json") << true << plain;
    // The answer is complete and its status could be read, yet it does not belong: the path alone
    // decides.
    QTest::newRow("names a frame") << "HTTP/1.1 200 OK\r\nContent-Location: /v1/passthrough.bin" + json
                                   << QByteArray("/v1/passthrough.bin") << false << plain;
    QTest::newRow("names another resource") << "HTTP/1.1 200 OK\r\nContent-Location: /v1/random_color.json" + json
                                            << QByteArray("/v1/random_color.json") << false << plain;
    // Only the head names: the body is the player's data.
    const QByteArray inBody = plain + "\r\nContent-Location: /v1/fixed_color.json";
    QTest::newRow("the text in the body") << inBody << QByteArray() << true << inBody;
    QTest::newRow("nothing came") << QByteArray() << QByteArray() << true << QByteArray();
}

void TestVpxPacket::answerOwner()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, named);
    QFETCH(bool, belongs);
    QFETCH(QByteArray, unnamed);
    const QByteArray request = VpxRequest::text(VpxRequest::line(VpxRequest::Method::Get, VpxRequest::Status)).toLatin1();

    // The path is the middle part of the request line "GET /v1/status.json HTTP/1.1", and it is
    // what the named path is compared with.
    QCOMPARE(VpxAnswerOwner::requestedPath(request), QByteArray("/v1/status.json"));
    QCOMPARE(VpxAnswerOwner::namedPath(answer), named);
    QCOMPARE(VpxAnswerOwner::belongsTo(answer, request), belongs);
    // Without its name the status is scanned from the answer's data.
    QCOMPARE(VpxAnswerOwner::unnamed(answer), unnamed);
    // The scanner also matches text in the headers, and "/v1/status.json" contains the key sought
    // here. With the naming line left in, the scan could stop there instead of at the JSON.
    if (!unnamed.isEmpty())
        QCOMPARE(VpxDevice::scanJsonValue(QStringLiteral("status"), unnamed), QStringLiteral("playing"));
}

VERDALO_TEST_MAIN(TestVpxPacket)
#include "tst_vpxpacket.moc"
