// The show player's packet protocol against a simulated show player on the
// in-process bus: connecting, every request with its acknowledgement, the
// replies that carry data, the controller list, and the faults a show player
// can commit.

#include "ccx3usbinterface.h"
#include "cx3usbpacket.h"
#include "cx3usbraw.h"
#include "fakeftdibus.h"
#include "showplayerpeer.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace Verdalo::Testing;
using namespace Verdalo::Ftdi;

namespace {

// A bus with one show player on it, connected.
struct ConnectedShowPlayer {
    FakeFtdiBus bus;
    // The reference is filled from bus.addChip(), so bus has to be declared above it. cx3 comes
    // last of the three actors, so it is destroyed first, while the player and the bus it talks
    // through still exist.
    FakeFtdiChip& chip = bus.addChip();
    ShowPlayerPeer player;
    CCx3USBInterface cx3{0, 0};
    Cx3USB_Error connected;

    ConnectedShowPlayer()
    {
        chip.setManufacturerId("QL");
        chip.setUserAreaSize(8);
        // The user area holds the serial number low byte first: 78 56 34 12 is read back as
        // 0x12345678 once connected.
        chip.setUserArea(QByteArray::fromHex("78563412"));
        chip.setPeer(&player);
        // The result is stored for the tests to compare. A failing QCOMPARE just returns from the
        // function it stands in, so a check in this constructor would let the test run on.
        connected = cx3.connect();
        // Drops the connect request, so requests().at(0) is the first one a test makes itself. The
        // sequence counter is not reset: connect used 0, so that first request carries 1.
        player.clearRequests();
    }
};

using Operation = std::function<Cx3USB_Error(CCx3USBInterface&)>;

// Every request with valid arguments, by name.
QList<QPair<const char*, Operation>> everyRequest()
{
    // These are static because the lambdas capture nothing and are called after this function has
    // returned. The contents are therefore shared between tests: bytes that getButtonData or
    // getButtonCal stored in buffer are what a later livePlay sends.
    static uchar buffer[64];
    static int length;
    static short value;
    static tm time;
    static quint32 version;
    static Cx3USB_MemoryInfo memory;
    return {
        {"livePlay", [](CCx3USBInterface& c) { return c.livePlay(0, buffer, 3); }},
        {"dmxFrame", [](CCx3USBInterface& c) { return c.dmxFrame(0, 0, buffer, 3); }},
        {"buttonAutoCal", [](CCx3USBInterface& c) { return c.buttonAutoCal(1); }},
        {"setDateTime", [](CCx3USBInterface& c) { return c.setDateTime(&time); }},
        {"getDateTime", [](CCx3USBInterface& c) { return c.getDateTime(&time); }},
        {"getFirmwareVersion", [](CCx3USBInterface& c) { return c.getFirmwareVersion(&version); }},
        {"getButtonData", [](CCx3USBInterface& c) { return c.getButtonData(buffer); }},
        {"getButtonCal", [](CCx3USBInterface& c) { return c.getButtonCal(buffer); }},
        {"setButtonCal", [](CCx3USBInterface& c) { return c.setButtonCal(1, 2, 3); }},
        {"setPref", [](CCx3USBInterface& c) { return c.setPref(1, 2); }},
        {"getPref", [](CCx3USBInterface& c) { return c.getPref(1, &value); }},
        {"getExpansionPortData",
         [](CCx3USBInterface& c) {
             // length is the capacity on the way in and the number of delivered bytes on the way
             // out. Without this reset, a reply of 3 bytes would leave the next call with a
             // capacity of 3.
             length = sizeof buffer;
             return c.getExpansionPortData(1, buffer, &length);
         }},
        {"testSpeaker", [](CCx3USBInterface& c) { return c.testSpeaker(); }},
        {"testLCD", [](CCx3USBInterface& c) { return c.testLCD(1); }},
        {"testLEDs", [](CCx3USBInterface& c) { return c.testLEDs(1); }},
        {"getMemoryInfo", [](CCx3USBInterface& c) { return c.getMemoryInfo(&memory); }},
        {"setButtonThresh", [](CCx3USBInterface& c) { return c.setButtonThresh(1, 2); }},
        {"enterBootLoader", [](CCx3USBInterface& c) { return c.enterBootLoader(); }},
    };
}

Operation requestNamed(const QString& name)
{
    for (const auto& entry : everyRequest())
        if (name == QLatin1String(entry.first))
            return entry.second;
    // An unknown name yields an empty std::function, and calling that throws
    // std::bad_function_call, so a misspelled row name does not pass unnoticed.
    return nullptr;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// What the host has not taken yet: what it read ahead, then what the chip holds.
QByteArray unread(ConnectedShowPlayer& s)
{
    // Needs a connected interface, because getRawDevice() is null after disconnect. The read-ahead
    // bytes go in front since they left the chip earlier, and a negative count is treated as none.
    const uchar* bytes = nullptr;
    const int ahead = s.cx3.getRawDevice()->PeekReadAhead(&bytes, 0);
    return QByteArray(reinterpret_cast<const char*>(bytes), qMax(0, ahead)) + s.chip.pendingReply();
}

// Hands the show player's next answer to the chip in parts: the first is
// there when the host looks, each later one arrives while the host waits.
struct AnswerInParts : FtdiChipPeer {
    ShowPlayerPeer* player = nullptr;
    // The player writes its answer to whatever chip it is given. Handing it this private one keeps
    // the answer away from the real chip until it has been divided.
    FakeFtdiChip scratch;
    // Works for one answer and is then cleared; later answers go through whole. It must return at
    // least one part, because the first is taken without a check.
    std::function<QList<QByteArray>(const QByteArray&)> split;

    void received(FakeFtdiChip& chip, const QByteArray& bytes) override
    {
        player->received(scratch, bytes);
        const QByteArray answer = scratch.pendingReply();
        // pendingReply() leaves the bytes in place, so they are purged here; otherwise the next
        // answer would start with a copy of this one.
        scratch.purge(FT_PURGE_RX);
        if (answer.isEmpty())
            return;
        QList<QByteArray> parts = split ? split(answer) : QList<QByteArray>{answer};
        split = nullptr;
        // takeFirst() also removes the part from the list, which leaves the loop with just the
        // parts that have to arrive late.
        chip.queueReply(parts.takeFirst());
        for (const QByteArray& part : parts)
            chip.queueLater(part);
    }
};

} // namespace

// QtTest runs the private slots in order of declaration, and a slot named x_data supplies the rows
// that x fetches with QFETCH. The tables give error codes as plain numbers: 0 is success, 3 a
// missing acknowledgement, and 16 to 22 belong to single requests whose reply was not usable.
class TestCCx3USBInterface : public QObject
{
    Q_OBJECT

private slots:
    void libraryVersionWithoutADevice() { QCOMPARE(QByteArray(CCx3USBInterface::getLibraryVersion()), QByteArray("1.0.26")); }

