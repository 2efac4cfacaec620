// The show player's packets byte for byte: header, checksum, pad byte,
// stuffing on the wire and what makes a received packet valid.

#include "cx3usbpacket.h"
#include "testenvironment.h"

#include <QtTest>

namespace {

// The spaces in text only group the digits and are taken out before decoding, so hex("bc 00")
// gives the two bytes 0xBC and 0x00.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The pointer is good only while data lives unchanged. A temporary argument lasts to the end of
// the full expression, which is enough for the call it is passed to but not for a stored pointer.
const uchar* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const uchar*>(data.constData());
}

// The buffer keeps its full capacity, so its first size() bytes are the packet and the rest is
// filler. Failures come back as text, which lets one table column hold either a packet or the
// expected failure.
QByteArray outcome(Cx3USBUnstuffer::Result result, const QByteArray& buffer, const Cx3USBUnstuffer& unstuffer)
{
    if (result == Cx3USBUnstuffer::Complete)
        return buffer.left(unstuffer.size());
    return result == Cx3USBUnstuffer::Overflow ? "overflow" : "incomplete";
}

// Feeds wire bytes to an unstuffer one at a time; the packet, or
// "overflow"/"incomplete", and in *taken the bytes it took.
QByteArray unstuffed(const QByteArray& wire, int capacity = 64, int* taken = nullptr)
{
    QByteArray buffer(capacity, '\0');
    Cx3USBUnstuffer unstuffer(reinterpret_cast<uchar*>(buffer.data()), capacity);
    Cx3USBUnstuffer::Result result = Cx3USBUnstuffer::More;
    int used = 0;
    // The loop stops with the byte that gives a result other than More, so what follows the end
    // mark stays untaken: for 01 02 bc bc 03, used ends at 4.
    while (result == Cx3USBUnstuffer::More && used < wire.size())
        result = unstuffer.take(uchar(wire.at(used++)));
    if (taken)
        *taken = used;
    return outcome(result, buffer, unstuffer);
}

// The same in two runs, the first of cut bytes.
QByteArray unstuffedInRuns(const QByteArray& wire, int capacity, int cut, int* taken)
{
    QByteArray buffer(capacity, '\0');
    Cx3USBUnstuffer unstuffer(reinterpret_cast<uchar*>(buffer.data()), capacity);
    const uchar* bytes = reinterpret_cast<const uchar*>(wire.constData());
    int used = 0;
    Cx3USBUnstuffer::Result result = unstuffer.take(bytes, cut, &used);
    *taken = used;
    // A packet may already end in the first run, and then the second must not start, or it would
    // take bytes that belong to what follows.
    if (result == Cx3USBUnstuffer::More) {
        // The call has to set used to its own count, not add to it. Otherwise the first run's
        // bytes would be counted twice in *taken.
        result = unstuffer.take(bytes + cut, wire.size() - cut, &used);
        *taken += used;
    }
    return outcome(result, buffer, unstuffer);
}

} // namespace

