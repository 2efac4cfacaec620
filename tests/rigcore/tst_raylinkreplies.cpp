// How the Raylink endpoint reads what arrives: every reply layout and the
// signal it gives, the types it ignores, and replies that are short, cut or
// garbage. Datagrams go straight to the production decoder in blocks of
// exactly their size, so a read past the end is caught by AddressSanitizer.

#include "messagecapture.h"
#include "raylink/raylink.h"
#include "raylinksignallog.h"
#include "raylinktestaccess.h"
#include "testenvironment.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

using Verdalo::Testing::MessageCapture;
using Verdalo::Testing::RaylinkSignalLog;
using ZRRigcore::Raylink;
using ZRRigcore::RaylinkTestAccess;

namespace {

// Its four bytes, 0a 01 09 09, are the default address word of header(). Change one and the other
// must follow, or replies that have to name their sender are dropped.
const QHostAddress Sender(QStringLiteral("10.1.9.9"));

// QByteArray::fromHex() skips characters that are not hex digits, so the spaces in the literals
// are free to mark the fields.
QByteArray bytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Header of a reply: magic, version, type, address word (by default the
// sender's address, as a device's own replies carry it).
QByteArray header(quint16 type, const char* addressWord = "0a 01 09 09")
{
    // The header is 12 bytes long: six fixed ones here, the type at offsets 6 and 7, the address
    // word at 8. Payload offsets in the rows below therefore start at 12.
    QByteArray h = bytes("04 01 dc 4a 02 00");
    // The type goes low byte first, so 0x0208 becomes 08 02.
    h.append(char(type & 0xFF));
    h.append(char(type >> 8));
    return h + bytes(addressWord);
}

// A discovery reply's fixed part: address 10.1.2.3 at offset 12 (the
// address word is left 0 to show it is not used), MAC, version 2, serial
// 0x80000001, universe 5.
QByteArray discoverFixed(quint16 type = 0x0002)
{
    // 12 header bytes plus 4 + 6 + 2 + 4 + 4 make 32, the shortest discovery reply that gives a
    // signal. The numbers are stored low byte first: 01 00 00 80 is serial 0x80000001. The version
    // and id texts are appended by the caller.
    return header(type, "00 00 00 00") + bytes("0a 01 02 03  00 1a 2b 3c 4d 5e  02 00  01 00 00 80  05 00 00 00");
}

// Must match the line RaylinkSignalLog writes for this signal character by character. The one
// arg() call with three values fills the places in a single pass, so a percent sign inside a text
// is not taken for a placeholder.
QString discoverLine(const QString& version, const QString& id, const char* name = "Discover")
{
    return QStringLiteral("%1 mac=001a2b3c4d5e ip=10.1.2.3 sn=80000001 ver=2 uni=5 version=\"%2\" id=\"%3\"")
        .arg(QLatin1String(name), version, id);
}

// The length is that of the whole datagram with its header, and the type is passed as the four hex
// digits that the message shows.
QString shortLine(const char* type, int length)
{
    return QStringLiteral("Raylink: dropped short reply of type 0x%1 (%2 bytes) from %3")
        .arg(QLatin1String(type))
        .arg(length)
        .arg(Sender.toString());
}

// Two BlinkScan2 entries: serials 11111111 and 22222222 on port 1, one
// fixture of 50 nodes on port 2.
QByteArray blinkScan2Example()
{
    // Byte 12 is the number of entries. An entry is port, kind, a 16-bit length in bytes, then
    // 4-byte values, low byte first: 01 01 08 00 is port 1, kind 1 and 8 bytes, hence two serials.
    // In the second entry, 32 00 00 00 is 50 nodes. The whole reply has 36 bytes.
    return header(0x0208) + bytes("02 00 00 00") + bytes("01 01 08 00  11 11 11 11  22 22 22 22")
        + bytes("02 02 04 00  32 00 00 00");
}

struct Sample
{
    const char* name;
    QByteArray datagram;
    // Depends on the counts inside the sample, so it has to change with them.
    int required; // bytes below which the reply gives no signal
};

// One complete reply of each type the endpoint reads.
QList<Sample> validReplies()
{
    // Each limit is 12 header bytes plus what the layout needs. Two ports of 8 bytes after a
    // 4-byte count give 32; two array values after 8 fixed bytes give 28. Discovery stops at 32
    // because its texts may be cut, and BlinkScan2 at 16 because cut entries are left out while
    // the list itself is still reported.
    return {
        {"DiscoverResponse", discoverFixed() + QByteArray("v1#RVN") + bytes("00") + QByteArray("Stage") + bytes("00"), 32},
        {"DiscoverEOResponse", discoverFixed(0x000D) + QByteArray("eo") + bytes("00 00"), 32},
        {"DiscoverPortsResponse", header(0x000B) + bytes("02 00 00 00  01 01 00 00 00 00 00 00  02 03 00 00 00 00 00 00"), 32},
        {"DeviceVariableReply", header(0x0106) + bytes("58 02 00 00  78 56 34 12"), 20},
        {"GetArrayReply", header(0x010B) + bytes("58 02 00 00 00 00  02 00  01 00 00 00  02 00 00 00"), 28},
        {"BlinkScanResponse", header(0x0202) + bytes("0d 0c 0b 0a"), 16},
        {"BlinkEEReadResponse", header(0x0204) + bytes("0d 0c 0b 0a  41 00 2c"), 19},
        {"BEBlinkScanResponse", header(0x0205) + bytes("03 00  01 02 03 04 05 06"), 20},
        {"CAScanResponse", header(0x0206) + bytes("0a 14"), 14},
        {"BlinkScan2Response", blinkScan2Example(), 16},
    };
}

} // namespace

// The tests hand a datagram and a sender address directly to the endpoint's decoder, with no
// socket in between. RaylinkSignalLog turns the signals into text lines and MessageCapture
// collects the diagnostics, so a row can state exactly what a reply causes. The endpoint is new
// for each row; the cut and random tests send many datagrams through one endpoint and clear the
// log between them.
class RaylinkRepliesTest : public QObject
{
    Q_OBJECT

