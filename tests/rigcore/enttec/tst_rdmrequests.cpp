// The RDM requests of the interface against simulated responders on the
// widget's line: the bytes of a request, the transaction numbers, what a
// reply must be to count, the fixture requests and their failure values,
// and the RDM rows of the device's fixture operations. The waits are
// recorded, not spent.

#include "messagecapture.h"
#include "rdmtestwidget.h"

#include <QtTest>

#include <functional>

using namespace ZRRigcore;
using namespace ZRRigcore::RdmProtocol;
using namespace Verdalo::Testing;

namespace {

// A UID is 48 bits: the upper 16 (0x4C4D) and the lower 32 (0x00000042). FixtureText is the same
// value as the helper prints it in its log lines, four hex digits, a colon and eight more, so the
// two constants must change together.
const quint64 FixtureUid = Q_UINT64_C(0x4C4D00000042);
const QString FixtureText = QStringLiteral("4c4d:00000042");

// Joins the two PID bytes, high byte first. The quint8 casts matter because char may be signed:
// without them a byte such as 0xF0 would sign-extend and spoil the upper half.
quint16 pidOf(const QByteArray& message)
{
    return quint16((quint8(message[OffParameterId]) << 8) | quint8(message[OffParameterId + 1]));
}

// Reads UidSize bytes from offset, most significant first, shifting what it has by eight bits per
// byte. The caller must make sure that offset + UidSize lies within the bytes.
quint64 uidAt(const QByteArray& bytes, int offset)
{
    quint64 uid = 0;
    for (int i = 0; i < UidSize; ++i)
        uid = (uid << 8) | quint8(bytes[offset + i]);
    return uid;
}

// Appends the plain 16-bit sum of the bytes, start code included, high byte first. The bytes CC 01
// add up to 0x00CD, so 00 CD follows them. The argument is a copy, so the caller's message stays
// as it was.
QByteArray withChecksum(QByteArray bytes)
{
    quint16 sum = 0;
    for (char c : bytes)
        sum = quint16(sum + quint8(c));
    bytes.append(char(sum >> 8));
    bytes.append(char(sum));
    return bytes;
}

// Renews the checksum after a field was changed, so that a test fails on that field and not on the
// sum. The message must begin at its start code, without the widget's status byte, and reach at
// least to its length byte. That byte counts what precedes the checksum. If it claims more than is
// there, the reply is left alone; bytes behind the checksum are kept.
void fixChecksum(QByteArray& reply)
{
    const int length = quint8(reply[OffMessageLength]);
    if (length + ChecksumSize <= reply.size())
        reply = withChecksum(reply.left(length)) + reply.mid(length + ChecksumSize);
}

using Mutation = std::function<void(QByteArray&)>;

} // namespace

// QtTest keeps data columns as meta types, so addColumn and QFETCH need this for a std::function.
// The macro specialises a Qt template and has to stand outside any namespace.
Q_DECLARE_METATYPE(Mutation)

class TestRdmRequests : public QObject
{
    Q_OBJECT

    quint32 nextSerial = 0x0A000001;

