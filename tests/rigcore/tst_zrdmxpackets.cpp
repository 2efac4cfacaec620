// The bytes of the DMX-level programming frames, as the fixtures read them,
// and the frames that are refused rather than sent half-built.

#include "librarysettings.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "zrdmx/zrdmxadvancedmodeentry.h"
#include "zrdmx/zrdmxadvancedmodereset.h"
#include "zrdmx/zrdmxadvancedmodesavesector.h"
#include "zrdmx/zrdmxadvancedmodewrite.h"
#include "zrdmx/zrdmxbootloaddone.h"
#include "zrdmx/zrdmxbootloadstart.h"
#include "zrdmx/zrdmxbootloadwritecypresspsoc.h"
#include "zrdmx/zrdmxbootloadwriteintelhex.h"
#include "zrdmx/zrdmxprotocol.h"

#include <QtTest>

#include <memory>

using Verdalo::Testing::LibrarySettings;
using Verdalo::Testing::MessageCapture;
using namespace ZRRigcore;

namespace {

// Builds programming frames with the packet classes and compares them, byte by byte, with expected
// values written out in hex. The helpers below make payloads and packets; frames_data turns them
// into rows that frames() then compares, and a second pair of functions holds the packet classes
// against ZRDMXProtocol. The remaining tests cover input that is turned down: a refused setData
// must leave the packet's bytes as they were, and padding stops at 512 bytes. Start codes are
// compared apart from the payload, since data() does not include them.
const QString UnlockPayloadKey = QStringLiteral("rigcore/fixture_unlock_payload");

// Spaces only keep the expected bytes readable in the rows; they are stripped before decoding.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A fixed-length boot-loader payload: the given head, zeros, and the
// two checksum bytes at the end.
QByteArray bootLoadFrame(const QByteArray& head, int length, const char* checksum)
{
    // The head may be at most length - 2 bytes. A 5-byte head in a 73-byte frame gets 66 zeros,
    // while a short Intel HEX head of 7 + 64 bytes already reaches 71 and gets none.
    QByteArray frame = head;
    frame.append(QByteArray(length - 2 - head.size(), '\0'));
    frame.append(hex(checksum));
    return frame;
}

QByteArray repeated(int count, char value)
{
    return QByteArray(count, value);
}

// Gives 00, 01, 02 and so on, starting again at 00 after FF. Because neighbouring bytes differ, a
// shifted or swapped byte shows up in the comparison, which a repeated value would hide.
QByteArray counting(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>(i & 0xFF));
    return bytes;
}

// Copies the bytes, so a result taken before a call still holds the old content afterwards; the
// refusal tests depend on that.
QByteArray payloadOf(const ZRDMX& packet)
{
    return QByteArray(reinterpret_cast<const char*>(packet.data()), packet.size());
}

// Address and serial are set before the data because no updateChecksum() follows, yet the rows
// expect a check byte that covers all three. Returns null when setData refuses the bytes.
std::unique_ptr<ZRDMX> advancedModeWrite(ushort address, uint sn, const QByteArray& bytes)
{
    auto write = std::make_unique<ZRDMX_AdvancedModeWrite>();
    write->setAddress(address);
    write->setSerialNumber(sn);
    if (!write->setData(reinterpret_cast<const uchar*>(bytes.constData()), static_cast<ushort>(bytes.size())))
        return nullptr;
    return write;
}

// Here the checksum is a separate last step: it has to cover the serial number, which is set after
// the data. Returns null when the data does not fit the chosen packet length.
std::unique_ptr<ZRDMX> intelHexWrite(bool shortPacket, uint sn, ushort address, const QByteArray& bytes)
{
    auto write = std::make_unique<ZRDMX_BootLoadWriteIntelHex>(nullptr, shortPacket);
    write->setAddress(address);
    if (!write->setData(bytes.constData(), bytes.size()))
        return nullptr;
    write->setSerialNumber(sn);
    write->updateChecksum();
    return write;
}

} // namespace

class ZrdmxPacketsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test row, so a configured unlock payload cannot leak into the next one even
    // if a check returned early.
    void cleanup() { LibrarySettings::remove(UnlockPayloadKey); }

    // The advanced-mode rows follow two sums. The start code is 0x80 plus the payload length, so
    // 11 bytes give 0x8B, and the second byte brings the payload's total to 0xAA modulo 256. The
    // entry frame is the exception, with 0x7A for its 6 bytes. Boot-loader frames end in a 16-bit
    // value, high byte first, that is the negated sum of the bytes before it.
    void frames_data()
    {
        QTest::addColumn<int>("startCode");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("expectedStartCode");
        QTest::addColumn<QByteArray>("expectedPayload");

        // The packet is read while the row is being added, so a packet local to a block, or a
        // temporary whose get() is passed, lives long enough. A null packet fails with the row's
        // name, and the return leaves only this lambda.
        auto row = [](const char* name, const ZRDMX* packet, int startCode, const QByteArray& payload) {
            QVERIFY2(packet, name);
            QTest::newRow(name) << int(packet->startCode()) << payloadOf(*packet) << startCode << payload;
        };

        {
            ZRDMX_AdvancedModeEntry entry;
            row("entry, default unlock payload", &entry, 0x7A, hex("55 AA 5A A5 C3 3C"));
        }
        {
            // The setting is needed only while the packet is constructed; removing it before the
            // row is read shows that the payload was fixed by then.
            LibrarySettings::set(UnlockPayloadKey, QStringLiteral("01 02 03 04 05 06"));
            ZRDMX_AdvancedModeEntry entry;
            LibrarySettings::remove(UnlockPayloadKey);
            row("entry, configured unlock payload", &entry, 0x7A, hex("01 02 03 04 05 06"));
        }
        {
            ZRDMX_AdvancedModeReset reset;
            row("reset", &reset, 0x82, hex("00 AA"));
        }
        {
            // The constructor alone must give a valid frame for sector 0: 0A + A0 + 00 = AA.
            ZRDMX_AdvancedModeSaveSector save;
            row("save sector, as built", &save, 0x83, hex("0A A0 00"));
        }
        {
            ZRDMX_AdvancedModeSaveSector save;
            save.setSector(1);
            row("save sector 1", &save, 0x83, hex("0A 9F 01"));
        }
        {
            // Sector 255 moves the check byte to A1, as 0A + A1 + FF = 1AA. Going back to 0 must
            // restore A0, so nothing of the earlier sector may stay in the sum.
            ZRDMX_AdvancedModeSaveSector save;
            save.setSector(0xFF);
            save.setSector(0);
            row("save sector 0 after 255", &save, 0x83, hex("0A A0 00"));
        }
        // Without the check byte the payload adds up to B7 (03 + 41 + 01 + 12 + 34 + 2C), and B7 +
        // F3 = 1AA.
        row("write 0x2C at 0x41 to serial 0x1234", advancedModeWrite(0x41, 0x1234, hex("2C")).get(), 0x8B,
            hex("03 F3 00 41 00 01 00 00 12 34 2C"));
        row("write 0x7F at 0x43 to serial 0A0B0C0D", advancedModeWrite(0x43, 0x0A0B0C0D, hex("7F")).get(), 0x8B,
            hex("03 B6 00 43 00 01 0A 0B 0C 0D 7F"));
        row("write 0x20 at 0x40 to serial 12345678", advancedModeWrite(0x40, 0x12345678, hex("20")).get(), 0x8B,
            hex("03 32 00 40 00 01 12 34 56 78 20"));
        // Empty data is accepted, unlike too much data: the ten header bytes remain, which gives
        // start code 0x8A.
        row("write of no data", advancedModeWrite(0x05, 0, QByteArray()).get(), 0x8A,
            hex("03 A2 00 05 00 00 00 00 00 00"));
        // 32 bytes is the largest write accepted; with the header that makes 42 bytes, hence 0xAA
        // as start code.
        row("write of 32 bytes", advancedModeWrite(0x0100, 0xDEADBEEF, counting(32)).get(), 0xAA,
            hex("03 5E 01 00 00 20 DE AD BE EF") + counting(32));
        {
            auto write = advancedModeWrite(0x41, 0x1234, hex("2C"));
            // The helper returns the base type, hence the cast. Recomputing a check byte that is
            // already right must give F3 again, so the old one must not be counted in the new sum.
            static_cast<ZRDMX_AdvancedModeWrite*>(write.get())->updateChecksum();
            row("write, check byte recomputed", write.get(), 0x8B, hex("03 F3 00 41 00 01 00 00 12 34 2C"));
        }
        {
            ZRDMX_AdvancedModePacket packet;
            packet.updateChecksum();
            row("bare advanced-mode packet", &packet, 0x00, hex("00 AA"));
        }
        {
            // The sum of the head is 2, so the checksum is 0x10000 - 2 = FF FE. The zeros add
            // nothing, which is why the long frame below ends in the same two bytes.
            ZRDMX_BootloadStart start(nullptr, true);
            start.setSerialNumber(1);
            start.updateChecksum();
            row("boot-load start, short, serial 1", &start, 0x66, bootLoadFrame(hex("00 00 00 01 01"), 73, "FF FE"));
        }
        {
            ZRDMX_BootloadStart start(nullptr, false);
            start.setSerialNumber(1);
            start.updateChecksum();
            row("boot-load start, long, serial 1", &start, 0x66, bootLoadFrame(hex("00 00 00 01 01"), 265, "FF FE"));
        }
        {
            ZRDMX_BootloadDone done(nullptr, true);
            done.setSerialNumber(0x01020304);
            done.updateChecksum();
            row("boot-load done, short", &done, 0x66, bootLoadFrame(hex("01 02 03 04 03"), 73, "FF F3"));
        }
        // The head adds up to BC and the 64 data bytes to 3FC0, together 407C; 10000 - 407C =
        // BF84.
        row("Intel HEX write, short, 64 bytes", intelHexWrite(true, 0x11223344, 0x1000, repeated(64, '\xFF')).get(),
            0x66, bootLoadFrame(hex("11 22 33 44 02 10 00") + repeated(64, '\xFF'), 73, "BF 84"));
        row("Intel HEX write, long, 256 bytes", intelHexWrite(false, 0x1234, 0xBEEF, counting(256)).get(), 0x66,
            bootLoadFrame(hex("00 00 12 34 02 BE EF") + counting(256), 265, "7E 8B"));
        {
            // Two bytes more than Intel HEX go in front of the data, the length (FE) and the block
            // part (01), so 254 data bytes fill the same 265-byte frame: 9 + 254 + 2.
            ZRDMX_BootLoadWriteCypressPSoC write;
            write.setAddress(0x0102);
            const QByteArray data = repeated(254, '\x01');
            QVERIFY(write.setData(data.constData(), data.size()));
            write.setDataLength(254);
            write.setBlockPart(1);
            write.setSerialNumber(0xABCD);
            write.updateChecksum();
            row("Cypress PSoC write, 254 bytes", &write, 0x67,
                bootLoadFrame(hex("00 00 AB CD 02 01 02 FE 01") + data, 265, "FC 86"));
        }
    }

    void frames()
    {
        QFETCH(int, startCode);
        QFETCH(QByteArray, payload);
        QFETCH(int, expectedStartCode);
        QFETCH(QByteArray, expectedPayload);
        // Compared as spaced hex so that a failure prints readable bytes; the payload comes first
        // because it tells more than the start code.
        QCOMPARE(payload.toHex(' '), expectedPayload.toHex(' '));
        QCOMPARE(startCode, expectedStartCode);
    }

    // The Raylink fixture programmer and the USB interfaces build their
    // frames from the shared layout instead of the packet classes; both must
    // give the fixtures the same bytes.
    void sharedLayoutBuildsTheSameFrames_data()
    {
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<int>("sharedStartCode");
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("packetStartCode");

        // The data passed here is what follows the command and check byte; the shared function
        // adds those two.
        auto shared = [](quint8 command, const QByteArray& data) {
            return ZRDMXProtocol::advancedModePayload(command, reinterpret_cast<const quint8*>(data.constData()),
                                                      data.size());
        };
        {
            ZRDMX_AdvancedModeReset reset;
            const QByteArray payload = shared(ZRDMXProtocol::CommandReset, QByteArray());
            QTest::newRow("reset") << payload << int(ZRDMXProtocol::advancedModeStartCode(payload.size()))
                                   << payloadOf(reset) << int(reset.startCode());
        }
        {
            ZRDMX_AdvancedModeSaveSector save;
            save.setSector(7);
            const QByteArray payload = shared(ZRDMXProtocol::CommandSaveSector, hex("07"));
            QTest::newRow("save sector 7") << payload << int(ZRDMXProtocol::advancedModeStartCode(payload.size()))
                                           << payloadOf(save) << int(save.startCode());
        }
        {
            // The 11 bytes passed hold address, count, serial number and data. With command and
            // check byte that makes 13, so both sides should arrive at start code 0x8D and check
            // byte B3.
            auto write = advancedModeWrite(0x0090, 0xCAFEF00D, hex("12 34 56"));
            const QByteArray payload = shared(ZRDMXProtocol::CommandWriteEeprom, hex("00 90 00 03 CA FE F0 0D 12 34 56"));
            QTest::newRow("write of three bytes") << payload
                                                  << int(ZRDMXProtocol::advancedModeStartCode(payload.size()))
                                                  << payloadOf(*write) << int(write->startCode());
        }
    }

    void sharedLayoutBuildsTheSameFrames()
    {
        QFETCH(QByteArray, shared);
        QFETCH(int, sharedStartCode);
        QFETCH(QByteArray, packet);
        QFETCH(int, packetStartCode);
        QCOMPARE(shared.toHex(' '), packet.toHex(' '));
        QCOMPARE(sharedStartCode, packetStartCode);
    }

    void advancedModePayloadsAddUpToTheCheckTotal()
    {
        // The largest write with nearly all bits set makes the sum overflow a byte many times:
        // 9725 without the check byte, 9898 with its AD, and 9898 modulo 256 is AA. Each byte is
        // made unsigned before adding, as a signed char would count FF as -1.
        auto write = advancedModeWrite(0xFFFF, 0xFFFFFFFF, repeated(32, '\xFF'));
        QVERIFY(write);
        int sum = 0;
        for (const char byte : payloadOf(*write))
            sum += quint8(byte);
        QCOMPARE(sum % 256, 0xAA);
    }

    void writeOfMoreThan32BytesIsRefused()
    {
        ZRDMX_AdvancedModeWrite write;
        write.setAddress(0x41);
        write.setSerialNumber(0x1234);
        // Taken after address and serial are set, so the comparison also shows that a refusal does
        // not clear them.
        const QByteArray before = payloadOf(write);
        const QByteArray data = counting(33);

        QVERIFY(!write.setData(reinterpret_cast<const uchar*>(data.constData()), 33));
        QCOMPARE(payloadOf(write), before);
        // Still 0 because no setData has succeeded, and the size is still that of the header
        // alone.
        QCOMPARE(int(write.startCode()), 0);
        QCOMPARE(int(write.size()), 10);
    }

    void bootLoaderDataBeyondCapacityIsRefused_data()
    {
        // The kind picks the packet in the test: 0 is Intel HEX short, 1 Intel HEX long, 2 Cypress
        // PSoC. Lengths are one past the capacity, or negative.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("line");

        QTest::newRow("Intel HEX short, 65") << 0 << 65
            << "ZRDMX_BootLoadWriteIntelHex::setData: refused 65 data bytes (capacity 64)";
        QTest::newRow("Intel HEX long, 257") << 1 << 257
            << "ZRDMX_BootLoadWriteIntelHex::setData: refused 257 data bytes (capacity 256)";
        QTest::newRow("Cypress PSoC, 255") << 2 << 255
            << "ZRDMX_BootLoadWriteCypressPSoC::setData: refused 255 data bytes (capacity 254)";
        QTest::newRow("Intel HEX short, negative") << 0 << -1
            << "ZRDMX_BootLoadWriteIntelHex::setData: refused -1 data bytes (capacity 64)";
    }

    void bootLoaderDataBeyondCapacityIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(int, length);
        QFETCH(QString, line);

        // One pointer type serves all kinds because the PSoC packet derives from the Intel HEX
        // one. The expected line still names the PSoC class and its own capacity of 254.
        std::unique_ptr<ZRDMX_BootLoadWriteIntelHex> write;
        if (kind == 2)
            write = std::make_unique<ZRDMX_BootLoadWriteCypressPSoC>();
        else
            write = std::make_unique<ZRDMX_BootLoadWriteIntelHex>(nullptr, kind == 0);
        write->setAddress(0x1234);
        const QByteArray before = payloadOf(*write);
        // A negative length cannot size an array, so the array is empty then and only the length
        // passed to setData is -1.
        const QByteArray data = repeated(qMax(length, 0), '\x5A');

        // Starts just before the call, since the captured lines must be exactly the one refusal.
        MessageCapture capture;
        QVERIFY(!write->setData(data.constData(), length));
        QCOMPARE(capture.lines(), QStringList{line});
        QCOMPARE(payloadOf(*write), before);
    }

    void padStopsAtOneUniverse()
    {
        ZRDMX packet;
        QVERIFY(packet.pad(0));
        QCOMPARE(int(packet.size()), 0);
        QVERIFY(packet.pad(500));
        QVERIFY(packet.pad(12));
        QCOMPARE(int(packet.size()), 512);
        QVERIFY(!packet.pad(1));
        QCOMPARE(int(packet.size()), 512);

        // A pad that does not fit returns false but still fills up to the limit: 10 header bytes
        // plus 502 zeros. The check byte stays 00, as no data was ever set.
        ZRDMX_AdvancedModeWrite write;
        QVERIFY(!write.pad(600));
        QCOMPARE(int(write.size()), 512);
        QCOMPARE(payloadOf(write).left(2), hex("03 00"));
        QCOMPARE(payloadOf(write).mid(2), QByteArray(510, '\0'));
    }
};

VERDALO_TEST_MAIN(ZrdmxPacketsTest)
#include "tst_zrdmxpackets.moc"