// Qt Test runs a slot ending in _data first to fill a table, then runs the slot of the same name
// without the ending once for each row.
class TestCx3USBPacket : public QObject
{
    Q_OBJECT

private slots:
    void requestBytes_data()
    {
        QTest::addColumn<int>("code");
        // The type must be the same in the column, in the rows and in QFETCH, which is why the
        // rows write 0xBCu and 1u and not plain int literals.
        QTest::addColumn<uint>("sequence");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QByteArray>("wire");
        // The checksum is the complement of the sum of the little-endian 16-bit words. Here 626f +
        // 5a75 + 0004 + 0012 + 00bc + 00bc + 01bc is c02e, whose complement 3fd1 stands in the
        // packet as d1 3f.
        QTest::newRow("0xBC in header and payload")
            << 18 << 0xBCu << hex("bc 00 bc 01")
            << hex("6f 62 75 5a 04 00 12 00 d1 3f 00 00 bc 00 00 00 bc 00 bc 01")
            << hex("6f 62 75 5a 04 00 12 00 d1 3f 00 00 bc 00 00 00 00 bc 00 00 bc 00 01 bc bc");
        QTest::newRow("odd payload padded")
            << 7 << 1u << hex("02 00 00 00 01 02 03")
            << hex("6f 62 75 5a 07 00 07 00 06 41 00 00 01 00 00 00 02 00 00 00 01 02 03 00")
            << hex("6f 62 75 5a 07 00 07 00 06 41 00 00 01 00 00 00 02 00 00 00 01 02 03 00 bc bc");
        // Each 0xBC gets its own 00, the last one too. Without that, bc bc inside the payload
        // would read as the end mark.
        QTest::newRow("0xBC twice in a row and last")
            << 7 << 2u << hex("bc bc 05 bc")
            << hex("6f 62 75 5a 04 00 07 00 4b ca 00 00 02 00 00 00 bc bc 05 bc")
            << hex("6f 62 75 5a 04 00 07 00 4b ca 00 00 02 00 00 00 bc 00 bc 00 05 bc 00 bc bc");
    }