    // A widget of its own per test, with one good responder.
    std::unique_ptr<RdmTestWidget> widget(quint16 firmware = 0x0203)
    {
        // QtTest runs all functions on one object, so the serial counts up from test to test and
        // no two widgets here share one. Tests that need it read it back from the peer instead of
        // assuming a number.
        auto w = std::make_unique<RdmTestWidget>(nextSerial++, firmware);
        w->peer.rdmLine().add(FixtureUid);
        return w;
    }

private Q_SLOTS:
    // Compares a whole SET request byte for byte. The caller's address is zero-based and the
    // wire's is one-based, so address 0 leaves as 0001 and the responder ends up at 1.
    void setStartAddressSendsTheWholeMessage()
    {
        auto w = widget();
        QVERIFY(w->device);
        RDMHelper helper(w->device);
        QVERIFY(helper.setDMXStartAddress(FixtureUid, 0));
        const QList<QByteArray> sent = w->rdmRequests();
        QCOMPARE(sent.size(), 1);
        // The length byte 1a is 26: a 24-byte header and two bytes of data, without the checksum.
        // The source UID is 454e followed by the widget's serial. That serial is padded to eight
        // digits because 0x0A000001 prints as only seven, and the field must fill four bytes.
        const QByteArray expected = withChecksum(QByteArray::fromHex("cc011a" "4c4d00000042") + QByteArray::fromHex("454e")
                                                 + QByteArray::fromHex(QByteArray::number(w->peer.serial, 16).rightJustified(8, '0'))
                                                 + QByteArray::fromHex("01010000003000f0020001"));
        QCOMPARE(sent.first().toHex(), expected.toHex());
        QCOMPARE(w->peer.labels(), QList<quint8>({7}));
        QCOMPARE(w->peer.rdmLine().responder(0).startAddress, 1);
        // Exactly one wait is recorded, so the request was sent once and its reply read after the
        // SET delay.
        QCOMPARE(w->sleeps.waits(), QList<int>({RDMHelper::SetReplyWaitMs}));
    }

    // The transaction number is one byte and starts at 1. The 255th request carries 255 and the
    // 256th wraps to 0, so 0 is a valid number. The results of identify are not looked at, only
    // the bytes sent.
    void transactionNumbersWrap()
    {
        auto w = widget();
        QVERIFY(w->device);
        RDMHelper helper(w->device);
        for (int i = 0; i < 256; ++i)
            helper.identify(FixtureUid, false);
        const QList<QByteArray> sent = w->rdmRequests();
        QCOMPARE(sent.size(), 256);
        QCOMPARE(quint8(sent.at(0)[OffTransaction]), quint8(1));
        QCOMPARE(quint8(sent.at(254)[OffTransaction]), quint8(255));
        QCOMPARE(quint8(sent.at(255)[OffTransaction]), quint8(0));
    }

    // A discovery request goes to the broadcast UID and under widget label 11, where the SET
    // request above uses label 7. With one unmuted responder on the line its UID comes back
    // undisturbed.
    void discoveryRequestBytes()
    {
        auto w = widget();
        QVERIFY(w->device);
        RDMHelper helper(w->device);
        quint64 found = 0;
        QCOMPARE(helper.sendDiscUniqueBranch(1, Q_UINT64_C(0x000000000001), Q_UINT64_C(0x7FFFFFFFFFFF), found),
                 RDMHelper::Ok);
        QCOMPARE(found, FixtureUid);
        const QByteArray request = w->rdmRequests().value(0);
        QCOMPARE(w->peer.labels(), QList<quint8>({11}));
        QCOMPARE(uidAt(request, OffDestination), BroadcastUid);
        QCOMPARE(quint8(request[OffCommandClass]), quint8(DiscoveryCommand));
        QCOMPARE(pidOf(request), quint16(DiscUniqueBranch));
        // Starts one byte before the data, at the data length: 0c is 12, two UIDs of six bytes,
        // the lower bound first and then the upper one.
        QCOMPARE(request.mid(OffData - 1, 13).toHex(), QByteArray("0c0000000000017fffffffffff"));
        // A muted responder stays silent in later searches. The second branch therefore covers the
        // fixture's UID and still ends in NoReply.
        QCOMPARE(helper.sendDiscMute(1, FixtureUid), RDMHelper::Ok);
        QVERIFY(w->peer.rdmLine().responder(0).isMuted());
        QCOMPARE(helper.sendDiscUniqueBranch(1, 0, Q_UINT64_C(0x7FFFFFFFFFFF), found), RDMHelper::NoReply);
        QCOMPARE(helper.sendDiscMute(1, FixtureUid + 1), RDMHelper::NoReply);
    }