    void connectAndDisconnect()
    {
        ConnectedShowPlayer s;
        QCOMPARE(s.connected, Cx3USB_Ok);
        QCOMPARE(s.cx3.getState(), Cx3USB_Connected);
        QVERIFY(s.cx3.getRawDevice());
        QCOMPARE(s.cx3.getSerialNumber(), quint32(0x12345678));
        QVERIFY(QByteArray(s.cx3.getDriverVersion()).contains(" / "));
        QCOMPARE(s.cx3.disconnect(), Cx3USB_Ok);
        // The fixture cleared the connect request, so the single one left is what disconnect sent,
        // command 9. The checks that follow show that disconnecting also closes the chip and
        // forgets what connecting had read from it.
        QCOMPARE(s.player.requests().size(), 1);
        QCOMPARE(s.player.requests().at(0).command, quint16(9));
        QCOMPARE(s.cx3.getState(), Cx3USB_Disconnected);
        QVERIFY(!s.cx3.getRawDevice());
        QVERIFY(!s.chip.isOpen());
        QCOMPARE(s.cx3.getSerialNumber(), quint32(0));
        QVERIFY(!s.cx3.getDriverVersion());
    }

    void connectRequestAndSequence()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        ShowPlayerPeer player;
        chip.setPeer(&player);
        // The second argument is reported as the serial number before any connect. This chip gets
        // no manufacturer id or user area, so connecting depends on neither.
        CCx3USBInterface cx3(0, 0x55);
        QCOMPARE(cx3.getSerialNumber(), quint32(0x55));
        QCOMPARE(cx3.connect(), Cx3USB_Ok);
        QCOMPARE(cx3.testSpeaker(), Cx3USB_Ok);
        QCOMPARE(player.requests().size(), 2);
        QCOMPARE(player.requests().at(0).command, quint16(1));
        // Connecting sends command 1 with four zero bytes and takes sequence 0, and the request
        // after it takes 1. The acknowledgement has to carry the same number as its request.
        QCOMPARE(player.requests().at(0).payload, hex("00 00 00 00"));
        QCOMPARE(player.requests().at(0).sequence, quint32(0));
        QCOMPARE(player.requests().at(1).sequence, quint32(1));
        // Each request flushes the transport before it writes.
        QVERIFY(chip.log().contains(QStringLiteral("purge 3")));
    }

