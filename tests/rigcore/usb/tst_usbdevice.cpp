// The fixture programming every USB controller shares, through a device
// that records its frames instead of reaching hardware: the bytes of each
// frame, the waits after them and the answers of the reads.

#include "protocolsettings.h"
#include "sleeprecorder.h"
#include "usb/usbdevice.h"

#include <QtTest>

#include <functional>

using namespace ZRRigcore;
using namespace Verdalo::Testing;

namespace {

// Runs fixture operations on a device whose send method stores the frames, while a sleep recorder
// notes the waits in place of real delays. The table tests hold each operation as a callable
// beside the start codes, payloads and waits it should produce, so one body checks them all.
// Expected EEPROM frames come from a helper with its own checksum, and one frame is also compared
// with literal bytes. A second table makes the device refuse frames from a given attempt on, to
// see where a sequence stops. The recorder has to exist before the operation runs.
struct SentFrame {
    int portIndex;
    uint startCode;
    QByteArray payload;
};

// Records each frame; the frames from refuseFrom on (counting from 0) are
// refused, as a controller that lost its link would.
class RecordingUsbDevice : public USBDevice
{
public:
    // Holds the accepted frames only; a refused one shows up in the attempts alone.
    QList<SentFrame> frames;
    int refuseFrom = -1;
    int attempts = 0;

    void setFirmwareVersion(quint64, bool) override {}
    quint64 firmwareVersion() const override { return 0; }
    QString firmwareVersionString() const override { return QString(); }

    // This overload refuses and records nothing, so an operation that sent through it would fail
    // its test.
    bool sendBufferByPortIndex(int, const unsigned char*, int) override { return false; }
    bool sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int size) override
    {
        // Compared before the count goes up: with refuseFrom 1, attempt 0 is accepted and attempt
        // 1 is refused. A negative value refuses nothing.
        const bool accepted = refuseFrom < 0 || attempts < refuseFrom;
        ++attempts;
        // The bytes are copied, since the caller's buffer may be gone by the time the test
        // compares them.
        if (accepted)
            frames.append({portIndex, startCode, QByteArray(reinterpret_cast<const char*>(buffer), size)});
        return accepted;
    }
};

// Wider than 32 bits on purpose of the check: the expected frames carry 12345678, so the upper
// part ABCD must be dropped.
const quint64 Serial = 0xABCD12345678ull;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The EEPROM write of value to address for Serial, as the fixture expects it.
QByteArray eepromWrite(int address, int value)
{
    // Eleven bytes: 03, a checksum place still 0, the address high byte first, 0001, the low 32
    // bits of the serial, and the value.
    QByteArray payload = hex("0300") + char(address >> 8) + char(address) + hex("0001") + hex("12345678") + char(value);
    int sum = 0;
    for (char byte : payload)
        sum += uchar(byte);
    // The byte brings the sum of the frame to 0xAA modulo 256. For address 0x40 and value 0x20 the
    // other bytes add up to 0x178, and 0xAA - 0x178 leaves 0x32 as the low byte.
    payload[1] = char(0xAA - sum);
    return payload;
}

using Operation = std::function<bool(USBDevice&)>;

} // namespace

