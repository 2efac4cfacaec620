// The widget engine on the in-process chip bus: the frames it writes, how it
// finds its message among other bytes, every reply cut short, the output
// period both ways, the firmware upload, and where it closes the chip.

#include "enttec/enttecengine.h"
#include "enttec/enttecprotocol.h"
#include "enttecwidgetpeer.h"
#include "fakeftdibus.h"
#include "messagecapture.h"
#include "sleeprecorder.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace ZRRigcore;
using namespace Verdalo::Testing;
using Verdalo::Ftdi::FT_IO_ERROR;

namespace {

// Byte i holds i & 0xFF, so the values run from 0 to 255 and start again; in 513 bytes the last
// one is 0 once more. A lost or repeated byte shows as a break in the run.
QByteArray counting(int length)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i & 0xFF);
    return bytes;
}

// Builds the expected bytes independently of the engine: 7E, the label, the length with its low
// byte first, the data and E7, five bytes around the data. A length of 513 is 0x0201 and is
// written as 01 02.
QByteArray message(quint8 label, const QByteArray& data)
{
    QByteArray bytes;
    bytes.append(char(0x7E)).append(char(label)).append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
    return bytes.append(data).append(char(0xE7));
}

// One widget on one chip, the engine opened on it, the waits recorded.
struct Bench {
    // The order of the members matters: the bus must exist before the constructor adds a chip to
    // it, and the engine, declared last, is destroyed first, while the chip and the recorder are
    // still there.
    FakeFtdiBus bus;
    FakeFtdiChip& chip;
    EnttecWidgetPeer widget;
    SleepRecorder sleeps;
    EnttecEngine engine{40};

    // Without the widget nothing answers the engine. What it reads is then exactly what a test
    // queues on the chip, which suits tests of raw bytes.
    explicit Bench(bool withWidget = true)
        : chip(bus.addChip())
    {
        chip.setDescription("DMX USB PRO");
        if (withWidget)
            chip.setPeer(&widget);
    }

    // Clears the log, the messages and the waits that opening leaves behind, so that a test can
    // compare them whole against what it does itself. Tests of opening call the engine directly
    // instead.
    bool open()
    {
        const bool opened = engine.openDevice(0);
        chip.clearLog();
        widget.clearMessages();
        sleeps.clear();
        return opened;
    }
};

} // namespace

class TestEnttecEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendFrames_data()
    {
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QByteArray>("wire");

        // A start code and 512 channels. The row spells out the header bytes 7e 06 01 02, so
        // message() is not the sole witness for the length's byte order.
        const QByteArray dmx = counting(513);
        QTest::newRow("DMX 513") << 6 << 513 << true << (QByteArray::fromHex("7e060102") + dmx + QByteArray::fromHex("e7"));
        QTest::newRow("largest") << 7 << 1018 << true << message(7, counting(1018));
        QTest::newRow("one too many") << 6 << 1019 << false << QByteArray();
        // Empty data is a proper message, a header with length 0 and the end byte. A negative
        // length is refused.
        QTest::newRow("no data") << 10 << 0 << true << QByteArray::fromHex("7e0a0000e7");
        QTest::newRow("negative") << 6 << -1 << false << QByteArray();
    }

    void sendFrames()
    {
        QFETCH(int, label);
        QFETCH(int, length);
        QFETCH(bool, sent);
        QFETCH(QByteArray, wire);
        Bench bench(false);
        QVERIFY(bench.open());
        // A negative length can't size an array, so the buffer is empty for that row while the
        // call below still gets -1.
        const QByteArray data = counting(qMax(length, 0));
        MessageCapture capture;
        QCOMPARE(bench.engine.SendData(uchar(label), data.constData(), length), sent);
        QCOMPARE(bench.chip.written(), wire);
        // Checks the table's own entry: a message is its data plus five bytes, and a refused one
        // leaves nothing on the wire.
        QCOMPARE(wire.size(), sent ? qMax(length, 0) + 5 : 0);
        // The message is for too much data; the negative length is refused without it.
        QCOMPARE(capture.contains(QStringLiteral("EnttecEngine::SendData buffer too long!")), length == 1019);
    }

    // A DMX frame goes out with its start code in front of the channels.
    void sendWithFirstByte_data()
    {
        // The start code counts towards the 1018 bytes that a message can hold, so the channels
        // end at 1017. No channels at all still makes a message, with the start code as its one
        // data byte.
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::newRow("512 channels") << 512 << true;
        QTest::newRow("start code alone") << 0 << true;
        QTest::newRow("largest") << 1017 << true;
        QTest::newRow("one too many") << 1018 << false;
        QTest::newRow("negative") << -1 << false;
    }

    void sendWithFirstByte()
    {
        QFETCH(int, length);
        QFETCH(bool, sent);
        Bench bench(false);
        QVERIFY(bench.open());
        const QByteArray channels = counting(qMax(length, 0));
        QCOMPARE(bench.engine.SendData(7, 0x7A, channels.constData(), length), sent);
        QCOMPARE(bench.chip.written(), sent ? message(7, QByteArray(1, '\x7a') + channels) : QByteArray());
    }

    // The tick may render its frame into the engine's own message: it goes
    // out as rendered, also when handed over from elsewhere in that message,
    // stays there for the next send and gives way to the next message.
    void framesRenderedInPlace_data()
    {
        // The offset counts from the first channel in the engine's message. In front of it lie the
        // start code and the four header bytes, so -5 points at the 7E itself. With 1 and -1 the
        // source overlaps its destination from either side, and with -5 the channels have to be
        // moved before the header is written over them.
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("length");
        QTest::newRow("at the frame's channels") << 0 << 512;
        QTest::newRow("largest at the frame's channels") << 0 << 1017;
        QTest::newRow("one byte on") << 1 << 512;
        QTest::newRow("one byte before") << -1 << 512;
        QTest::newRow("where the header goes") << -5 << 512;
    }

    void framesRenderedInPlace()
    {
        QFETCH(int, offset);
        QFETCH(int, length);
        Bench bench(false);
        QVERIFY(bench.open());
        // The inverted count starts FF, FE and so on, and differs at every position from the plain
        // count sent later, so that bytes left over from this frame would be noticed there.
        QByteArray channels = counting(length);
        for (char& channel : channels)
            channel = char(~channel);
        uchar* rendered = bench.engine.frameChannels() + offset;
        memcpy(rendered, channels.constData(), size_t(length));
        const QByteArray frame = message(6, QByteArray(1, '\0') + channels);

        QVERIFY(bench.engine.SendData(6, 0, rendered, length));
        // Nothing is rendered again here: the channels must still lie in their proper place after
        // the first send, wherever that one took them from.
        QVERIFY(bench.engine.SendData(6, 0, bench.engine.frameChannels(), length));
        QCOMPARE(bench.chip.written(), frame + frame);

        bench.chip.clearWritten();
        const QByteArray request = counting(30);
        const QByteArray ownFrame = counting(512);
        // The short request goes through the same message and overwrites its beginning. The frame
        // after it must come out whole, with neither the request nor the old rendering in it.
        QVERIFY(bench.engine.SendData(7, request.constData(), request.size()));
        QVERIFY(bench.engine.SendData(6, 0, ownFrame.constData(), ownFrame.size()));
        QCOMPARE(bench.chip.written(), message(7, request) + message(6, QByteArray(1, '\0') + ownFrame));
    }

    void sendFailures()
    {
        Bench bench(false);
        QVERIFY2(!bench.engine.SendData(6, "\0", 1), "nothing is open");
        QVERIFY(bench.open());
        // The chip takes no bytes but reports no error, so the engine has to notice the short
        // count itself.
        bench.chip.setWriteStalled(true);
        MessageCapture capture;
        QVERIFY(!bench.engine.SendData(6, "\0", 1));
        QVERIFY(capture.contains(QStringLiteral("EnttecEngine::SendData underwrite!")));
        bench.chip.setWriteStalled(false);
        // One write fails and the next goes through. SendData does not try again by itself, and a
        // failed send leaves the chip open for the caller's next attempt.
        bench.chip.failCall(FakeFtdiChip::Write, FT_IO_ERROR, 1);
        QVERIFY(!bench.engine.SendData(6, "\0", 1));
        QVERIFY(bench.engine.SendData(6, "\0", 1));
    }

    // The scan looks for 7E followed by the wanted label and doesn't skip over other messages by
    // their length. In the row with 7e0a inside another message it therefore starts there, reads
    // the following e7 7e as the length 0x7EE7, which is above 512, and gives up although the real
    // reply follows.
    void receive_data()
    {
        QTest::addColumn<QByteArray>("incoming");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("copied");

        const QByteArray serial = message(10, QByteArray::fromHex("78563412"));
        QTest::newRow("alone") << serial << 4 << 4 << QByteArray::fromHex("78563412");
        QTest::newRow("after noise and another label")
            << (QByteArray::fromHex("0102e7") + message(3, QByteArray::fromHex("0a7e03")) + serial) << 4 << 4
            << QByteArray::fromHex("78563412");
        // Another message's bytes are scanned like any others.
        QTest::newRow("start and label inside another message")
            << (message(3, QByteArray::fromHex("7e0a")) + serial) << 4 << 0 << QByteArray();
        // The second 7E is not the wanted label but may be a start byte of its own. If it were
        // dropped together with the first one, the 0a after it would be missed.
        QTest::newRow("start byte as label") << QByteArray::fromHex("7e7e0a0100" "55" "e7") << 4 << 1
                                             << QByteArray::fromHex("55");
        // The announced length is 4, but the caller has room for 2: the rest is dropped, and the
        // result is the number of bytes copied, not the length announced.
        QTest::newRow("cut to capacity") << serial << 2 << 2 << QByteArray::fromHex("7856");
        // The length bytes 01 02 mean 513, one above the limit, so the reply is refused although
        // it is complete. The next row shows that 512 still passes.
        QTest::newRow("513 announced") << (QByteArray::fromHex("7e0a0102") + counting(513) + QByteArray::fromHex("e7"))
                                       << 4 << 0 << QByteArray();
        QTest::newRow("512 announced") << message(10, counting(512)) << 600 << 512 << counting(512);
        // Four bytes are announced and two arrive. A message that is cut short or lacks its E7
        // counts as none, even where all its data came in, as in the rows below.
        QTest::newRow("short data") << QByteArray::fromHex("7e0a04007856") << 4 << 0 << QByteArray();
        QTest::newRow("bad end byte") << QByteArray::fromHex("7e0a01005500") << 4 << 0 << QByteArray();
        QTest::newRow("no end byte") << QByteArray::fromHex("7e0a010055") << 4 << 0 << QByteArray();
        QTest::newRow("silence") << QByteArray() << 4 << 0 << QByteArray();
        QTest::newRow("only other labels") << message(5, QByteArray::fromHex("0001")) << 4 << 0 << QByteArray();

        // Each round adds 21 bytes, 16 of them start bytes, which makes the scan begin anew over
        // and over. The first loop ends at 191 * 21 = 4011 bytes and the second at 239 * 21 =
        // 5019. The reply behind the former is found and the one behind the latter is not, so the
        // search is bounded and a talkative widget can't hold the caller for ever.
        QByteArray chatter;
        while (chatter.size() < 4000)
            chatter.append(message(9, QByteArray(16, '\x7e')));
        QTest::newRow("4000 bytes of chatter first") << (chatter + serial) << 4 << 4 << QByteArray::fromHex("78563412");
        while (chatter.size() < 5000)
            chatter.append(message(9, QByteArray(16, '\x7e')));
        QTest::newRow("endless chatter") << (chatter + serial) << 4 << 0 << QByteArray();
    }

    void receive()
    {
        QFETCH(QByteArray, incoming);
        QFETCH(int, capacity);
        QFETCH(int, result);
        QFETCH(QByteArray, copied);
        Bench bench(false);
        QVERIFY(bench.open());
        bench.chip.queueReply(incoming);
        // Filled with a marker byte, so that a write past the returned count shows, also when the
        // reply is rejected and the count is 0.
        QByteArray buffer(capacity, '\xCC');
        QCOMPARE(bench.engine.ReceiveData(10, buffer.data(), uint(capacity), false), result);
        QCOMPARE(buffer.left(result), copied);
        QVERIFY2(buffer.mid(result).count('\xCC') == capacity - result, "nothing beyond the result is written");
    }

    void probeShortensTheReadTimeout()
    {
        Bench bench(false);
        QVERIFY(bench.open());
        uchar buffer[4];
        // The last argument asks for a probe, a quick look for a reply that may well not come. The
        // read timeout drops from 200 to 20 for it and must be back at 200 afterwards, even when
        // nothing was found, or later replies would be cut off too early.
        QCOMPARE(bench.engine.ReceiveData(5, buffer, 4, true), 0);
        QCOMPARE(bench.chip.log().first(), QStringLiteral("timeouts 20 200"));
        QCOMPARE(bench.chip.log().last(), QStringLiteral("timeouts 200 200"));
        QCOMPARE(bench.chip.readTimeoutMs(), 200u);
    }

    void openAndClose()
    {
        Bench bench(false);
        QVERIFY(bench.engine.openDevice(0));
        // The whole log of a successful open, so a further call or another order fails here.
        QCOMPARE(bench.chip.log(), QStringList({"open", "timeouts 200 200", "purge 1"}));
        QCOMPARE(bench.sleeps.waits(), QList<int>({750}));

        // Opening again lets go of the chip first instead of losing the handle.
        bench.chip.clearLog();
        QVERIFY(bench.engine.openDevice(0));
        QCOMPARE(bench.chip.log().first(), QStringLiteral("close"));

        // Closing twice must be harmless, since the engine also closes the chip by itself when a
        // request goes unanswered.
        bench.engine.closeDevice();
        bench.engine.closeDevice();
        QVERIFY(!bench.chip.isOpen());
        QVERIFY(!bench.engine.isOpen());

        bench.sleeps.clear();
        bench.chip.setBusy(true);
        QVERIFY(!bench.engine.openDevice(0));
        // Three attempts with a wait before each, then the open is given up.
        QCOMPARE(bench.sleeps.waits(), QList<int>({750, 750, 750}));
        QVERIFY(!bench.engine.isOpen());

        bench.chip.setBusy(false);
        // Two failures use up the first two attempts, so the open succeeds on the last one.
        bench.chip.failCall(FakeFtdiChip::Open, FT_IO_ERROR, 2);
        QVERIFY2(bench.engine.openDevice(0), "the third attempt opens");
    }

    void enumeration_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<bool>("supported");
        // The text is searched for anywhere in the description and without regard to case. An
        // empty description, which a chip may give when it can't be read, matches nothing.
        QTest::newRow("widget") << QByteArray("DMX USB PRO") << true;
        QTest::newRow("converter, any case") << QByteArray("usb SERIAL Converter") << true;
        QTest::newRow("inside a longer text") << QByteArray("Portiva dmx usb pro B") << true;
        QTest::newRow("other chip") << QByteArray("Cuebox 3") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void enumeration()
    {
        QFETCH(QByteArray, description);
        QFETCH(bool, supported);
        Bench bench(false);
        bench.chip.setDescription(description);
        QCOMPARE(bench.engine.getDeviceCount(), 1);
        QCOMPARE(bench.engine.getDeviceDescription(0), QString::fromLatin1(description));
        QCOMPARE(bench.engine.isSupportedDescription(0), supported);
        // There is one chip, so index 1 is past the end and -1 before the start. Both get an empty
        // or negative answer rather than a read outside the list.
        QCOMPARE(bench.engine.getDeviceDescription(1), QString());
        QVERIFY(!bench.engine.isSupportedDescription(-1));
        QVERIFY2(!bench.chip.log().contains(QStringLiteral("open")), "listing opens nothing");
        bench.bus.failCount(FT_IO_ERROR);
        // An error while counting is reported as no devices, so a caller's loop over the count
        // simply doesn't run.
        QCOMPARE(bench.engine.getDeviceCount(), 0);
    }

    void serialNumber()
    {
        Bench bench;
        bench.widget.serial = 0x12345678;
        QVERIFY(bench.open());
        const quint64 serial = bench.engine.getSerialNumber();
        // The reply holds the 32 bits of the widget, and the engine puts 0x454E above them.
        QCOMPARE(serial, Q_UINT64_C(0x454E12345678));
        QCOMPARE(bench.widget.messages().first().label, quint8(10));
        QCOMPARE(bench.widget.messages().first().data, QByteArray(2, '\0'));
        QVERIFY(bench.engine.isOpen());
    }

    // Each reply of each request, whole and cut at every length: a cut
    // reply counts as none and the engine lets go of the chip.
    void cutReplies_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("shortBy");
        QTest::addColumn<bool>("answered");
        // Makes one row for each length from whole down to nothing. The reply counts as answered
        // while at least the used bytes are left: the version reply has 5 bytes of which 2 are
        // needed, so the rows with 5, 4, 3 and 2 bytes succeed and those with 1 and 0 fail.
        const auto rows = [](const char* operation, int replySize, int used) {
            for (int shortBy = 0; shortBy <= replySize; ++shortBy)
                QTest::addRow("%s %d of %d", operation, replySize - shortBy, replySize)
                    << QString::fromLatin1(operation) << shortBy << (replySize - shortBy >= used);
        };
        rows("serial", 4, 4);
        rows("version", 5, 2);
        rows("period", 5, 5);
        rows("set period", 5, 5);
        rows("page", 4, 4);
    }

    void cutReplies()
    {
        QFETCH(QString, operation);
        QFETCH(int, shortBy);
        QFETCH(bool, answered);
        Bench bench;
        // The version and the rate are set to known values, so a full reply can be told from the 0
        // that stands for failure. A rate of 20 reads as 1000 / 20 = 50 ms.
        bench.widget.firmwareVersion = 0x0164;
        bench.widget.setOutputRate(20);
        QVERIFY(bench.open());
        bench.widget.setReplyShortBy(shortBy);
        if (operation == QLatin1String("serial")) {
            QCOMPARE(bench.engine.getSerialNumber(), answered ? Q_UINT64_C(0x454E12345678) : 0u);
        } else if (operation == QLatin1String("version")) {
            QCOMPARE(bench.engine.getFirmwareVersion(), answered ? quint16(0x0164) : quint16(0));
        } else if (operation == QLatin1String("period")) {
            QCOMPARE(bench.engine.refreshRate(), answered ? 50 : 0);
        } else if (operation == QLatin1String("set period")) {
            QCOMPARE(bench.engine.setRefreshRate(25), answered);
            // The parameters are read before they are written. If that reply is cut, label 4 must
            // not be sent, because it would carry settings that were never received.
            QCOMPARE(bench.widget.labels().contains(4), answered);
        } else {
            const QByteArray image(6144, '\x11');
            QCOMPARE(bench.engine.uploadFirmware(image.constData(), image.size()), answered);
        }
        // A cut reply ends with the chip closed, for each of the five operations. A complete one
        // leaves it open.
        QCOMPARE(bench.engine.isOpen(), answered);
        QCOMPARE(bench.chip.isOpen(), answered);
    }

    void silentWidgetClosesTheChip_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char* operation : {"serial", "version", "period", "set period", "upload"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }

    void silentWidgetClosesTheChip()
    {
        QFETCH(QString, operation);
        Bench bench;
        QVERIFY(bench.open());
        // Silenced after opening, which needs no reply, so the operation itself is what meets the
        // silence.
        bench.widget.setSilent(true);
        bool answered = true;
        if (operation == QLatin1String("serial"))
            answered = bench.engine.getSerialNumber() != 0;
        else if (operation == QLatin1String("version"))
            answered = bench.engine.getFirmwareVersion() != 0;
        else if (operation == QLatin1String("period"))
            answered = bench.engine.refreshRate() != 0;
        else if (operation == QLatin1String("set period"))
            answered = bench.engine.setRefreshRate(40);
        else
            answered = bench.engine.uploadFirmware(QByteArray(6144, 'x').constData(), 6144);
        // The three reading calls report failure as 0 and the other two as false.
        QVERIFY(!answered);
        QVERIFY(!bench.chip.isOpen());
        // Each request was asked twice for its reply.
        QVERIFY(bench.chip.log().filter(QStringLiteral("read 1")).size() >= 2);
    }

    void setPeriod_data()
    {
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("rateSent");
        // The rate is 1000 divided by the period: 25 ms gives 40. At 20 ms it would be 50 and is
        // capped at 40. At 1500 ms the whole-number division gives 0, which is raised to 1,
        // because a rate of 0 means something else to the widget, as readPeriod shows.
        QTest::newRow("25 ms") << 25 << true << 40;
        QTest::newRow("20 ms, capped") << 20 << true << 40;
        QTest::newRow("1 ms, capped") << 1 << true << 40;
        QTest::newRow("40 ms") << 40 << true << 25;
        QTest::newRow("1000 ms") << 1000 << true << 1;
        QTest::newRow("1500 ms, slowest") << 1500 << true << 1;
        // Zero can't be divided by and a negative period has no rate, so both are refused. The -1
        // marks rows in which nothing is sent.
        QTest::newRow("0 ms") << 0 << false << -1;
        QTest::newRow("-5 ms") << -5 << false << -1;
    }

    void setPeriod()
    {
        QFETCH(int, periodMs);
        QFETCH(bool, result);
        QFETCH(int, rateSent);
        Bench bench;
        // Two values that are easy to spot, to show that they come back to the widget unchanged.
        bench.widget.breakTime = 0x11;
        bench.widget.markAfterBreak = 0x22;
        QVERIFY(bench.open());
        QCOMPARE(bench.engine.setRefreshRate(periodMs), result);
        if (rateSent < 0) {
            // The period is checked before the widget is asked for anything, so not even the read
            // request goes out.
            QVERIFY(bench.chip.written().isEmpty());
            QVERIFY2(bench.engine.isOpen(), "a refused period leaves the chip open");
            return;
        }
        const QList<EnttecWidgetPeer::Message> messages = bench.widget.messages();
        // Label 3 reads the widget's parameters and label 4 writes them back with the new rate as
        // the last byte. The break time and the mark after break are taken from the reply, so that
        // changing the rate does not alter them.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).label, quint8(3));
        QCOMPARE(messages.at(0).data, QByteArray(2, '\0'));
        QCOMPARE(messages.at(1).label, quint8(4));
        QCOMPARE(messages.at(1).data, QByteArray::fromHex("00001122") + char(rateSent));
        QCOMPARE(int(bench.widget.outputRate()), rateSent);
        QCOMPARE(bench.sleeps.waits(), QList<int>({1000}));
    }

    void setPeriodSendsTheRequestTwice()
    {
        Bench bench;
        QVERIFY(bench.open());
        // The first write is the parameter request. Its failure leads to a purge and a second try,
        // and the setting then goes through with 1000 / 50 = 20.
        bench.chip.failCall(FakeFtdiChip::Write, FT_IO_ERROR, 1);
        QVERIFY(bench.engine.setRefreshRate(50));
        QVERIFY(bench.chip.log().contains(QStringLiteral("purge 2")));
        QCOMPARE(bench.widget.outputRate(), quint8(20));

        // With both tries failing, the call gives up and closes the chip.
        bench.chip.failCall(FakeFtdiChip::Write, FT_IO_ERROR, 2);
        QVERIFY(!bench.engine.setRefreshRate(50));
        QVERIFY(!bench.chip.isOpen());
    }

    void readPeriod_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("periodMs");
        QTest::newRow("40/s") << 40 << 25;
        QTest::newRow("1/s") << 1 << 1000;
        // 1000 / 3 is cut to 333, not rounded. A rate of 0 is no divisor; it stands for the
        // fastest output and reads as 22 ms.
        QTest::newRow("3/s") << 3 << 333;
        QTest::newRow("fastest") << 0 << 22;
    }

    void readPeriod()
    {
        QFETCH(int, rate);
        QFETCH(int, periodMs);
        Bench bench;
        bench.widget.setOutputRate(quint8(rate));
        QVERIFY(bench.open());
        QCOMPARE(bench.engine.refreshRate(), periodMs);
        QCOMPARE(bench.widget.messages().size(), 1);
        // The widget's rate is changed behind the engine's back. The old period still comes back
        // and no second message goes out, so the engine keeps the value it read first.
        bench.widget.setOutputRate(7);
        QCOMPARE(bench.engine.refreshRate(), periodMs);
        QVERIFY2(bench.widget.messages().size() == 1, "the period is read once");
    }

    void uploadRefusesOtherSizes_data()
    {
        QTest::addColumn<int>("size");
        // One byte less than 96 pages of 64, then exactly 97 pages, then nothing. What counts is
        // the number of whole pages, so sizes from 6144 to 6207 are accepted, as the rows of
        // upload() show.
        QTest::newRow("6143") << 6143;
        QTest::newRow("6208") << 6208;
        QTest::newRow("empty") << 0;
    }

    void uploadRefusesOtherSizes()
    {
        QFETCH(int, size);
        Bench bench;
        QVERIFY(bench.open());
        // At least one byte, so that the pointer is to real data even when the size passed is 0.
        const QByteArray image(qMax(size, 1), 'x');
        QVERIFY(!bench.engine.uploadFirmware(image.constData(), size));
        QVERIFY(bench.chip.written().isEmpty());
        // The size is checked before the first wait and the first write, so a wrong image can't
        // put the widget into its upload state.
        QVERIFY(bench.sleeps.waits().isEmpty());
        QVERIFY(bench.engine.isOpen());
    }

    void upload_data()
    {
        QTest::addColumn<int>("size");
        // Progress is measured against the full size, though the bytes after the 96th page are not
        // sent. It then stops short of 100: 614400 / 6200 gives 99 and 614400 / 6207 gives 98.
        QTest::addColumn<int>("lastProgress");
        QTest::newRow("6144") << 6144 << 100;
        QTest::newRow("6200") << 6200 << 99;
        QTest::newRow("6207") << 6207 << 98;
    }

    void upload()
    {
        QFETCH(int, size);
        QFETCH(int, lastProgress);
        Bench bench;
        QVERIFY(bench.open());
        const QByteArray image = counting(size);
        QSignalSpy progress(&bench.engine, &EnttecEngine::updateFirmwareProgress);
        QVERIFY(bench.engine.uploadFirmware(image.constData(), size));

        QCOMPARE(bench.widget.pagesTaken(), 96);
        // Bytes beyond 6144 are left out; the widget's image ends with the last whole page.
        QCOMPARE(bench.widget.image(), image.left(6144));
        // Label 1 asks for reprogramming and has to come before the pages, which go out under
        // label 2.
        QCOMPARE(bench.widget.labels().first(), quint8(1));
        QCOMPARE(bench.widget.labels().count(2), 96);
        QCOMPARE(progress.count(), 96);
        // After k pages, 64 * k bytes are done, and as a percentage of the size that is 6400 * k /
        // size, cut to a whole number. The first page of 6144 bytes gives 6400 / 6144 = 1.
        for (int k = 1; k <= 96; ++k)
            QCOMPARE(progress.at(k - 1).at(0).toInt(), 6400 * k / size);
        QCOMPARE(progress.first().at(0).toInt(), 1);
        QCOMPARE(progress.last().at(0).toInt(), lastProgress);

        // 900 after the request, two waits of 150 for each page and 1000 at the end make 194 waits
        // in all.
        QList<int> waits({900});
        for (int k = 0; k < 96; ++k)
            waits << 150 << 150;
        waits << 1000;
        QCOMPARE(bench.sleeps.waits(), waits);
    }

    void pageAcceptedOnTheSecondReceive()
    {
        Bench bench;
        QVERIFY(bench.open());
        const QByteArray image(6144, 'x');
        QSignalSpy progress(&bench.engine, &EnttecEngine::updateFirmwareProgress);
        // The first read of the first page's reply fails; its second receive
        // still finds the reply.
        bench.chip.failCall(FakeFtdiChip::Read, FT_IO_ERROR, 1);
        QVERIFY(bench.engine.uploadFirmware(image.constData(), image.size()));
        QCOMPARE(progress.count(), 96);
        // The first page waits three times instead of twice, the third being for the second
        // receive; the fourth 150 already belongs to the next page.
        QCOMPARE(bench.sleeps.waits().mid(1, 4), QList<int>({150, 150, 150, 150}));
        // The request's wait, two for each page, the extra one and the final one: 195, one more
        // than a smooth upload takes. The page is not sent again, so progress still comes 96
        // times.
        QCOMPARE(bench.sleeps.waits().size(), 1 + 2 * 96 + 1 + 1);
    }

    void refusedPageStopsTheUpload()
    {
        Bench bench;
        QVERIFY(bench.open());
        // Pages count from 0, so pages 0 to 4 are accepted and report progress. The sixth message
        // carries page 5, its refusal ends the upload, and no further page is sent.
        bench.widget.setRefusedPagesFrom(5);
        QSignalSpy progress(&bench.engine, &EnttecEngine::updateFirmwareProgress);
        QVERIFY(!bench.engine.uploadFirmware(QByteArray(6144, 'x').constData(), 6144));
        QCOMPARE(progress.count(), 5);
        QCOMPARE(bench.widget.labels().count(2), 6);
        QVERIFY2(bench.engine.isOpen(), "a refused page leaves the chip open");
    }

    void reprogramRequestNotTaken()
    {
        Bench bench;
        QVERIFY(bench.open());
        bench.chip.failCall(FakeFtdiChip::Write, FT_IO_ERROR, 1);
        QVERIFY(bench.engine.uploadFirmware(QByteArray(6144, 'x').constData(), 6144));
        // The first request is lost, so after 900 the engine waits another 1000 before it asks
        // again, and the upload then runs as usual.
        QCOMPARE(bench.sleeps.waits().mid(0, 2), QList<int>({900, 1000}));

        // Opening again clears the recorded waits, so the list below holds those of the second
        // upload alone.
        QVERIFY(bench.open());
        bench.chip.failCall(FakeFtdiChip::Write, FT_IO_ERROR, 2);
        QVERIFY(!bench.engine.uploadFirmware(QByteArray(6144, 'x').constData(), 6144));
        // Both requests failed. The list ends after the second wait, so no page was tried, and the
        // chip is closed.
        QCOMPARE(bench.sleeps.waits(), QList<int>({900, 1000}));
        QVERIFY(!bench.chip.isOpen());
    }
};

// Provides main() with an event loop but no GUI, so the tests also run without a display.
QTEST_GUILESS_MAIN(TestEnttecEngine)
#include "tst_enttecengine.moc"