    void requestBytes()
    {
        QFETCH(int, code);
        QFETCH(uint, sequence);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, packet);
        QFETCH(QByteArray, wire);
        const QByteArray built = Cx3USBPacket::build(quint16(code), sequence, bytesOf(payload), payload.size());
        QCOMPARE(built, packet);
        QCOMPARE(Cx3USBPacket::stuff(built), wire);
        // The checksum field holds the complement of the sum of all other words, so summing the
        // whole packet, field included, gives 0.
        QCOMPARE(Cx3USBPacket::checksum(bytesOf(built), built.size()), quint16(0));
        QVERIFY(Cx3USBPacket::isValid(bytesOf(built), built.size()));
        QCOMPARE(unstuffed(wire), packet);
    }

    void oddPayloadIsSummedWithItsPad()
    {
        const QByteArray payload = hex("01 02 03");
        const QByteArray built = Cx3USBPacket::build(5, 9, bytesOf(payload), 3);
        QCOMPARE(built.size(), 20);
        QCOMPARE(built.at(19), '\0');
        // The length field tells the payload without its pad byte, so the receiver can drop the
        // pad again.
        QCOMPARE(Cx3USBPacket::payloadLength(bytesOf(built)), quint16(3));
        // The pad byte counts as a zero: the sum over 19 bytes equals the sum over 20.
        QCOMPARE(Cx3USBPacket::checksum(bytesOf(built), 19), quint16(0));
        QCOMPARE(Cx3USBPacket::checksum(bytesOf(built), 20), quint16(0));
    }

    void unstuffing_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QByteArray>("packet");
        QTest::newRow("BC 00 is one BC") << hex("01 bc 00 02 bc bc") << 64 << hex("01 bc 02");
        QTest::newRow("BC BC ends") << hex("01 02 bc bc 03") << 64 << hex("01 02");
        QTest::newRow("BC x is one BC, x dropped") << hex("01 bc 7f 02 bc bc") << 64 << hex("01 bc 02");
        QTest::newRow("empty packet") << hex("bc bc") << 64 << QByteArray();
        QTest::newRow("no end") << hex("01 02 bc 00") << 64 << QByteArray("incomplete");
        // The end mark needs no room in the buffer. A BC that meets a full buffer is therefore no
        // overflow yet: only the next byte tells the end mark from a stuffed BC, as the row with
        // bc 00 after four bytes shows.
        QTest::newRow("fits exactly") << hex("01 02 03 04 bc bc") << 4 << hex("01 02 03 04");
        QTest::newRow("one byte beyond the buffer") << hex("01 02 03 04 05 bc bc") << 4 << QByteArray("overflow");
        QTest::newRow("stuffed byte beyond the buffer") << hex("01 02 03 04 bc 00 bc bc") << 4
                                                         << QByteArray("overflow");
        const QByteArray plain(40, '\x5a');
        QTest::newRow("long runs around a stuffed BC") << plain + hex("bc 00") + plain + hex("bc bc 77") << 128
                                                        << plain + hex("bc") + plain;
        QTest::newRow("run beyond the buffer") << plain + hex("bc bc") << 30 << QByteArray("overflow");
        QTest::newRow("run filling the buffer, then a stuffed BC") << plain + hex("bc 00 bc bc") << 40
                                                                    << QByteArray("overflow");
    }

    // Taking runs gives what single bytes give, the same bytes taken, wherever
    // the wire is cut.
    void unstuffing()
    {
        QFETCH(QByteArray, wire);
        QFETCH(int, capacity);
        QFETCH(QByteArray, packet);
        int taken = 0;
        QCOMPARE(unstuffed(wire, capacity, &taken), packet);
        // The cuts include 0 and the whole length, so one run may be empty, and also the place
        // between a BC and the byte after it, where the unstuffer must remember the BC from one
        // run to the next.
        for (int cut = 0; cut <= wire.size(); ++cut) {
            int takenInRuns = 0;
            QCOMPARE(unstuffedInRuns(wire, capacity, cut, &takenInRuns), packet);
            QCOMPARE(takenInRuns, taken);
        }
    }

    void checksumValues_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("checksum");
        QTest::newRow("empty") << QByteArray() << 0xFFFF;
        QTest::newRow("odd tail") << hex("01 02 03 04 05 06 07") << 0xF3EF;
        QTest::newRow("carry folded back") << hex("ff ff 01 00") << 0xFFFE;
        // The 2000 words of ffff and the last 0002 sum to 1999 * 65536 + 63538. Folding gives 1999
        // + 63538 = 65537, which still carries, so a second fold is needed to reach 2, whose
        // complement is fffd.
        QTest::newRow("carries across many words") << QByteArray(4000, '\xff') + hex("02 00 00") << 0xFFFD;
    }

    void checksumValues()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, checksum);
        QCOMPARE(int(Cx3USBPacket::checksum(bytesOf(data), data.size())), checksum);
    }

    void validity_data()
    {
        const QByteArray good = Cx3USBPacket::build(0x101, 7, bytesOf(hex("00 00 00 00")), 4);
        const QByteArray odd = Cx3USBPacket::build(0x104, 7, bytesOf(hex("01 02 03")), 3);
        QByteArray badMagic = good;
        // One less in the first word and one more in the second leave the sum as it was, so only
        // the comparison of the magic can refuse this packet.
        badMagic[0] = 0x6E;
        // The checksum still sums to zero, but the magic is wrong.
        badMagic[2] = char(quint8(badMagic[2]) + 1);
        QByteArray badChecksum = good;
        badChecksum[8] = char(badChecksum[8] ^ 1);
        QByteArray longer = good;
        // Two zero bytes do not change the checksum, so this packet is refused for its size alone.
        longer.append(2, '\0');
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<bool>("valid");
        QTest::newRow("acknowledgement") << good << true;
        QTest::newRow("odd payload with pad") << odd << true;
        // The checksum over these 19 bytes is still 0, since the pad counts as zero; the packet is
        // refused because the pad byte is missing.
        QTest::newRow("odd payload without pad") << odd.left(19) << false;
        QTest::newRow("wrong magic") << badMagic << false;
        QTest::newRow("wrong checksum") << badChecksum << false;
        QTest::newRow("more than the length says") << longer << false;
        QTest::newRow("header cut") << good.left(15) << false;
        QTest::newRow("payload cut") << good.left(18) << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void validity()
    {
        QFETCH(QByteArray, packet);
        QFETCH(bool, valid);
        QCOMPARE(Cx3USBPacket::isValid(bytesOf(packet), packet.size()), valid);
    }
};

VERDALO_TEST_MAIN(TestCx3USBPacket)
#include "tst_cx3usbpacket.moc"