    // Each row changes one good reply and names the result and the log text that must follow. A
    // mutation gets the widget's whole answer: byte 0 is the widget's status and the RDM message
    // begins at byte 1. An empty text means that nothing may be logged.
    void replyChecks_data()
    {
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("line");
        const QString invalid = QStringLiteral(" validatePacket FAILED");
        // Overwrites one byte of the message, with offset counted from the start code, hence the
        // added 1 for the status byte. The message is cut off and its checksum renewed, so that
        // the check of this one field decides the row.
        const auto put = [](int offset, quint8 value) {
            return Mutation([=](QByteArray& r) {
                r[1 + offset] = char(value);
                QByteArray message = r.mid(1);
                fixChecksum(message);
                r = r.left(1) + message;
            });
        };
        QTest::newRow("ack") << Mutation([](QByteArray&) {}) << true << QString();
        QTest::newRow("no reply") << Mutation([](QByteArray& r) { r.clear(); }) << false
                                  << QStringLiteral(" readReply FAILED -> 2");
        QTest::newRow("widget status") << Mutation([](QByteArray& r) { r[0] = 1; }) << false
                                       << QStringLiteral(" readReply FAILED -> 1");
        // One status byte and a message one byte under the minimum, so the total is exactly
        // MinReplySize.
        QTest::newRow("short") << Mutation([](QByteArray& r) { r.truncate(1 + MinReplySize - 1); }) << false << invalid;
        // The message still holds two data bytes and a length of 26, which calls for a data length
        // of 2. The claimed 1 contradicts that, although the checksum is right.
        QTest::newRow("PDL not length - 24") << put(OffDataLength, 1) << false << invalid;
        // The sum of 24 and 232 is 256, which does not fit the length byte and is stored as 0. The
        // row is put together by hand because put() changes a single byte and cannot make the
        // message longer.
        QTest::newRow("PDL 232") << Mutation([](QByteArray& r) {
            r.truncate(1 + OffData);
            r[1 + OffDataLength] = char(232);
            r[1 + OffMessageLength] = char((HeaderSize + 232) & 0xFF);
            r.append(QByteArray(232 + ChecksumSize, '\x01'));
        }) << false << invalid;
        QTest::newRow("wrong source") << put(OffSource, 0x4D) << false << invalid;
        // Offset 5 is the last byte of the widget's own UID, the low byte of its serial. The
        // serials start at 0x0A000001, so 0 differs from it in this run.
        QTest::newRow("wrong destination") << put(OffDestination + 5, 0x00) << false << invalid;
        QTest::newRow("wrong transaction") << put(OffTransaction, 0x77) << false << invalid;
        QTest::newRow("wrong class") << put(OffCommandClass, GetCommand) << false << invalid;
        QTest::newRow("wrong PID") << put(OffParameterId, 0x01) << false << invalid;
        QTest::newRow("wrong start code") << put(OffStartCode, 0xCE) << false << invalid;
        // This row and the next are well-formed replies that carry no value. The GET returns false
        // for them without a log line, unlike for the invalid ones above.
        QTest::newRow("NACK") << put(OffResponseType, ResponseNackReason) << false << QString();
        QTest::newRow("ACK_TIMER") << put(OffResponseType, ResponseAckTimer) << false << QString();
    }