    Raylink* endpoint = nullptr;

private Q_SLOTS:
    void init()
    {
        endpoint = new Raylink;
        // The tests expect a diagnostic for each dropped datagram, even when one endpoint drops
        // many in a row as in truncatedReplies(), so no drop line may be held back.
        RaylinkTestAccess::writeEveryDropLine(*endpoint);
    }
    void cleanup()
    {
        delete endpoint;
        endpoint = nullptr;
    }

    // A row lists everything the datagram may cause. An empty signal list with an empty
    // diagnostics list means that the reply is ignored silently, which differs from being dropped
    // with a message.
    void replyGivesSignals_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QStringList>("signalLines");
        QTest::addColumn<QStringList>("diagnostics");

        // Discovery replies
        QTest::newRow("DiscoverResponse")
            << discoverFixed() + QByteArray("v1#RVN") + bytes("00") + QByteArray("Stage") + bytes("00")
            << QStringList{discoverLine("v1#RVN", "Stage")} << QStringList();
        QTest::newRow("DiscoverEOResponse has its own signal")
            << discoverFixed(0x000D) + QByteArray("v") + bytes("00") + QByteArray("n") + bytes("00")
            << QStringList{discoverLine("v", "n", "DiscoverEO")} << QStringList();
        // Exactly the 32 fixed bytes: missing texts are reported as empty and are no reason to
        // drop the reply.
        QTest::newRow("no texts") << discoverFixed() << QStringList{discoverLine("", "")} << QStringList();
        // No NUL follows the text, so the end of the datagram has to end it, and the id stays
        // empty.
        QTest::newRow("version text ends with the datagram")
            << discoverFixed() + QByteArray("abc") << QStringList{discoverLine("abc", "")} << QStringList();
        QTest::newRow("id text ends with the datagram")
            << discoverFixed() + QByteArray("v") + bytes("00") + QByteArray("Name")
            << QStringList{discoverLine("v", "Name")} << QStringList();
        QTest::newRow("bytes after the id text are not read")
            << discoverFixed() + QByteArray("v") + bytes("00") + QByteArray("Name") + bytes("00") + QByteArray("junk")
            << QStringList{discoverLine("v", "Name")} << QStringList();
        // The limit cuts only what is reported. The search for the NUL goes on through all 600
        // characters; if the id were read from character 511 on, it would begin with the leftover
        // letters.
        QTest::newRow("long version text keeps 511 characters, the id follows its NUL")
            << discoverFixed() + QByteArray(600, 'v') + bytes("00") + QByteArray("id") + bytes("00")
            << QStringList{discoverLine(QString(511, 'v'), "id")} << QStringList();
        // The first 00 is an empty version text, so the id starts right behind it. Here both
        // limits meet: 511 characters are kept, and no NUL ends the text before the datagram does.
        QTest::newRow("long id text without NUL keeps 511 characters")
            << discoverFixed() + bytes("00") + QByteArray(700, 'i')
            << QStringList{discoverLine("", QString(511, 'i'))} << QStringList();
        // One byte less than the fixed part, which cuts the universe field.
        QTest::newRow("DiscoverResponse short") << discoverFixed().left(31) << QStringList()
                                                << QStringList{shortLine("0002", 31)};