// Registers the callable type so that it can be a test data column; the macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class TestUsbDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eepromWriteBytes()
    {
        RecordingUsbDevice device;
        SleepRecorder sleeper;
        QVERIFY(device.writeFixtureEEPROMByte(0x12345678, 1, 0x40, 0x20));
        QCOMPARE(device.frames.size(), 1);
        QCOMPARE(device.frames.at(0).portIndex, 1);
        QCOMPARE(device.frames.at(0).startCode, 0x8Bu);
        // Written out as literal bytes and not built by the helper, so a mistake shared by the
        // helper and the device would not go unnoticed.
        QCOMPARE(device.frames.at(0).payload, hex("0332004000011234567820"));
        QCOMPARE(sleeper.waits(), QList<int>{500});
    }

    void programmingFrames_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QList<uint>>("startCodes");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::addColumn<QList<int>>("waits");

        const QList<int> one{500};
        const auto write = [](int address, int value) { return QList<QByteArray>{eepromWrite(address, value)}; };
        const QList<uint> writeCode{0x8B};
        QTest::newRow("enter advanced mode, once")
            << Operation([](USBDevice& d) { return d.fixtureEnterAdvancedMode(0); }) << QList<uint>{0x7A}
            << QList<QByteArray>{ProtocolSettings::fixtureUnlockPayload()} << one;
        // These short frames follow the same rule as the EEPROM writes: 0x0A + 0x9B + 0x05 is
        // 0xAA, and the reset's 0x00 + 0xAA is too.
        QTest::newRow("save sector 5")
            << Operation([](USBDevice& d) { return d.fixtureSaveSector(0, Serial, 5); }) << QList<uint>{0x83}
            << QList<QByteArray>{hex("0a9b05")} << one;
        QTest::newRow("reset") << Operation([](USBDevice& d) { return d.fixtureReset(0, Serial); })
                               << QList<uint>{0x82} << QList<QByteArray>{hex("00aa")} << one;
        // 300 is 0x012C, so 0x01 goes to 0x40 and 0x2C to 0x41, as two separate frames with a wait
        // after each.
        QTest::newRow("DMX address 300: high then low")
            << Operation([](USBDevice& d) { return d.fixtureProgramDMXAddress(0, Serial, 300); })
            << QList<uint>{0x8B, 0x8B} << (write(0x40, 0x01) + write(0x41, 0x2C)) << QList<int>{500, 500};
        QTest::newRow("16-bit on is stored as 0")
            << Operation([](USBDevice& d) { return d.fixtureProgram16BitMode(0, Serial, true); }) << writeCode
            << write(0x6E, 0) << one;
        QTest::newRow("16-bit off is stored as 1")
            << Operation([](USBDevice& d) { return d.fixtureProgram16BitMode(0, Serial, false); }) << writeCode
            << write(0x6E, 1) << one;
        QTest::newRow("input mode 2")
            << Operation([](USBDevice& d) { return d.fixtureProgramInputMode(0, Serial, 2); }) << writeCode
            << write(0x63, 2) << one;
        // Input mode and start-up warm white both write address 0x63, so setting one replaces the
        // value set by the other.
        QTest::newRow("start-up warm white 2 is the same byte")
            << Operation([](USBDevice& d) { return d.fixtureProgramStartupWarmWhite(0, Serial, 2); }) << writeCode
            << write(0x63, 2) << one;
        QTest::newRow("multi-channel on")
            << Operation([](USBDevice& d) { return d.fixtureProgramMultiChMode(0, Serial, true); }) << writeCode
            << write(0x35, 1) << one;
        // One byte is stored, so 0x1234 leaves 0x34 and the upper byte is lost.
        QTest::newRow("temperature mode: low byte")
            << Operation([](USBDevice& d) { return d.fixtureProgramTemperatureMode(0, Serial, 0x1234); })
            << writeCode << write(0x6C, 0x34) << one;
        QTest::newRow("low-pass filter off")
            << Operation([](USBDevice& d) { return d.fixtureProgramLpFIREnable(0, Serial, false); }) << writeCode
            << write(0x33, 0) << one;
        QTest::newRow("UI unlock time")
            << Operation([](USBDevice& d) { return d.fixtureProgramUiUnlockTime(0, Serial, 9); }) << writeCode
            << write(0xCB, 9) << one;
        QTest::newRow("start-up cool white")
            << Operation([](USBDevice& d) { return d.fixtureProgramStartupCoolWhite(0, Serial, 7); }) << writeCode
            << write(0x64, 7) << one;
        QTest::newRow("fixed amber")
            << Operation([](USBDevice& d) { return d.fixtureProgramFixedAmber(0, Serial, 3); }) << writeCode
            << write(0xC7, 3) << one;

        // Three 16-bit values go out as six single writes, high byte first, to consecutive
        // addresses. The modulo keeps each expected address within one byte.
        const auto gamut = [](int base) {
            QList<QByteArray> writes;
            const int bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
            for (int i = 0; i < 6; ++i)
                writes.append(eepromWrite((base + i) % 256, bytes[i]));
            return writes;
        };
        const QList<uint> sixWrites{0x8B, 0x8B, 0x8B, 0x8B, 0x8B, 0x8B};
        const QList<int> sixWaits{500, 500, 500, 500, 500, 500};
        QTest::newRow("gamut channel 2: 0x9C to 0xA1")
            << Operation([](USBDevice& d) { return d.fixtureProgramMeasuredGamutXYZ(0, Serial, 2, 0x1234, 0x5678, 0x9ABC); })
            << sixWrites << gamut(0x9C) << sixWaits;
        // Each channel takes 6 addresses, so channel 19 lies 17 * 6 = 102 above channel 2's 0x9C.
        // That is 0x102, of which the low byte 0x02 is used.
        QTest::newRow("gamut channel 19 wraps to 0x02")
            << Operation([](USBDevice& d) { return d.fixtureProgramMeasuredGamutXYZ(0, Serial, 19, 0x1234, 0x5678, 0x9ABC); })
            << sixWrites << gamut(0x02) << sixWaits;

        // The frame is 4 serial bytes, 4 bytes of FF and 3 colour bytes; green is what the call
        // uses when no colour is given. The next two rows show that the two extra bytes are sent
        // only when both a and w are given.
        QTest::newRow("identify in green: 11 bytes, no wait")
            << Operation([](USBDevice& d) { return d.identifyFixture(0, Serial); }) << QList<uint>{0xDE}
            << QList<QByteArray>{hex("12345678ffffffff00ff00")} << QList<int>{};
        QTest::newRow("identify with a but no w: still 11 bytes")
            << Operation([](USBDevice& d) { return d.identifyFixture(0, Serial, 1, 2, 3, 10, -1); })
            << QList<uint>{0xDE} << QList<QByteArray>{hex("12345678ffffffff010203")} << QList<int>{};
        QTest::newRow("identify with a and w: 13 bytes")
            << Operation([](USBDevice& d) { return d.identifyFixture(0, Serial, 1, 2, 3, 10, 20); })
            << QList<uint>{0xDE} << QList<QByteArray>{hex("12345678ffffffff0102030a14")} << QList<int>{};
    }

    void programmingFrames()
    {
        QFETCH(Operation, operation);
        QFETCH(QList<uint>, startCodes);
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(QList<int>, waits);

        RecordingUsbDevice device;
        // Created before the operation is called so that its waits are recorded.
        SleepRecorder sleeper;
        QVERIFY(operation(device));
        QList<uint> sentCodes;
        QList<QByteArray> sentPayloads;
        for (const SentFrame& frame : device.frames) {
            QCOMPARE(frame.portIndex, 0);
            sentCodes.append(frame.startCode);
            sentPayloads.append(frame.payload);
        }
        QCOMPARE(sentCodes, startCodes);
        QCOMPARE(sentPayloads, payloads);
        QCOMPARE(sleeper.waits(), waits);
    }

    void eepromChecksumMakesTheSum0x1AA()
    {
        const QByteArray payload = eepromWrite(0x40, 0x20);
        int sum = 0;
        for (char byte : payload)
            sum += uchar(byte);
        // The checksum rule fixes just the low byte AA; the carry depends on the contents. With
        // value 0xFF in place of 0x20 the sum would be 0x2AA.
        QCOMPARE(sum, 0x1AA);
    }

    void failedSendsStopTheSequence_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("refuseFrom");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("waits");

        // The expected attempts include the refused one. A refused EEPROM write is still followed
        // by its wait, so both counts agree for these operations, whereas identify has no wait
        // even here.
        const Operation address = [](USBDevice& d) { return d.fixtureProgramDMXAddress(0, Serial, 300); };
        const Operation gamut = [](USBDevice& d) { return d.fixtureProgramMeasuredGamutXYZ(0, Serial, 1, 1, 2, 3); };
        QTest::newRow("address: first write refused, low byte never sent") << address << 0 << 1 << 1;
        QTest::newRow("address: second write refused") << address << 1 << 2 << 2;
        // Of the six writes two are accepted and the third is refused; the remaining three must
        // not be tried.
        QTest::newRow("gamut: third write refused") << gamut << 2 << 3 << 3;
        QTest::newRow("single value refused, still waits")
            << Operation([](USBDevice& d) { return d.fixtureProgramLEDmode(0, Serial, 1); }) << 0 << 1 << 1;
        QTest::newRow("identify refused")
            << Operation([](USBDevice& d) { return d.identifyFixture(0, Serial); }) << 0 << 1 << 0;
    }

    void failedSendsStopTheSequence()
    {
        QFETCH(Operation, operation);
        QFETCH(int, refuseFrom);
        QFETCH(int, attempts);
        QFETCH(int, waits);

        RecordingUsbDevice device;
        device.refuseFrom = refuseFrom;
        SleepRecorder sleeper;
        QVERIFY(!operation(device));
        QCOMPARE(device.attempts, attempts);
        QCOMPARE(sleeper.waits().size(), waits);
    }

    void readsSendNothing()
    {
        RecordingUsbDevice device;
        SleepRecorder sleeper;
        // Each output starts with a value the read would not leave there, so a failed read that
        // resets it can be told from one that does not touch it.
        quint16 word = 1234;
        QVERIFY(!device.fixtureReadDMXAddress(0, Serial, word));
        QCOMPARE(word, quint16(0));
        word = 77;
        QVERIFY(!device.fixtureReadFirmwareVersion(0, Serial, word));
        QCOMPARE(word, quint16(0));
        uchar byte = 5;
        QVERIFY(!device.fixtureReadInputMode(0, Serial, byte));
        QCOMPARE(byte, uchar(0));
        bool flag = true;
        QVERIFY(!device.fixtureRead16BitMode(0, Serial, flag));
        QCOMPARE(flag, false);
        flag = true;
        QVERIFY(!device.fixtureReadLpFIREnable(0, Serial, flag));
        QCOMPARE(flag, false);

        // These reads report failure with 0xFF in the output, unlike the input mode read above,
        // which leaves 0.
        const QList<std::function<bool(uchar&)>> byteReads{
            [&](uchar& v) { return device.fixtureReadLEDmode(0, Serial, v); },
            [&](uchar& v) { return device.fixtureReadNumChannels(0, Serial, v); },
            [&](uchar& v) { return device.fixtureReadStartupCoolWhite(0, Serial, v); },
            [&](uchar& v) { return device.fixtureReadUiUnlockTime(0, Serial, v); },
        };
        for (const auto& read : byteReads) {
            byte = 3;
            QVERIFY(!read(byte));
            QCOMPARE(byte, uchar(0xFF));
        }

        // These leave their outputs as they were.
        flag = true;
        QVERIFY(!device.fixtureReadMultiChMode(0, Serial, flag));
        QVERIFY(!device.fixtureReadTKEnable(0, Serial, flag));
        QCOMPARE(flag, true);
        int mode = 42;
        QVERIFY(!device.fixtureReadTemperatureMode(0, Serial, mode));
        QCOMPARE(mode, 42);
        quint16 x = 1, y = 2, z = 3;
        QVERIFY(!device.fixtureReadMeasuredGamutXYZ(0, Serial, 0, x, y, z));
        QCOMPARE(QList<int>({x, y, z}), QList<int>({1, 2, 3}));

        QVERIFY(!device.resetDeviceToFactorySettings());
        QVERIFY(!device.fixtureResetToFactorySettings(0, Serial));
        // One device serves every call above, and refused frames count as attempts too, so a
        // single check covers the reads and both factory resets.
        QCOMPARE(device.attempts, 0);
        QVERIFY(sleeper.waits().isEmpty());
    }

    void baseState()
    {
        RecordingUsbDevice device;
        QCOMPARE(device.isConnected(), false);
        QCOMPARE(device.property("connected").toBool(), false);
        device.setConnected(true);
        QCOMPARE(device.property("connected").toBool(), true);

        // The signal is overloaded, so the variant taking an int has to be picked explicitly.
        QSignalSpy updated(&device, qOverload<int>(&Device::updated));
        device.setSerialNumber(0x1A2B, false);
        QCOMPARE(updated.count(), 0);
        // The number is the same as before, so the signal follows from the second argument and not
        // from a change of value.
        device.setSerialNumber(0x1A2B, true);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(device.serialNumber(), quint64(0x1A2B));

        uchar reply[4] = {9, 9, 9, 9};
        // The length goes in as the room in the buffer and comes back as 0 when there is no reply.
        quint16 length = 4;
        QCOMPARE(device.readRDMReply(reply, length), int(USBDevice::NoRdmReply));
        QCOMPARE(length, quint16(0));
        QVERIFY(!device.sendRDMPacket(reply, 4));
        QVERIFY(!device.sendRDMDiscoveryPacket(reply, 4));
    }
};

QTEST_GUILESS_MAIN(TestUsbDevice)
#include "tst_usbdevice.moc"