    // Runs one GET of the start address against the changed reply and checks result, log, data and
    // waits together.
    void replyChecks()
    {
        QFETCH(Mutation, mutation);
        QFETCH(bool, result);
        QFETCH(QString, line);
        auto w = widget();
        QVERIFY(w->device);
        RdmResponder& responder = w->peer.rdmLine().responder(0);
        // The script takes over the line: it lets the real responder answer, puts the status byte
        // 0 in front and then applies the row's change. The reply thus matches the request in UIDs
        // and transaction number until the mutation touches it.
        w->peer.setRdmScript([&](const QByteArray& request) {
            QByteArray reply = QByteArray(1, '\0') + responder.answer(request);
            mutation(reply);
            return reply;
        });
        MessageCapture capture;
        uchar data[MaxParameterData];
        uchar length = 0;
        QCOMPARE(w->device->rdmHelper().doGetCommandTransaction(1, FixtureUid, DmxStartAddress, data, length), result);
        const QString prefix = QStringLiteral("RDMHelper::doGetCommandTransaction(%1, f0)").arg(FixtureText);
        // Only lines of the helper are compared, so messages from elsewhere do not disturb the
        // row. The PID stands in them as plain hex, f0.
        QCOMPARE(capture.linesStartingWith(QStringLiteral("RDMHelper::")),
                 line.isEmpty() ? QStringList() : QStringList({prefix + line}));
        // Data and length are looked at only after a success. The fixture's address 1 arrives as
        // the two bytes 0 and 1, one-based as on the wire.
        if (result) {
            QCOMPARE(length, uchar(2));
            QCOMPARE(data[0], uchar(0));
            QCOMPARE(data[1], uchar(1));
        }
        // A single wait, in the failing rows as well: a bad reply is not followed by a second try.
        QCOMPARE(w->sleeps.waits(), QList<int>({RDMHelper::GetReplyWaitMs}));
    }

    // A SET treats the replies differently from a GET: ACK_TIMER fails with a log line, NACK fails
    // silently and only ACK succeeds. The last count of 1 proves that the later two calls logged
    // nothing.
    void setAnsweredWithAckTimer()
    {
        auto w = widget();
        QVERIFY(w->device);
        RdmResponder& responder = w->peer.rdmLine().responder(0);
        // The script captures this by reference, so each assignment below decides the type of the
        // next reply.
        quint8 type = ResponseAckTimer;
        w->peer.setRdmScript([&](const QByteArray& request) {
            QByteArray reply = responder.answer(request);
            reply[OffResponseType] = char(type);
            fixChecksum(reply);
            return QByteArray(1, '\0') + reply;
        });
        MessageCapture capture;
        QVERIFY(!w->device->rdmHelper().identify(FixtureUid, true));
        QCOMPARE(capture.linesStartingWith(QStringLiteral("RDMHelper::")),
                 QStringList({QStringLiteral("RDMHelper::doSetCommandTransaction(%1, 1000) response type not ACK or NACK (1)")
                                  .arg(FixtureText)}));
        type = ResponseNackReason;
        QVERIFY(!w->device->rdmHelper().identify(FixtureUid, true));
        type = ResponseAck;
        QVERIFY(w->device->rdmHelper().identify(FixtureUid, true));
        QCOMPARE(capture.linesStartingWith(QStringLiteral("RDMHelper::")).size(), 1);
    }

    // Sizes outside 0 to MaxParameterData are refused before anything reaches the widget, for GET
    // and SET alike. The SET takes a signed length, hence the extra case of -1.
    void parameterDataAboveTheLimitIsRefused()
    {
        auto w = widget();
        QVERIFY(w->device);
        RDMHelper& helper = w->device->rdmHelper();
        MessageCapture capture;
        uchar data[MaxParameterData + 1] = {};
        // For a GET the length goes both ways: on the call it is the size of the request's data,
        // after a success the size of the reply's. It has to be set again before the next call
        // below.
        uchar length = MaxParameterData + 1;
        QVERIFY(!helper.doGetCommandTransaction(1, FixtureUid, DeviceInfo, data, length));
        QVERIFY(!helper.doSetCommandTransaction(1, FixtureUid, DeviceInfo, data, MaxParameterData + 1));
        QVERIFY(!helper.doSetCommandTransaction(1, FixtureUid, DeviceInfo, data, -1));
        QCOMPARE(capture.lines(),
                 QStringList({QStringLiteral("RDMHelper::doGetCommandTransaction(%1, 60): Illegal packet size").arg(FixtureText),
                              QStringLiteral("RDMHelper::doSetCommandTransaction(%1, 60): Illegal packet size").arg(FixtureText),
                              QStringLiteral("RDMHelper::doSetCommandTransaction(%1, 60): Illegal packet size").arg(FixtureText)}));
        QVERIFY(w->peer.messages().isEmpty());

        // The largest data that fits goes out whole.
        length = MaxParameterData;
        // The header's 24 bytes and the largest data make 255, the most that the length byte can
        // express. The checksum is not counted in it and comes on top. Only the request matters
        // here, so the result is ignored.
        helper.doGetCommandTransaction(1, FixtureUid, DeviceInfo, data, length);
        QCOMPARE(w->rdmRequests().value(0).size(), 255 + ChecksumSize);
    }