        // Outputs
        QTest::newRow("DiscoverPortsResponse")
            << header(0x000B) + bytes("02 00 00 00  01 01 aa bb cc dd ee ff  02 03 aa bb cc dd ee ff")
            << QStringList{"Ports ip=10.1.9.9 count=2 numbers=[1,2] types=[1,3]"} << QStringList();
        // A count of 0 is a complete reply and still gives its signal, with empty lists.
        QTest::newRow("DiscoverPortsResponse without ports")
            << header(0x000B) + bytes("00 00 00 00") << QStringList{"Ports ip=10.1.9.9 count=0 numbers=[] types=[]"}
            << QStringList();
        // Three entries would need 12 + 4 + 3 * 8 = 40 bytes and only 32 are there. The two
        // complete entries are not reported either, unlike in a BlinkScan2 reply.
        QTest::newRow("DiscoverPortsResponse with fewer entries than counted")
            << header(0x000B) + bytes("03 00 00 00  01 01 00 00 00 00 00 00  02 03 00 00 00 00 00 00")
            << QStringList() << QStringList{shortLine("000b", 32)};
        // One entry needs 24 bytes and the reply has 23, so even a missing last byte that the
        // signal does not show makes it short.
        QTest::newRow("DiscoverPortsResponse with the last entry cut")
            << header(0x000B) + bytes("01 00 00 00  01 01 00 00 00 00 00") << QStringList()
            << QStringList{shortLine("000b", 23)};

        // Device variables: the device is the sender, not the address word.
        QTest::newRow("DeviceVariableReply") << header(0x0106) + bytes("58 02 ff ff  78 56 34 12")
                                             << QStringList{"Variable ip=10.1.9.9 id=600 value=12345678"}
                                             << QStringList();
        QTest::newRow("DeviceVariableReply short") << header(0x0106) + bytes("58 02 00 00  78 56 34")
                                                   << QStringList() << QStringList{shortLine("0106", 19)};
        // 58 02 is 0x0258, which is 600. The count sits at offset 18 and the values start at 20,
        // so three of them end at byte 32. The value ffffffff comes through like any other.
        QTest::newRow("GetArrayReply")
            << header(0x010B) + bytes("58 02 00 00 00 00  03 00  01 00 00 00  02 00 00 00  ff ff ff ff")
            << QStringList{"Array ip=10.1.9.9 id=600 values=[1,2,ffffffff]"} << QStringList();
        // The count of three asks for 32 bytes and 28 are present; the two values that did arrive
        // are not passed on.
        QTest::newRow("GetArrayReply with fewer values than counted")
            << header(0x010B) + bytes("58 02 00 00 00 00  03 00  01 00 00 00  02 00 00 00") << QStringList()
            << QStringList{shortLine("010b", 28)};

