// RDM messages as the interface builds them and replies as it reads them:
// the checks a reply must pass, each on its own, replies cut short at every
// length and random replies, all read from buffers of exactly the bytes
// that arrived so that the sanitizer sees any read past them; and the
// decoding of discovery replies. The replies come from the simulated
// responders, which build them on their own.

#include "enttec/rdmcodec.h"
#include "enttec/rdmprotocol.h"
#include "rdmresponder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ZRRigcore;
using namespace ZRRigcore::RdmProtocol;
using Verdalo::Testing::RdmResponder;

namespace {

// Requests go through the codec's build, the simulated responder answers them, and the answers,
// whole or damaged, go back through validate or decodeDiscoveryReply. A reply is judged against
// the request it answers, so buildGet hands back both the message and the request. Damage is done
// to a QByteArray, and accepted then copies it into an Exact buffer before the codec reads it.
// These two UIDs are the ends of each exchange: a request goes from Controller to Fixture, and its
// reply carries them the other way round.
const quint64 Controller = Q_UINT64_C(0x454E12345678);
const quint64 Fixture = Q_UINT64_C(0x4C4D00000042);

// The bytes in a buffer of their own size.
struct Exact {
    // Allocated on the heap at the exact length, because spare room, as in a QByteArray, would
    // hide a read past the end.
    std::unique_ptr<uchar[]> bytes;
    int size;
    // An empty reply still gets one allocated byte, but size stays 0, so the codec has to go by
    // the size it is given.
    explicit Exact(const QByteArray& from)
        : bytes(new uchar[size_t(qMax(1, from.size()))])
        , size(from.size())
    {
        memcpy(bytes.get(), from.constData(), size_t(size));
    }
};

struct Built {
    QByteArray message;
    RdmCodec::Request request;
};

// Builds a GET without parameter data. The transaction number is the caller's choice, since the
// reply must repeat it to pass.
Built buildGet(quint16 pid, quint8 transaction)
{
    Built built;
    built.request.destination = Fixture;
    built.request.source = Controller;
    built.request.transaction = transaction;
    built.request.commandClass = GetCommand;
    built.request.parameterId = pid;
    uchar out[MaxMessageSize];
    const int size = RdmCodec::build(out, built.request);
    built.message = QByteArray(reinterpret_cast<const char*>(out), size);
    return built;
}

// Makes the checksum right again after a field was changed, so that a refusal comes from that
// field and not from the sum. The sum covers as many bytes as the message length says and follows
// them, high byte first: with a length of 25 it covers bytes 0 to 24 and is stored in 25 and 26.
void fixChecksum(QByteArray& reply)
{
    // Read as unsigned, since a plain char could turn a length above 127 into a negative index.
    const int length = quint8(reply[OffMessageLength]);
    // A changed message length may point past the end; the reply is then left as it is.
    if (length + ChecksumSize > reply.size())
        return;
    // The sum is kept in 16 bits and wraps at 65536.
    quint16 sum = 0;
    for (int i = 0; i < length; ++i)
        sum = quint16(sum + quint8(reply[i]));
    reply[length] = char(sum >> 8);
    reply[length + 1] = char(sum);
}

// What a reply that passed carries, copied out of the reply's buffer.
struct Accepted {
    quint8 responseType = 0xFF;
    QByteArray data;
    // Where the data sat in the reply.
    int offset = -1;
};

// Runs validate on an exact copy of the reply. The result's data points into that copy, which is
// freed on return, so whatever the caller wants is copied to out first. On a refusal out keeps its
// defaults.
bool accepted(const QByteArray& reply, const RdmCodec::Request& request, quint8 replyClass,
              Accepted* out = nullptr)
{
    Exact exact(reply);
    RdmCodec::Reply result;
    const bool ok = RdmCodec::validate(exact.bytes.get(), exact.size, request, replyClass, result);
    if (ok && out) {
        out->responseType = result.responseType;
        // The distance from the start of the buffer shows that the data is a view into the reply
        // itself.
        out->offset = int(result.data - exact.bytes.get());
        out->data = QByteArray(reinterpret_cast<const char*>(result.data), result.dataLength);
    }
    return ok;
}

using Mutation = std::function<void(QByteArray&)>;

} // namespace

// Lets the std::function travel through the test table, whose columns are stored as meta types. It
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Mutation)

class TestRdmCodec : public QObject
{
    Q_OBJECT