    void startAddressAndLabels()
    {
        auto w = widget();
        QVERIFY(w->device);
        RdmResponder& responder = w->peer.rdmLine().responder(0);
        RDMHelper& helper = w->device->rdmHelper();
        // 0x0100 is 256 on the wire and 255 to the caller. An address above 255 shows that both
        // bytes of the reply are used.
        responder.startAddress = 0x0100;
        QCOMPARE(helper.getDMXStartAddress(FixtureUid), 255);
        QVERIFY(helper.setDMXStartAddress(FixtureUid, 99));
        QCOMPARE(responder.startAddress, 100);
        // 600 leaves as 601. The refusal comes from the responder, and the helper passes it on as
        // false.
        QVERIFY2(!helper.setDMXStartAddress(FixtureUid, 600), "the fixture refuses an address past 512");
        QCOMPARE(helper.getDMXStartAddress(FixtureUid + 1), -1);

        responder.modelId = 0xBEEF;
        QCOMPARE(helper.getDeviceModelID(FixtureUid), 0xBEEF);
        // The length is given because the text contains NUL bytes, which would end a plain C
        // string. The model description comes back without the NULs and without the outer spaces.
        responder.modelDescription = QByteArray(" Wash\0 Bar \0", 12);
        QCOMPARE(helper.getModelDescription(FixtureUid), QStringLiteral("Wash Bar"));
        // The manufacturer's label, in contrast, is handed on unchanged: the leading space and the
        // trailing NUL are still in the result.
        responder.manufacturerLabel = QByteArray(" Lumi\0", 6);
        QCOMPARE(helper.getManufacturerLabel(FixtureUid), QString::fromLatin1(" Lumi\0", 6));

        // A UID that nobody on the line has shows the failure values: 0 for the model and empty
        // texts, while the start address above gives -1.
        QCOMPARE(helper.getDeviceModelID(FixtureUid + 1), 0);
        QCOMPARE(helper.getModelDescription(FixtureUid + 1), QString());
        QCOMPARE(helper.getManufacturerLabel(FixtureUid + 1), QString());
    }

    // Personalities count from 1, and the number in front keeps two entries with the same name
    // apart. One channel is written in the singular. The channel count follows the chosen
    // personality, so number 3 gives 12, and a number past the end of the list is refused.
    void personalities()
    {
        auto w = widget();
        QVERIFY(w->device);
        RdmResponder& responder = w->peer.rdmLine().responder(0);
        RDMHelper& helper = w->device->rdmHelper();
        responder.personalities = {{3, "RGB"}, {1, "RGB"}, {12, "RGBW x3"}};
        QCOMPARE(helper.getPersonalityList(FixtureUid),
                 QStringList({QStringLiteral("1: RGB (3 channels)"), QStringLiteral("2: RGB (1 channel)"),
                              QStringLiteral("3: RGBW x3 (12 channels)")}));
        QCOMPARE(helper.getPersonality(FixtureUid), 1);
        QVERIFY(helper.setPersonality(FixtureUid, 3));
        QCOMPARE(helper.getPersonality(FixtureUid), 3);
        QCOMPARE(helper.getChannelCount(FixtureUid), 12);
        QVERIFY(!helper.setPersonality(FixtureUid, 4));
        QCOMPARE(helper.getPersonalityList(FixtureUid + 1), QStringList());
        QCOMPARE(helper.getPersonality(FixtureUid + 1), -1);
    }