        // Fixtures
        QTest::newRow("BlinkScanResponse") << header(0x0202) + bytes("0d 0c 0b 0a")
                                           << QStringList{"BlinkScan ip=10.1.9.9 sn=0a0b0c0d"} << QStringList();
        QTest::newRow("BlinkScanResponse short") << header(0x0202) + bytes("0d 0c 0b") << QStringList()
                                                 << QStringList{shortLine("0202", 15)};
        QTest::newRow("BlinkEEReadResponse: sender, serial, address, byte at 18")
            << header(0x0204, "0a 0a 0a 0a") + bytes("0d 0c 0b 0a  41 99 2c")
            << QStringList{"EERead ip=10.1.9.9 sn=0a0b0c0d addr=41 byte=2c"} << QStringList();
        QTest::newRow("BlinkEEReadResponse short") << header(0x0204) + bytes("0d 0c 0b 0a  41 99") << QStringList()
                                                   << QStringList{shortLine("0204", 18)};
        // The six bytes 01 to 06 come out as 060504030201. Byte 12 is the port, and the ff after
        // it is not part of it.
        QTest::newRow("BEBlinkScanResponse hands the serial on reversed")
            << header(0x0205) + bytes("03 ff  01 02 03 04 05 06")
            << QStringList{"BEBlinkScan ip=10.1.9.9 port=3 sn=060504030201"} << QStringList();
        QTest::newRow("BEBlinkScanResponse short") << header(0x0205) + bytes("03 ff  01 02 03 04 05")
                                                   << QStringList() << QStringList{shortLine("0205", 19)};
        QTest::newRow("CAScanResponse") << header(0x0206) + bytes("0a 14")
                                        << QStringList{"CAScan ip=10.1.9.9 counts=10,20"} << QStringList();
        QTest::newRow("CAScanResponse short") << header(0x0206) + bytes("0a") << QStringList()
                                              << QStringList{shortLine("0206", 13)};