    // Two ways for the transport to fail give the same code: index 0 exists but is busy, and index
    // 3 is past the single chip on the bus. In neither case is a byte written.
    void connectOnAnIndexThatDoesNotOpen()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setBusy(true);
        CCx3USBInterface busy(0, 0);
        QCOMPARE(busy.connect(), Cx3USB_NotConnected);
        CCx3USBInterface missing(3, 0);
        QCOMPARE(missing.connect(), Cx3USB_NotConnected);
        QVERIFY(chip.written().isEmpty());
        QCOMPARE(busy.getState(), Cx3USB_Disconnected);
    }

    void aFailedConnectDoesNotKeepTheChipBusy()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        ShowPlayerPeer player;
        chip.setPeer(&player);
        player.setSilent(true);
        CCx3USBInterface cx3(0, 0);
        QCOMPARE(cx3.connect(), Cx3USB_NoAck);
        QCOMPARE(cx3.getState(), Cx3USB_Disconnected);
        player.setSilent(false);
        // The retry uses the same object although the failed attempt leaves the chip open, as the
        // end of this test checks. It must not run into its own open handle and report the chip as
        // unavailable.
        QCOMPARE(cx3.connect(), Cx3USB_Ok);
        // Connecting again while connected succeeds too and leaves the state as it was.
        QCOMPARE(cx3.connect(), Cx3USB_Ok);
        QCOMPARE(cx3.getState(), Cx3USB_Connected);
        QCOMPARE(cx3.disconnect(), Cx3USB_Ok);
        QVERIFY(!chip.isOpen());
        player.setSilent(true);
        // After an unanswered connect the state is Disconnected but the chip is still open, so the
        // state alone does not tell whether there is a transport to close. Here disconnect has to
        // close it although no connection was made.
        QCOMPARE(cx3.connect(), Cx3USB_NoAck);
        QVERIFY(chip.isOpen());
        QCOMPARE(cx3.disconnect(), Cx3USB_Ok);
        QVERIFY2(!chip.isOpen(), "disconnect lets go of the transport in every state");
    }

    void copiesShareTheTransport()
    {
        ConnectedShowPlayer s;
        {
            // Index 5 and serial 5 fit nothing on the bus, so a connected state can come from the
            // assignment alone.
            CCx3USBInterface copy(5, 5);
            copy = s.cx3;
            QCOMPARE(copy.getState(), Cx3USB_Connected);
            QCOMPARE(copy.testLEDs(3), Cx3USB_Ok);
        }
        // The copy has been destroyed by now. Its end must not close the transport that s.cx3
        // still uses.
        QVERIFY(s.chip.isOpen());
        QCOMPARE(s.cx3.testLEDs(4), Cx3USB_Ok);
        // The copy counted its own sequence from the value it copied.
        QCOMPARE(s.player.requests().at(0).sequence, quint32(1));
        // Both objects held 1 as their next number when the copy was made, and neither sees the
        // other counting. Two requests with the same sequence are therefore expected here.
        QCOMPARE(s.player.requests().at(1).sequence, quint32(1));
    }

    void everyRequestNeedsAConnection_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto& entry : everyRequest())
            QTest::newRow(entry.first) << QString::fromLatin1(entry.first);
    }

    void everyRequestNeedsAConnection()
    {
        QFETCH(QString, name);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        ShowPlayerPeer player;
        chip.setPeer(&player);
        CCx3USBInterface cx3(0, 0);
        QCOMPARE(requestNamed(name)(cx3), Cx3USB_NotConnected);
        QCOMPARE(cx3.connect(), Cx3USB_Ok);
        QCOMPARE(cx3.disconnect(), Cx3USB_Ok);
        QCOMPARE(requestNamed(name)(cx3), Cx3USB_NotConnected);
        // The two requests are those of connect and disconnect. The refused calls before and after
        // them sent nothing.
        QCOMPARE(player.requests().size(), 2);
    }

    void everyRequestIsAcknowledged_data() { everyRequestNeedsAConnection_data(); }

    void everyRequestIsAcknowledged()
    {
        QFETCH(QString, name);
        // buttonAutoCal is one of the rows, and its long wait goes to this recorder.
        SleepRecorder sleeps;
        ConnectedShowPlayer s;
        QCOMPARE(requestNamed(name)(s.cx3), Cx3USB_Ok);
        QCOMPARE(s.player.requests().size(), 1);
        // Requests that return data are acknowledged after their reply, so they too end in NoAck
        // here even though the data arrived intact. A fault set with count 1 spoils one answer,
        // which is why the last call succeeds without a reset or a new connect.
        s.player.setFault(ShowPlayerPeer::MissingAck, 1);
        QCOMPARE(requestNamed(name)(s.cx3), Cx3USB_NoAck);
        s.player.setFault(ShowPlayerPeer::WrongSequenceAck, 1);
        QCOMPARE(requestNamed(name)(s.cx3), Cx3USB_NoAck);
        QCOMPARE(requestNamed(name)(s.cx3), Cx3USB_Ok);
    }

    void requestPayloads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("payload");
        // Four leading bytes, three data bytes and one pad byte make 8. The dmxFrame row differs
        // in the leading part, where the third byte carries the data count: 03 for three bytes,
        // without the pad.
        QTest::newRow("livePlay") << "livePlay" << 7 << hex("00 00 00 00 0a 0b 0c 00");
        QTest::newRow("dmxFrame") << "dmxFrame" << 26 << hex("00 00 03 00 0a 0b 0c 00");
        QTest::newRow("buttonAutoCal") << "buttonAutoCal" << 11 << hex("01 00 00 00");
        QTest::newRow("setButtonCal") << "setButtonCal" << 17 << hex("01 02 03 00");
        // Id and value take two bytes each, low byte first, so 1 and 2 become 01 00 02 00.
        // setButtonThresh sends the same arguments as single bytes and fills up to four: 01 02 00
        // 00.
        QTest::newRow("setPref") << "setPref" << 18 << hex("01 00 02 00");
        QTest::newRow("getPref") << "getPref" << 19 << hex("01 00 00 00");
        QTest::newRow("getExpansionPortData") << "getExpansionPortData" << 20 << hex("01 00 00 00");
        QTest::newRow("testSpeaker") << "testSpeaker" << 21 << QByteArray();
        QTest::newRow("testLCD") << "testLCD" << 22 << hex("01 00 00 00");
        QTest::newRow("testLEDs") << "testLEDs" << 23 << hex("01 00 00 00");
        QTest::newRow("getMemoryInfo") << "getMemoryInfo" << 24 << QByteArray();
        QTest::newRow("setButtonThresh") << "setButtonThresh" << 25 << hex("01 02 00 00");
        QTest::newRow("enterBootLoader") << "enterBootLoader" << 0xDEAD << QByteArray();
    }

    void requestPayloads()
    {
        QFETCH(QString, name);
        QFETCH(int, command);
        QFETCH(QByteArray, payload);
        SleepRecorder sleeps;
        ConnectedShowPlayer s;
        // The shared buffer behind everyRequest() may hold bytes from earlier tests, so the two
        // frame requests get data of their own to make the payload predictable.
        const uchar data[3] = {0x0a, 0x0b, 0x0c};
        Cx3USB_Error result;
        if (name == QLatin1String("livePlay"))
            result = s.cx3.livePlay(0, data, 3);
        else if (name == QLatin1String("dmxFrame"))
            result = s.cx3.dmxFrame(0, 0, data, 3);
        else
            result = requestNamed(name)(s.cx3);
        QCOMPARE(result, Cx3USB_Ok);
        QCOMPARE(s.player.requests().size(), 1);
        // Compared as int because command is an unsigned 16-bit value; 0xDEAD stays 57005 on both
        // sides.
        QCOMPARE(int(s.player.requests().at(0).command), command);
        // The payload length counts the pad byte of odd data.
        QCOMPARE(s.player.requests().at(0).payload, payload);
    }

    void liveAndDmxFramesReachTheirPorts()
    {
        ConnectedShowPlayer s;
        const uchar data[3] = {1, 2, 3};
        QCOMPARE(s.cx3.livePlay(2, data, 3), Cx3USB_Ok);
        QCOMPARE(s.cx3.dmxFrame(1, 0, data, 2), Cx3USB_Ok);
        // Three bytes arrive as four because the pad byte is part of the payload. The two-byte
        // frame below is even and arrives unchanged.
        QCOMPARE(s.player.livePlayFrames(2), QList<QByteArray>{hex("01 02 03 00")});
        QCOMPARE(s.player.dmxFrames(1), QList<QByteArray>{hex("01 02")});
        // 512 bytes is the longest frame accepted; the next test shows 513 being turned down.
        const QByteArray universe(512, '\x7f');
        QCOMPARE(s.cx3.dmxFrame(1, 0, reinterpret_cast<const uchar*>(universe.constData()), 512), Cx3USB_Ok);
        QCOMPARE(s.player.dmxFrames(1).last(), universe);
    }

    void framesBeyondAUniverseAreRefused()
    {
        ConnectedShowPlayer s;
        const QByteArray tooLong(513, '\x01');
        const uchar* data = reinterpret_cast<const uchar*>(tooLong.constData());
        QCOMPARE(s.cx3.livePlay(0, data, 513), Cx3USB_WriteTooLong);
        QCOMPARE(s.cx3.dmxFrame(0, 0, data, 513), Cx3USB_WriteTooLong);
        QCOMPARE(s.cx3.dmxFrame(0, 0, data, -1), Cx3USB_WriteTooLong);
        // The length is checked before anything is sent. A negative length gets the same code as
        // one that is too long.
        QVERIFY(s.player.requests().isEmpty());
    }

    void buttonAutoCalWaitsBeforeTheAcknowledgement()
    {
        SleepRecorder sleeps;
        ConnectedShowPlayer s;
        QCOMPARE(s.cx3.buttonAutoCal(7), Cx3USB_Ok);
        // The recorder was created before the fixture connected, so the single entry also shows
        // that connecting asks for no wait.
        QCOMPARE(sleeps.waits(), QList<int>{5000});
    }

    void dateAndTime()
    {
        ConnectedShowPlayer s;
        tm time = {};
        time.tm_year = 126;
        time.tm_mon = 11;
        time.tm_mday = 17;
        time.tm_wday = 4;
        time.tm_hour = 6;
        time.tm_min = 30;
        time.tm_sec = 59;
        QCOMPARE(s.cx3.setDateTime(&time), Cx3USB_Ok);
        // The wire format counts differently from tm: the year 126 is sent as 126 - 100 = 26 (1a),
        // and month 11 and weekday 4 are sent one higher, as 0c and 05. Day, hour, minute and
        // second go unchanged as 11, 06, 1e and 3b, and a zero byte evens out the seven fields.
        QCOMPARE(s.player.requests().at(0).payload, hex("1a 0c 11 05 06 1e 3b 00"));
        // Starts from zero, so the values compared below have to come out of the reply, with the
        // shifts in year, month and weekday undone.
        tm back = {};
        QCOMPARE(s.cx3.getDateTime(&back), Cx3USB_Ok);
        QCOMPARE(back.tm_year, 126);
        QCOMPARE(back.tm_mon, 11);
        QCOMPARE(back.tm_mday, 17);
        QCOMPARE(back.tm_wday, 4);
        QCOMPARE(back.tm_hour, 6);
        QCOMPARE(back.tm_min, 30);
        QCOMPARE(back.tm_sec, 59);
    }

    void dataReplies()
    {
        ConnectedShowPlayer s;
        quint32 version = 0;
        QCOMPARE(s.cx3.getFirmwareVersion(&version), Cx3USB_Ok);
        QCOMPARE(version, quint32(0x01020304));
        uchar buttons[10] = {};
        QCOMPARE(s.cx3.getButtonData(buttons), Cx3USB_Ok);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buttons), 10), s.player.buttonData);
        uchar calibration[21] = {};
        QCOMPARE(s.cx3.getButtonCal(calibration), Cx3USB_Ok);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(calibration), 21), s.player.buttonCal);
        // A negative value checks that the sign survives the 16-bit trip: -2 travels as 0xFFFE and
        // must not return as 65534.
        QCOMPARE(s.cx3.setPref(5, -2), Cx3USB_Ok);
        short value = 0;
        QCOMPARE(s.cx3.getPref(5, &value), Cx3USB_Ok);
        QCOMPARE(value, short(-2));
        Cx3USB_MemoryInfo memory;
        QCOMPARE(s.cx3.getMemoryInfo(&memory), Cx3USB_Ok);
        QCOMPARE(memory.first, quint32(0x00100000));
        QCOMPARE(memory.second, quint32(0x00080000));
        uchar port[8] = {};
        int length = 8;
        QCOMPARE(s.cx3.getExpansionPortData(1, port, &length), Cx3USB_Ok);
        QCOMPARE(length, 3);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(port), 3), hex("a1 a2 a3"));
    }

    // Answers are read as they are queued on the chip, not a byte per call;
    // what is read past a packet waits for the next one, and the purge
    // before each request drops it.
    void answersReadAhead_data()
    {
        const uchar zeros[4] = {};
        // A valid acknowledgement for a request not yet made: connect takes sequence 0,
        // getFirmwareVersion 1 and testSpeaker 2. If the purge before testSpeaker left it in
        // place, testSpeaker would succeed with a silent player instead of returning 3.
        const QByteArray nextAck = Cx3USBPacket::stuff(Cx3USBPacket::build(Cx3USBPacket::AckCode, 2, zeros, 4));
        QTest::addColumn<QString>("cut");
        QTest::addColumn<bool>("silentAfterCut");
        QTest::addColumn<QByteArray>("trailing");
        QTest::addColumn<int>("mostReads");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("nextAnswered");
        QTest::addColumn<int>("nextExpected");
        QTest::newRow("reply and ack in one chunk") << "none" << false << QByteArray() << 1 << 0 << true << 0;
        QTest::newRow("reply and ack in two chunks") << "between" << false << QByteArray() << 3 << 0 << true << 0;
        QTest::newRow("split after an escape byte") << "escape" << false << QByteArray() << 3 << 0 << true << 0;
        QTest::newRow("split inside the end marker") << "end" << false << QByteArray() << 3 << 0 << true << 0;
        // Where the silence begins decides the code. Inside the reply there is no version to
        // return, so the result is 17; after a complete reply just the acknowledgement is missing,
        // so it is 3.
        QTest::newRow("silent mid-packet") << "escape" << true << QByteArray() << 2 << 17 << true << 0;
        QTest::newRow("silent before the ack") << "between" << true << QByteArray() << 2 << 3 << true << 0;
        QTest::newRow("purge drops what was read ahead") << "none" << false << nextAck << 1 << 0 << false << 3;
    }

    void answersReadAhead()
    {
        QFETCH(QString, cut);
        QFETCH(bool, silentAfterCut);
        QFETCH(QByteArray, trailing);
        QFETCH(int, mostReads);
        QFETCH(int, expected);
        QFETCH(bool, nextAnswered);
        QFETCH(int, nextExpected);
        ConnectedShowPlayer s;
        QCOMPARE(s.connected, Cx3USB_Ok);
        // A stuffed byte in the reply gives an escape to cut after.
        s.player.firmwareVersion = 0x01BC0304;
        AnswerInParts parts;
        parts.player = &s.player;
        parts.scratch.setLogging(false);
        // The first bc bc ends the reply packet, and the acknowledgement follows it. If it were
        // found at 20, "end" would cut at 21, between its two bytes, and "between" at 22, right
        // after it. "escape" cuts after the first bc, so the host has to remember across two reads
        // that an escape is open. "none" gives the full size and so a single part.
        parts.split = [&](const QByteArray& answer) {
            const int end = answer.indexOf(hex("bc bc"));
            const int at = cut == "escape" ? answer.indexOf('\xbc') + 1
                : cut == "end"             ? end + 1
                : cut == "between"         ? end + 2
                                           : answer.size();
            if (at >= answer.size())
                return QList<QByteArray>{answer + trailing};
            if (silentAfterCut)
                return QList<QByteArray>{answer.left(at)};
            return QList<QByteArray>{answer.left(at), answer.mid(at) + trailing};
        };
        // Installed after the fixture has connected, because the split is used up by the next
        // answer and that has to be the firmware version. Clearing the log likewise keeps the
        // reads of connect out of the count.
        s.chip.setPeer(&parts);
        s.chip.clearLog();

        quint32 version = 0;
        QCOMPARE(int(s.cx3.getFirmwareVersion(&version)), expected);
        if (expected == 0)
            QCOMPARE(version, quint32(0x01BC0304));
        // The bound is what proves the reading in chunks; fetching byte by byte would log far more
        // reads than the three allowed at most.
        const int reads = s.chip.log().filter(QRegularExpression(QStringLiteral("^read "))).size();
        QVERIFY2(reads <= mostReads, qPrintable(QStringLiteral("%1 reads").arg(reads)));
        // Surplus bytes must be kept, not swallowed with the acknowledgement. In the silent rows,
        // the incomplete packet or the lone reply has been used up and nothing remains.
        QCOMPARE(unread(s), silentAfterCut ? QByteArray() : trailing);

        s.player.setSilent(!nextAnswered);
        QCOMPARE(int(s.cx3.testSpeaker()), nextExpected);
        QVERIFY(unread(s).isEmpty());
    }

    void prefForAnotherIdLeavesTheAcknowledgementUnread()
    {
        ConnectedShowPlayer s;
        // The reply names id 6 when 5 was asked for. getPref then gives up without storing the
        // value and without reading on to the acknowledgement, which stays until a later request
        // purges it.
        s.player.echoOffset = 1;
        short value = 77;
        QCOMPARE(s.cx3.getPref(5, &value), Cx3USB_PrefFailed);
        QCOMPARE(value, short(77));
        const uchar zeros[4] = {};
        const QByteArray ack = Cx3USBPacket::stuff(Cx3USBPacket::build(0x101, 1, zeros, 4));
        QVERIFY2(unread(s).endsWith(ack), "the acknowledgement is still waiting");
    }

    void expansionPortChecks_data()
    {
        QTest::addColumn<int>("echoOffset");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("ackRead");
        QTest::newRow("fits") << 0 << hex("a1 a2 a3") << 3 << 0 << true;
        QTest::newRow("no data") << 0 << QByteArray() << 0 << 0 << true;
        // Three bytes do not fit in two, and the call returns before the acknowledgement is read.
        // A wrong port number in the next row gives the same code 20, but there the
        // acknowledgement has been consumed.
        QTest::newRow("beyond the capacity") << 0 << hex("a1 a2 a3") << 2 << 20 << false;
        QTest::newRow("another port") << 1 << hex("a1") << 3 << 20 << true;
    }

    void expansionPortChecks()
    {
        QFETCH(int, echoOffset);
        QFETCH(QByteArray, data);
        QFETCH(int, capacity);
        QFETCH(int, expected);
        QFETCH(bool, ackRead);
        ConnectedShowPlayer s;
        s.player.echoOffset = echoOffset;
        s.player.expansionPorts.insert(1, data);
        // Four marker bytes follow the announced capacity. They must survive in each row, above
        // all where the reply is longer than the capacity.
        QByteArray buffer(capacity + 4, '#');
        int length = capacity;
        QCOMPARE(int(s.cx3.getExpansionPortData(1, reinterpret_cast<uchar*>(buffer.data()), &length)), expected);
        QCOMPARE(buffer.mid(capacity), QByteArray(4, '#'));
        if (expected == 0) {
            QCOMPARE(length, data.size());
            QCOMPARE(buffer.left(length), data);
        } else {
            // On failure length keeps the capacity the caller passed, so it must not be taken for
            // a number of received bytes.
            QCOMPARE(length, capacity);
        }
        QCOMPARE(unread(s).isEmpty(), ackRead);
    }

    void shortRepliesFail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::newRow("getDateTime") << "getDateTime" << 16;
        QTest::newRow("getFirmwareVersion") << "getFirmwareVersion" << 17;
        QTest::newRow("getButtonData") << "getButtonData" << 18;
        QTest::newRow("getButtonCal") << "getButtonCal" << 19;
        QTest::newRow("getPref") << "getPref" << 21;
        QTest::newRow("getMemoryInfo") << "getMemoryInfo" << 22;
    }

    void shortRepliesFail()
    {
        QFETCH(QString, name);
        QFETCH(int, expected);
        ConnectedShowPlayer s;
        // A short, damaged, wrongly coded or overlong reply and plain silence all end in the
        // request's own code, not in the one for a missing acknowledgement. Each fault lasts for
        // one answer, and the final call shows that none of them leaves the connection unusable.
        s.player.setFault(ShowPlayerPeer::ShortReply, 1);
        QCOMPARE(int(requestNamed(name)(s.cx3)), expected);
        s.player.setFault(ShowPlayerPeer::BadChecksum, 1);
        QCOMPARE(int(requestNamed(name)(s.cx3)), expected);
        s.player.setFault(ShowPlayerPeer::WrongReplyCode, 1);
        QCOMPARE(int(requestNamed(name)(s.cx3)), expected);
        s.player.setFault(ShowPlayerPeer::OverlongPacket, 1);
        QCOMPARE(int(requestNamed(name)(s.cx3)), expected);
        s.player.setSilent(true);
        QCOMPARE(int(requestNamed(name)(s.cx3)), expected);
        s.player.setSilent(false);
        QCOMPARE(int(requestNamed(name)(s.cx3)), 0);
    }

    void controllerList()
    {
        FakeFtdiBus bus;
        ShowPlayerPeer listed;
        ShowPlayerPeer foreign;
        ShowPlayerPeer slow;
        ShowPlayerPeer silent;
        silent.setSilent(true);
        const auto addChip = [&bus](ShowPlayerPeer* peer, const char* id, const char* userArea) -> FakeFtdiChip& {
            FakeFtdiChip& chip = bus.addChip();
            chip.setManufacturerId(id);
            chip.setUserAreaSize(4);
            chip.setUserArea(QByteArray::fromHex(userArea));
            chip.setPeer(peer);
            return chip;
        };
        addChip(&listed, "QL", "01000000");
        FakeFtdiChip& foreignChip = addChip(&foreign, "XY", "02000000");
        // "QLA" is listed although it is longer than "QL", so the manufacturer id is not compared
        // as a whole; "XY" is passed over without being sent a request.
        FakeFtdiChip& slowChip = addChip(&slow, "QLA", "03000000");
        FakeFtdiChip& silentChip = addChip(&silent, "QL", "04000000");
        bus.addChip().setBusy(true);
        // The first ping to the third chip goes unanswered.
        slow.setSilent(true);
        struct Once : FtdiChipPeer {
            ShowPlayerPeer* player;
            int seen = 0;
            void received(FakeFtdiChip& chip, const QByteArray& bytes) override
            {
                // The player is switched on before the second request is handed over, so that
                // request is already answered. The first one reaches it while it is still silent
                // and is lost.
                if (++seen > 1)
                    player->setSilent(false);
                player->received(chip, bytes);
            }
        } once;
        once.player = &slow;
        slowChip.setPeer(&once);

        // The null entry stands for old contents. A final size of 2 shows that the list is
        // replaced, not appended to.
        std::vector<CCx3USBInterface*> list{nullptr};
        CCx3USBInterface::getControllerList(list);
        // Two of five chips remain: the foreign one is skipped, the silent one is dropped after
        // its second ping and the busy one cannot be opened. The slow one answers its second ping
        // and keeps its place in bus order.
        QCOMPARE(int(list.size()), 2);
        QCOMPARE(list.at(0)->getSerialNumber(), quint32(1));
        QCOMPARE(list.at(1)->getSerialNumber(), quint32(3));
        QCOMPARE(list.at(0)->getState(), Cx3USB_Disconnected);
        QVERIFY(foreign.requests().isEmpty());
        QVERIFY2(!foreignChip.isOpen(), "every transport is closed again");
        QCOMPARE(countOf(slowChip.log()), 2);
        QCOMPARE(countOf(silentChip.log()), 2);
        QCOMPARE(listed.requests().size(), 1);
        QCOMPARE(listed.requests().at(0).payload, hex("01"));
        QCOMPARE(listed.requests().at(0).sequence, quint32(0));
        // The list holds plain pointers to objects that now belong to the caller.
        for (CCx3USBInterface* cx3 : list)
            delete cx3;
    }

private:
    // Counts pings by their writes. Two means the first attempt and one retry, with no disconnect
    // request after them.
    static int countOf(const QStringList& log)
    {
        int writes = 0;
        for (const QString& line : log)
            writes += line.startsWith(QLatin1String("write")) ? 1 : 0;
        return writes;
    }
};

// The moc file has to be included below because a class with Q_OBJECT is defined in this source
// file; without it the meta-object code would be missing at link time.
VERDALO_TEST_MAIN(TestCCx3USBInterface)
#include "tst_ccx3usbinterface.moc"