    // Goes down the fallbacks of the channel count by silencing one PID after the other. Without
    // DmxPersonality the 7 still arrives, by way of DeviceInfo; without both the answer is the
    // fixed 3.
    void channelCountFallsBack()
    {
        auto w = widget();
        QVERIFY(w->device);
        RdmResponder& responder = w->peer.rdmLine().responder(0);
        responder.personalities = {{7, "Seven"}};
        // Captured by reference, so the assignment further down changes what the script leaves
        // unanswered. An empty array from the script means no reply at all.
        QList<quint16> unanswered = {DmxPersonality};
        w->peer.setRdmScript([&](const QByteArray& request) {
            if (unanswered.contains(pidOf(request)))
                return QByteArray();
            return QByteArray(1, '\0') + responder.answer(request);
        });
        QCOMPARE(w->device->getFixtureChannelCount(0, FixtureUid), 7);
        unanswered = {DmxPersonality, DeviceInfo};
        QCOMPARE(w->device->getFixtureChannelCount(0, FixtureUid), 3);
    }

    // Nobody answers a broadcast, so the SET must succeed without waiting or reading. The script
    // plants a reply all the same, and it has to be still there afterwards: six bytes of payload
    // and the five that frame a widget message.
    void broadcastSetIsNotRead()
    {
        auto w = widget();
        QVERIFY(w->device);
        w->peer.setRdmScript([](const QByteArray&) { return QByteArray("\0stale", 6); });
        QVERIFY(w->device->rdmHelper().setDMXStartAddress(BroadcastUid, 4));
        QCOMPARE(w->bus.chip(0).pendingReply().size(), 6 + 5);
        QVERIFY(w->sleeps.waits().isEmpty());
    }

    // Identify first switches the mode off for all fixtures by broadcast and then on for the one
    // asked for, so that only one stands out. The two requests differ in their destination and in
    // the data byte, 00 and then 01.
    void identifySequence()
    {
        auto w = widget();
        QVERIFY(w->device);
        RdmResponder& responder = w->peer.rdmLine().responder(0);
        QVERIFY(w->device->identifyFixture(0, FixtureUid, 1, 2, 3, 0, 0));
        QVERIFY(responder.isIdentifying());
        QList<QByteArray> sent = w->rdmRequests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(uidAt(sent.at(0), OffDestination), BroadcastUid);
        QCOMPARE(pidOf(sent.at(0)), quint16(IdentifyDevice));
        QCOMPARE(sent.at(0).mid(OffDataLength, 2).toHex(), QByteArray("0100"));
        QCOMPARE(uidAt(sent.at(1), OffDestination), FixtureUid);
        QCOMPARE(sent.at(1).mid(OffDataLength, 2).toHex(), QByteArray("0101"));
        QCOMPARE(w->sleeps.waits(), QList<int>({RDMHelper::IdentifyOffWaitMs, RDMHelper::SetReplyWaitMs}));

        // A fixture that does not answer: the widget's buffers are purged.
        w->peer.clearMessages();
        w->sleeps.clear();
        w->bus.chip(0).clearLog();
        // The call reports success even without an answer, but waits another 50 ms and purges the
        // buffers. The records were cleared just before so that they hold this call only.
        QVERIFY(w->device->identifyFixture(0, FixtureUid + 1, 1, 2, 3, 0, 0));
        QCOMPARE(w->sleeps.waits(), QList<int>({RDMHelper::IdentifyOffWaitMs, RDMHelper::SetReplyWaitMs, 50}));
        QVERIFY(w->bus.chip(0).log().filter(QStringLiteral("purge")).size() > 0);

        // Serial 0: everything off, then the identify frame.
        w->peer.clearMessages();
        QVERIFY(w->device->identifyFixture(0, 0, 1, 2, 3, 0, 0));
        QCOMPARE(w->peer.labels(), QList<quint8>({7, 7}));
        QCOMPARE(uidAt(w->rdmRequests().value(0), OffDestination), BroadcastUid);
        // Both messages have label 7. The first byte tells them apart: the second does not begin
        // with the RDM start code, so it is a frame and not a request.
        QVERIFY(quint8(w->peer.messages().at(1).data[0]) != StartCode);
    }