        // BlinkScan2: each entry's own signal in order, then the whole list.
        QTest::newRow("BlinkScan2 serials, then sizes, then the list")
            << blinkScan2Example()
            << QStringList{"BlinkScan2SN ip=10.1.9.9 port=1 serials=[11111111,22222222]",
                           "BlinkScan2CA ip=10.1.9.9 port=2 sizes=[32]",
                           "BlinkScan2 ip=10.1.9.9 entries=2 more=0 [1/1/2:11111111,22222222,2/2/1:32]"}
            << QStringList();
        // An entry of kind 3 gets no signal of its own but stays in the full list. Byte 13 is the
        // "more" value, here 1.
        QTest::newRow("BlinkScan2 kind 3 is only counted")
            << header(0x0208) + bytes("02 01 00 00  01 03 04 00  aa aa aa aa  04 01 04 00  0d 0c 0b 0a")
            << QStringList{"BlinkScan2SN ip=10.1.9.9 port=4 serials=[a0b0c0d]",
                           "BlinkScan2 ip=10.1.9.9 entries=2 more=1 [1/3/1:aaaaaaaa,4/1/1:a0b0c0d]"}
            << QStringList();
        // Six bytes hold one whole value, 5, and two bytes left over. The decoder must still step
        // over all six; after only four it would read ff ff as the start of the next entry.
        QTest::newRow("BlinkScan2 list length not a multiple of four")
            << header(0x0208) + bytes("02 00 00 00  01 02 06 00  05 00 00 00 ff ff  02 02 04 00  07 00 00 00")
            << QStringList{"BlinkScan2CA ip=10.1.9.9 port=1 sizes=[5]", "BlinkScan2CA ip=10.1.9.9 port=2 sizes=[7]",
                           "BlinkScan2 ip=10.1.9.9 entries=2 more=0 [1/2/1:5,2/2/1:7]"}
            << QStringList();
        // A receiver is told about an empty list as well, so it can tell "nothing found" from no
        // reply.
        QTest::newRow("BlinkScan2 empty list") << header(0x0208) + bytes("00 00 00 00")
                                               << QStringList{"BlinkScan2 ip=10.1.9.9 entries=0 more=0 []"}
                                               << QStringList();
        // A length of 0 is valid: the entry's own signal is still given, with no serials in it.
        QTest::newRow("BlinkScan2 entry of no values")
            << header(0x0208) + bytes("01 00 00 00  03 01 00 00")
            << QStringList{"BlinkScan2SN ip=10.1.9.9 port=3 serials=[]",
                           "BlinkScan2 ip=10.1.9.9 entries=1 more=0 [3/1/0:]"}
            << QStringList();
        // The second entry announces 8 bytes and 4 are left. It is dropped whole, without its one
        // readable value, while the first entry keeps its signal and the list reports one entry.
        QTest::newRow("BlinkScan2 second entry runs past the end")
            << header(0x0208) + bytes("02 00 00 00  01 01 04 00  0d 0c 0b 0a  02 01 08 00  01 00 00 00")
            << QStringList{"BlinkScan2SN ip=10.1.9.9 port=1 serials=[a0b0c0d]",
                           "BlinkScan2 ip=10.1.9.9 entries=1 more=0 [1/1/1:a0b0c0d]"}
            << QStringList{"Raylink: dropped 1 of 2 BlinkScan2 entries running past the end of the reply (32 bytes)"};
        // One byte remains after the first entry, too little for the 4-byte entry head. The
        // message counts against the announced number: 3 announced, 1 read, 2 dropped.
        QTest::newRow("BlinkScan2 counts more entries than it holds")
            << header(0x0208) + bytes("03 00 00 00  01 01 04 00  0d 0c 0b 0a  02")
            << QStringList{"BlinkScan2SN ip=10.1.9.9 port=1 serials=[a0b0c0d]",
                           "BlinkScan2 ip=10.1.9.9 entries=1 more=0 [1/1/1:a0b0c0d]"}
            << QStringList{"Raylink: dropped 2 of 3 BlinkScan2 entries running past the end of the reply (25 bytes)"};
        QTest::newRow("BlinkScan2Response short") << header(0x0208) + bytes("01 00 00") << QStringList()
                                                  << QStringList{shortLine("0208", 15)};