    RdmResponder responder{Fixture};

private Q_SLOTS:
    void buildsTheMessageWithItsChecksum()
    {
        RdmCodec::Request request;
        request.destination = Fixture;
        request.source = Controller;
        request.transaction = 7;
        request.commandClass = SetCommand;
        request.parameterId = IdentifyDevice;
        const uchar on = 1;
        request.data = &on;
        request.dataLength = 1;
        uchar out[MaxMessageSize];
        // 24 header bytes, 1 data byte and 2 checksum bytes make 27.
        QCOMPARE(RdmCodec::build(out, request), 27);
        // The third byte, 0x19, is the message length of 25: header and data without the checksum.
        // After the two UIDs come transaction 07, port 01, message count 00, sub-device 0000,
        // command class 30, parameter 1000, data length 01 and the data byte 01.
        const QByteArray expected = QByteArray::fromHex("cc0119" "4c4d00000042" "454e12345678" "07010000003010000101");
        // Summed here independently of the codec. These bytes add up to 946, or 0x03B2, so the
        // message must end in 03 B2.
        quint16 sum = 0;
        for (char c : expected)
            sum = quint16(sum + quint8(c));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(out), 27),
                 expected + QByteArray(1, char(sum >> 8)) + QByteArray(1, char(sum)));

        // The data pointer still leads to a single byte, so build must turn the length down before
        // it copies anything. A size of 0 reports that no message was made.
        request.dataLength = MaxParameterData + 1;
        QCOMPARE(RdmCodec::build(out, request), 0);
        request.dataLength = -1;
        QCOMPARE(RdmCodec::build(out, request), 0);
    }

    void validation_data()
    {
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<bool>("valid");
        // Changes one byte and repairs the checksum, so each row that uses it breaks a single
        // rule. Offset and value are captured by copy because the mutation runs long after this
        // function has returned.
        const auto put = [](int offset, quint8 value) {
            return Mutation([=](QByteArray& r) {
                r[offset] = char(value);
                fixChecksum(r);
            });
        };
        QTest::newRow("as sent") << Mutation([](QByteArray&) {}) << true;
        // The message length decides where the reply ends, and bytes after the checksum do not
        // count against it.
        QTest::newRow("trailing bytes") << Mutation([](QByteArray& r) { r.append("\x01\x02\x03", 3); }) << true;
        QTest::newRow("short") << Mutation([](QByteArray& r) { r.truncate(MinReplySize - 1); }) << false;
        QTest::newRow("PDL not length - 24") << put(OffDataLength, 3) << false;
        QTest::newRow("message length below 24") << put(OffMessageLength, 23) << false;
        // Both lengths grow by 4 and still agree with each other; what must fail is that they
        // claim more bytes than arrived.
        QTest::newRow("message length past the bytes") << Mutation([](QByteArray& r) {
            r[OffMessageLength] = char(quint8(r[OffMessageLength]) + 4);
            r[OffDataLength] = char(quint8(r[OffDataLength]) + 4);
        }) << false;
        // 24 + 232 is 256, which becomes 0 in the one-byte message length. The 234 bytes appended
        // make the buffer long enough for such a reply, so a lack of bytes is not what refuses it.
        QTest::newRow("PDL 232") << Mutation([](QByteArray& r) {
            r.truncate(OffData);
            r[OffDataLength] = char(232);
            r[OffMessageLength] = char((HeaderSize + 232) & 0xFF);
            r.append(QByteArray(232 + ChecksumSize, '\x01'));
        }) << false;
        // Flipping the lowest bit gives a wrong sum whatever the byte was. This row cannot use
        // put, which would repair it.
        QTest::newRow("checksum") << Mutation([](QByteArray& r) { r[r.size() - 1] = char(quint8(r[r.size() - 1]) ^ 1); })
                                  << false;
        QTest::newRow("start code") << put(OffStartCode, 0xCD) << false;
        QTest::newRow("sub-start code") << put(OffSubStartCode, 0x02) << false;
        // The last byte of the fixture's UID is 0x42, so the reply seems to come from its
        // neighbour.
        QTest::newRow("source") << put(OffSource + UidSize - 1, 0x43) << false;
        QTest::newRow("destination") << put(OffDestination + 2, 0x13) << false;
        QTest::newRow("transaction") << put(OffTransaction, 0x0B) << false;
        QTest::newRow("command class") << put(OffCommandClass, SetCommandResponse) << false;
        QTest::newRow("parameter id") << put(OffParameterId + 1, 0x81) << false;
    }

    void validation()
    {
        QFETCH(Mutation, mutation);
        QFETCH(bool, valid);
        // Transaction 0x0A is the number that the transaction row misses by one with 0x0B.
        const Built built = buildGet(DeviceModelDescription, 0x0A);
        QByteArray reply = responder.answer(built.message);
        QVERIFY(!reply.isEmpty());
        mutation(reply);
        Accepted result;
        QCOMPARE(accepted(reply, built.request, GetCommandResponse, &result), valid);
        if (valid) {
            QCOMPARE(result.responseType, quint8(ResponseAck));
            QCOMPARE(result.offset, int(OffData));
            QCOMPARE(result.data, responder.modelDescription);
        }
    }

    void validReplyCutAtEveryLength()
    {
        const Built built = buildGet(ManufacturerLabel, 0x21);
        const QByteArray reply = responder.answer(built.message);
        // The whole reply must pass first, or the refusals below would prove nothing about the
        // cuts.
        QVERIFY(accepted(reply, built.request, GetCommandResponse));
        for (int length = 0; length < reply.size(); ++length)
            QVERIFY2(!accepted(reply.left(length), built.request, GetCommandResponse), qPrintable(QString::number(length)));
    }

    void randomReplies()
    {
        // Random bytes, and valid replies with random bytes changed, each
        // in a buffer of its own size; whatever passes must describe itself
        // within the bytes that arrived.
        QRandomGenerator random(23);
        const Built built = buildGet(DmxStartAddress, 0x33);
        const QByteArray valid = responder.answer(built.message);
        int passed = 0;
        for (int round = 0; round < 10000; ++round) {
            QByteArray reply;
            // Even rounds are 0 to 299 random bytes. Every fourth round gets the right two start
            // bytes, so that some of them reach the checks behind those.
            if (round % 2 == 0) {
                reply.resize(int(random.bounded(300)));
                for (char& c : reply)
                    c = char(random.bounded(256));
                if (reply.size() > 2 && round % 4 == 0) {
                    reply[OffStartCode] = char(StartCode);
                    reply[OffSubStartCode] = char(SubStartCode);
                }
            } else {
                reply = valid;
                // One to three bytes are overwritten; a byte may be hit twice or get the value it
                // already had.
                const int changes = 1 + int(random.bounded(3));
                for (int i = 0; i < changes; ++i)
                    reply[int(random.bounded(reply.size()))] = char(random.bounded(256));
                // The upper bound is exclusive, so the added 1 lets a cut keep the whole reply; 0
                // bytes is possible too.
                if (round % 3 == 0)
                    reply.truncate(int(random.bounded(reply.size() + 1)));
            }
            Accepted result;
            if (accepted(reply, built.request, GetCommandResponse, &result)) {
                ++passed;
                // A passed reply must report as many data bytes as its message length leaves after
                // the header.
                QCOMPARE(result.data.size(), quint8(reply[OffMessageLength]) - HeaderSize);
                QVERIFY(HeaderSize + result.data.size() + ChecksumSize <= reply.size());
                QCOMPARE(result.data, reply.mid(OffData, result.data.size()));
            }
            quint64 uid = 0;
            Exact exact(reply);
            // Whether it decodes does not matter here, only that it reads within the buffer and
            // leaves a UID of at most 48 bits.
            RdmCodec::decodeDiscoveryReply(exact.bytes.get(), exact.size, uid);
            QVERIFY(uid <= UidMask);
        }
        // Changes that left the reply as it was (or changed only what the
        // checks do not look at) pass.
        QVERIFY(passed > 0);
    }

    void discoveryReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("decodes");
        const quint64 uid = Q_UINT64_C(0x123456789ABC);
        const QByteArray clean = RdmResponder(uid).discoveryReply(0, UidMask);
        // The 16 encoded bytes after the preamble and the separator: 12 for the UID and 4 for the
        // checksum.
        const QByteArray encoded = clean.mid(DiscoveryPreambleSize + 1);
        QTest::newRow("seven preamble bytes") << clean << true;
        QTest::newRow("no preamble") << QByteArray(1, char(DiscoverySeparator)) + encoded << true;
        QTest::newRow("trailing bytes") << clean + QByteArray("\xAA\x00\x55", 3) << true;
        QTest::newRow("no separator") << QByteArray(DiscoveryPreambleSize, char(DiscoveryPreamble)) + encoded.mid(1) << false;
        QTest::newRow("15 bytes after it") << clean.left(clean.size() - 1) << false;
        QByteArray badSum = clean;
        const int n = badSum.size();
        // Each byte b is sent twice, as b | 0xAA and b | 0x55, and the AND of the two gives it
        // back: 0xBA & 0x57 = 0x12. The low checksum byte is decoded, its last bit flipped and the
        // pair encoded again, so the pair is well formed and only the sum is wrong.
        const quint8 low = quint8(quint8(badSum[n - 2]) & quint8(badSum[n - 1])) ^ 0x01;
        badSum[n - 2] = char(low | 0xAA);
        badSum[n - 1] = char(low | 0x55);
        QTest::newRow("bad checksum") << badSum << false;
        QTest::newRow("wrong checksum sent")
            << RdmResponder(uid, RdmResponder::CorruptDiscoveryChecksum).discoveryReply(0, UidMask) << false;
        QTest::newRow("cut off") << RdmResponder(uid, RdmResponder::BriefDiscoveryReply).discoveryReply(0, UidMask)
                                 << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void discoveryReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, decodes);
        Exact exact(reply);
        quint64 uid = 0;
        // The UID is compared only for rows that decode, as a refused reply promises nothing about
        // it.
        QCOMPARE(RdmCodec::decodeDiscoveryReply(exact.bytes.get(), exact.size, uid), decodes);
        if (decodes)
            QCOMPARE(uid, Q_UINT64_C(0x123456789ABC));
    }
};

QTEST_GUILESS_MAIN(TestRdmCodec)
#include "tst_rdmcodec.moc"