    void deviceOperationsOnRdmFixtures()
    {
        auto w = widget();
        QVERIFY(w->device);
        RdmResponder& responder = w->peer.rdmLine().responder(0);
        EnttecDevice& device = *w->device;
        // Reports success without sending anything, which is why the empty message list is checked
        // as well.
        QVERIFY(device.fixtureReset(0, FixtureUid));
        QVERIFY2(w->peer.messages().isEmpty(), "an RDM fixture is not reset");

        QVERIFY(device.fixtureProgramDMXAddress(0, FixtureUid, 41));
        QCOMPARE(responder.startAddress, 42);
        quint16 address = 0;
        QVERIFY(device.fixtureReadDMXAddress(0, FixtureUid, address));
        QCOMPARE(address, quint16(41));
        QVERIFY(!device.fixtureReadDMXAddress(0, FixtureUid + 1, address));

        // Set to true before each call, so that the false can only come from the call itself.
        bool on = true;
        QVERIFY(device.fixtureReadMultiChMode(0, FixtureUid, on));
        QVERIFY(!on);
        on = true;
        QVERIFY(device.fixtureRead16BitMode(0, FixtureUid, on));
        QVERIFY(!on);

        QCOMPARE(device.getFixtureModelID(0, FixtureUid), int(responder.modelId));
        QCOMPARE(device.getFixtureModelDescription(0, FixtureUid), QStringLiteral("Bar RGB 12"));
        QCOMPARE(device.getFixtureManufacturerDescription(0, FixtureUid), QStringLiteral("Lumivex"));
        QCOMPARE(device.getFixturePersonality(0, FixtureUid), 1);
        QCOMPARE(device.getFixturePersonalityList(0, FixtureUid).size(), 2);
        QVERIFY(device.setFixturePersonality(0, FixtureUid, 2));
        QCOMPARE(device.getFixtureChannelCount(0, FixtureUid), 1);

        // The maker's fixtures keep their own answers.
        QCOMPARE(device.getFixtureChannelCount(0, 0x12345678), 3);
        QCOMPARE(device.getFixtureModelID(0, 0x12345678), -1);
        QVERIFY(!device.fixtureReadDMXAddress(0, 0x12345678, address));
        QCOMPARE(address, quint16(0));
    }

    // Firmware 0x0164 instead of the default 0x0203: each RDM operation tried here must give its
    // failure value, and even discovery must leave the line untouched. The channel count has no
    // failure value and falls back to 3.
    void firmwareWithoutRdm()
    {
        auto w = widget(0x0164);
        QVERIFY(w->device);
        EnttecDevice& device = *w->device;
        quint16 address = 7;
        bool on = true;
        QVERIFY(!device.fixtureProgramDMXAddress(0, FixtureUid, 3));
        QVERIFY(!device.fixtureReadDMXAddress(0, FixtureUid, address));
        QVERIFY(!device.fixtureReadMultiChMode(0, FixtureUid, on));
        QVERIFY(!device.fixtureRead16BitMode(0, FixtureUid, on));
        QVERIFY(!device.fixtureReset(0, FixtureUid));
        QVERIFY(!device.identifyFixture(0, FixtureUid, 1, 2, 3, 0, 0));
        QCOMPARE(device.getFixtureModelID(0, FixtureUid), -1);
        QCOMPARE(device.getFixtureModelDescription(0, FixtureUid), QString());
        QCOMPARE(device.getFixtureManufacturerDescription(0, FixtureUid), QString());
        QCOMPARE(device.getFixturePersonality(0, FixtureUid), -1);
        QCOMPARE(device.getFixturePersonalityList(0, FixtureUid), QStringList());
        QCOMPARE(device.getFixtureChannelCount(0, FixtureUid), 3);
        QVERIFY(!device.setFixturePersonality(0, FixtureUid, 1));
        device.discoverLights();
        QVERIFY(w->peer.messages().isEmpty());
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRdmRequests)
#include "tst_rdmrequests.moc"