        // Requests, and types this system does not know, are ignored.
        QTest::newRow("BlinkScan2 request") << header(0x0207) + bytes("00 00 00 00") << QStringList() << QStringList();
        // Requests use the same header as replies, so the type alone tells them apart. They cause
        // neither a signal nor a diagnostic.
        QTest::newRow("Discover request") << header(0x0001) + bytes("0a 87 88 89") << QStringList() << QStringList();
        QTest::newRow("DmxOut request") << header(0x0101) + bytes("00 00 00 00 ff ff ff ff 00 01") << QStringList()
                                        << QStringList();
        // Replies that name a device in the address word are taken only
        // from that device.
        const QString foreign = QStringLiteral("Raylink: dropped reply of type 0x%1 from 10.1.9.9 speaking for 10.1.2.3");
        // Apart from its address word this is the same complete reply with no ports that gives a
        // signal above, so the sender check alone stops it. The message names both the sender and
        // the address it claims.
        QTest::newRow("DiscoverPortsResponse from another host")
            << header(0x000B, "0a 01 02 03") + bytes("00 00 00 00") << QStringList() << QStringList{foreign.arg("000b")};
        QTest::newRow("BlinkScanResponse from another host")
            << header(0x0202, "0a 01 02 03") + bytes("0d 0c 0b 0a") << QStringList() << QStringList{foreign.arg("0202")};
        QTest::newRow("BEBlinkScanResponse from another host")
            << header(0x0205, "0a 01 02 03") + bytes("03 ff  01 02 03 04 05 06") << QStringList()
            << QStringList{foreign.arg("0205")};
        QTest::newRow("CAScanResponse from another host")
            << header(0x0206, "0a 01 02 03") + bytes("0a 14") << QStringList() << QStringList{foreign.arg("0206")};
        // The check comes before the entries are read, so not even the signal of the single entry
        // is given.
        QTest::newRow("BlinkScan2Response from another host")
            << header(0x0208, "0a 01 02 03") + bytes("01 00 00 00  01 01 04 00  0d 0c 0b 0a") << QStringList()
            << QStringList{foreign.arg("0208")};
        QTest::newRow("unknown type") << header(0x9999) + bytes("01 02 03 04 05 06 07 08") << QStringList()
                                      << QStringList();
        // Unknown types are passed over before any length check, so a bare header gives no "short
        // reply" line.
        QTest::newRow("unknown type, header only") << header(0x0300) << QStringList() << QStringList();
        // The type ends at offset 7, so 8 bytes are the least that can be sorted by type; with 7
        // there is no type to put in the message.
        QTest::newRow("too short for a type") << bytes("04 01 dc 4a 02 00 02") << QStringList()
                                              << QStringList{"Raylink: dropped datagram of 7 bytes without a packet type"};
        QTest::newRow("empty") << QByteArray() << QStringList()
                               << QStringList{"Raylink: dropped datagram of 0 bytes without a packet type"};
    }

    void replyGivesSignals()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QStringList, signalLines);
        QFETCH(QStringList, diagnostics);

        // Both recorders must exist before the datagram is delivered, as they see only what
        // happens from then on. The signals are compared in order, and the diagnostics are
        // compared too, so an unexpected message fails a row that gives the right signals.
        RaylinkSignalLog log(*endpoint);
        MessageCapture capture;
        RaylinkTestAccess::deliver(*endpoint, datagram, Sender);
        QCOMPARE(log.lines, signalLines);
        QCOMPARE(capture.lines(), diagnostics);
    }

    void repliesFromIPv6SendersAreDropped()
    {
        RaylinkSignalLog log(*endpoint);
        MessageCapture capture;
        // The address word is 0 on purpose: toIPv4Address() also gives 0 for ::1, so comparing the
        // two numbers alone would let this complete reply through.
        RaylinkTestAccess::deliver(*endpoint, header(0x0206, "00 00 00 00") + bytes("0a 14"),
                                   QHostAddress(QStringLiteral("::1")));
        QCOMPARE(log.lines, QStringList());
        QCOMPARE(capture.lines(), QStringList{"Raylink: dropped reply of type 0x0206 from ::1"});
    }

    void magicAndVersionAreNotChecked()
    {
        RaylinkSignalLog log(*endpoint);
        QByteArray datagram = header(0x0202) + bytes("0d 0c 0b 0a");
        // Six bytes replace six, so the type stays at offset 6. The magic becomes 0 and the
        // version 7, and the signal is the same as for a regular header.
        datagram.replace(0, 6, bytes("00 00 00 00 07 00"));
        RaylinkTestAccess::deliver(*endpoint, datagram, Sender);
        QCOMPARE(log.lines, QStringList{"BlinkScan ip=10.1.9.9 sn=0a0b0c0d"});
    }

    void truncatedReplies()
    {
        // Every valid reply cut at every length: below what its layout needs
        // it gives no signal and one diagnostic line; nothing is read past
        // the cut.
        RaylinkSignalLog log(*endpoint);
        for (const Sample& sample : validReplies()) {
            // Runs from the empty datagram up to and including the complete one, so the uncut
            // sample is shown to give its signal as well.
            for (int length = 0; length <= sample.datagram.size(); ++length) {
                log.lines.clear();
                // A new capture for each length makes the count below belong to this one cut.
                MessageCapture capture;
                RaylinkTestAccess::deliver(*endpoint, sample.datagram.left(length), Sender);
                const QString where = QStringLiteral("%1 cut at %2").arg(QLatin1String(sample.name)).arg(length);
                if (length < sample.required) {
                    QVERIFY2(log.lines.isEmpty(), qPrintable(where));
                    QVERIFY2(capture.lines().size() == 1, qPrintable(where));
                } else {
                    // Diagnostics are not checked on this side, because a signal and a message can
                    // come together: a BlinkScan2 reply cut inside its second entry reports the
                    // first one and also the drop.
                    QVERIFY2(!log.lines.isEmpty(), qPrintable(where));
                }
            }
        }
    }

    void randomDatagrams()
    {
        // Random bytes, most of them under the type of a reply the endpoint
        // reads, some longer than the receive buffer.
        static const quint16 replyTypes[] = {0x0002, 0x000B, 0x000D, 0x0106, 0x010B, 0x0202,
                                             0x0204, 0x0205, 0x0206, 0x0208};
        // The fixed seed makes each run produce the same datagrams, so a failure can be repeated.
        QRandomGenerator random(0x5EED1234u);
        RaylinkSignalLog log(*endpoint);
        MessageCapture capture;
        int decoded = 0;
        for (int round = 0; round < 20000; ++round) {
            // About one datagram in ten may have up to 4199 bytes; the others stay below 300,
            // where the limits of the layouts lie.
            const int length = random.bounded(10) == 0 ? random.bounded(4200) : random.bounded(300);
            QByteArray datagram(length, '\0');
            for (int i = 0; i < length; ++i)
                datagram[i] = char(random.bounded(256));
            // The type needs bytes 6 and 7, hence the minimum of 8. About one datagram in ten
            // keeps its random type, which covers the path for unknown types too.
            if (length >= 8 && random.bounded(10) != 0) {
                const quint16 type = replyTypes[random.bounded(int(sizeof(replyTypes) / sizeof(replyTypes[0])))];
                datagram[6] = char(type & 0xFF);
                datagram[7] = char(type >> 8);
                // Most name the sender, as a device's own replies do, so
                // that they pass the sender check.
                if (length >= 12 && random.bounded(10) != 0)
                    qToBigEndian(Sender.toIPv4Address(), datagram.data() + 8);
                // Small counts make complete variable-length replies likely.
                if (length > 13 && random.bounded(2) == 0) {
                    // Byte 12 begins the count of a ports reply and of a BlinkScan2 list; bytes 18
                    // and 19 are the count of a GetArrayReply, low byte first. Values from 0 to 3
                    // fit into a short datagram, where random counts would nearly always fail the
                    // length check.
                    datagram[12] = char(random.bounded(4));
                    datagram[18] = char(random.bounded(4));
                    datagram[19] = 0;
                }
            }
            log.lines.clear();
            RaylinkTestAccess::deliver(*endpoint, datagram, Sender);
            // Counts datagrams that gave at least one signal, not signals: a BlinkScan2 reply with
            // several entries adds 1.
            decoded += log.lines.isEmpty() ? 0 : 1;
            // The messages are not compared here; clearing them keeps the capture from growing
            // over 20000 rounds.
            capture.clear();
        }
        // The loop reached the decoders, not only the length checks.
        QVERIFY(decoded > 5000);
    }
};

// As the test class is defined in this source file, the .moc include below supplies its
// meta-object code and must come after the class.
VERDALO_TEST_MAIN(RaylinkRepliesTest)
#include "tst_raylinkreplies.moc"
