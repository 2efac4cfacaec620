// The compact controller's named properties against the simulated player on
// a pseudo-terminal: the bodies of the writes byte for byte, reads and their
// caches, reads from a player whose answers come late, the playback switch
// with the output block, the factory reset, and entries that must not change
// the shape of a body.

#include "keepawakerecorder.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "usb/vpxdevice.h"
#include "vpxlink.h"
#include "vpxplayersimulator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace ZRRigcore;
using namespace Verdalo::Testing;

using Pacing = VpxPlayerSimulator::Pacing;
// The Pacing column in lateAnswers_data() travels through QVariant, which needs this declaration.
// It has to stand at global scope, before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Pacing)

namespace {

// Starts with the CR LF that ends the request line and ends after the last header's CR LF. The
// blank line is therefore still to be added: get() appends one CR LF, post() appends
// Content-Length and two. Order and spelling count, since requests are compared byte for byte.
const QByteArray RequestHead = "\r\nHost: vivraplayer.local\r\nUser-Agent: Chromix/3.0\r\n";

// The length is taken from the bytes of the body, so a body must be passed already encoded.
// {"output_stream":"passthrough"} gives Content-Length: 31.
QByteArray post(const QByteArray& resource, const QByteArray& body)
{
    return "POST /v1/" + resource + ".json HTTP/1.1" + RequestHead + "Content-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

QByteArray get(const QByteArray& resource)
{
    return "GET /v1/" + resource + ".json HTTP/1.1" + RequestHead + "\r\n";
}

// Cuts at the first blank line, so one inside the body does no harm. The request must contain a
// blank line: without one, indexOf gives -1 and the result would start at byte 3.
QByteArray bodyOf(const QByteArray& request)
{
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

// A value that was not read: no list, or the status's empty text.
bool unknown(const QVariant& value)
{
    // A valid but empty string list does not count as unknown, because its type is QStringList and
    // not QString.
    return !value.isValid() || (value.type() == QVariant::String && value.toString().isEmpty());
}

// The link with what the player received.
struct Link : VpxLink {
    QList<QByteArray> requests() const { return player.receivedRequests(); }
    int requestsStartingWith(const QByteArray& prefix) const
    {
        int count = 0;
        for (const QByteArray& request : player.receivedRequests())
            count += request.startsWith(prefix) ? 1 : 0;
        return count;
    }
    // The result is the device's own answer, which is how the tests see whether output is blocked.
    // What really reached the player is checked separately through passedFrames().
    bool sendFrame(int portIndex = 0)
    {
        const uchar channels[3] = {10, 20, 30};
        return device.sendBufferByPortIndex(portIndex, channels, 3);
    }
};

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. Each test function makes its own Link, so received requests, cached answers and the output
// block never carry over from one row to the next.
class TestVpxProperties : public QObject
{
    Q_OBJECT

    KeepAwakeRecorder quietAwake;

private Q_SLOTS:
    // Qt Test calls this once before the other slots. A signal with quint32 in its signature can
    // only have its arguments stored by a spy or a queued connection when that name is registered.
    void initTestCase() { qRegisterMetaType<quint32>("quint32"); }

    void writtenBodies_data();
    void writtenBodies();
    void shortListsSendNothing_data();
    void shortListsSendNothing();
    void customRainbowOrders();
    void readsAreCached();
    void readLackingAKey();
    void readWhileDisconnected();
    void lateAnswers_data();
    void lateAnswers();
    void playbackBodies_data();
    void playbackBodies();
    void outputBlock();
    void factoryReset();
    void entriesKeepTheirPlace_data();
    void entriesKeepTheirPlace();
};

// The third column holds the complete request, head included, so a changed key order, a space or a
// wrong length fails the row as surely as a wrong value.
void TestVpxProperties::writtenBodies_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QByteArray>("request");

    // An entry that does not parse as a number is sent as 0 under its own key; the entries after
    // it do not move up.
    QTest::newRow("fixed colour, saturation no number")
        << "vpx_fixed_color_properties" << QStringList{"10", "abc", "30"}
        << post("fixed_color", R"({"hue":10,"saturation":0,"intensity":30})");
    // Entries beyond the needed three are ignored, while too few refuse the whole write, as
    // shortListsSendNothing() shows.
    QTest::newRow("fixed colour, an entry too many")
        << "vpx_fixed_color_properties" << QStringList{"1", "2", "3", "4"}
        << post("fixed_color", R"({"hue":1,"saturation":2,"intensity":3})");
    // The first entry is text and goes out in quotes; the other two are numbers, so "x" becomes 0.
    QTest::newRow("fixed white") << "vpx_fixed_white_properties" << QStringList{"cool", "6500", "x"}
                                 << post("fixed_white", R"({"mode":"cool","temperature":6500,"intensity":0})");
    QTest::newRow("random colour") << "vpx_random_color_properties" << QStringList{"5", "hard", "40", "60"}
                                   << post("random_color",
                                           R"({"duration":5,"fade":"hard","saturation":40,"intensity":60})");
    // Numbers are passed on without being limited to a range: -3 arrives as -3.
    QTest::newRow("colour wash") << "vpx_color_wash_properties" << QStringList{"20", "reverse", "-3", "100"}
                                 << post("color_wash",
                                         R"({"duration":20,"direction":"reverse","saturation":-3,"intensity":100})");
    QTest::newRow("chasing rainbow")
        << "vpx_chasing_rainbow_properties" << QStringList{"8", "forward", "100", "60", "4"}
        << post("chasing_rainbow", R"({"duration":8,"direction":"forward","saturation":100,"intensity":60,"width":4})");
    // The list is in the order of the body: count, fade, duration, direction, width, then six
    // colours. All six colours are sent even though the count is 4. The two raw strings are joined
    // into one body.
    QTest::newRow("custom rainbow, written order")
        << "vpx_custom_rainbow_properties"
        << QStringList{"4", "smooth", "12", "reverse", "2", "0", "60", "120", "180", "240", "300"}
        << post("custom_rainbow",
                R"({"color_count":4,"fade":"smooth","duration":12,"direction":"reverse","width":2,)"
                R"("color_1":0,"color_2":60,"color_3":120,"color_4":180,"color_5":240,"color_6":300})");
}

void TestVpxProperties::writtenBodies()
{
    QFETCH(QString, property);
    QFETCH(QStringList, list);
    QFETCH(QByteArray, request);
    Link link;
    QVERIFY(link.connect());

    // setProperty returns true only for a property the class declares, so a misspelt name in the
    // table fails here. True does not say that anything was sent; the next line checks that.
    QVERIFY(link.device.setProperty(property.toLatin1().constData(), QVariant(list)));
    // Comparing the whole list also shows that a write does not read the property first.
    QCOMPARE(link.requests(), QList<QByteArray>({request}));
}

// The least lengths are 3 for the fixed colour, 11 for the custom rainbow and 5 for the chasing
// rainbow. Each row stays below its own.
void TestVpxProperties::shortListsSendNothing_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QStringList>("list");

    QTest::newRow("fixed colour, two of three") << "vpx_fixed_color_properties" << QStringList{"10", "20"};
    QTest::newRow("custom rainbow, ten of eleven")
        << "vpx_custom_rainbow_properties" << QStringList{"4", "smooth", "12", "reverse", "2", "0", "60", "120", "180", "240"};
    QTest::newRow("chasing rainbow, none") << "vpx_chasing_rainbow_properties" << QStringList();
}

void TestVpxProperties::shortListsSendNothing()
{
    QFETCH(QString, property);
    QFETCH(QStringList, list);
    Link link;
    QVERIFY(link.connect());
    // This read fills the cache and is the one request counted below. If the short write sent
    // anything, the count after it would be 2.
    QVERIFY(link.device.property(property.toLatin1().constData()).isValid());
    MessageCapture messages;

    link.device.setProperty(property.toLatin1().constData(), QVariant(list));
    QCOMPARE(link.requests().size(), 1);
    // The refusal is reported once, in a line that begins with the property's name.
    QCOMPARE(messages.linesStartingWith(property + QStringLiteral(": ")).size(), 1);
    // The cache went with the write all the same.
    QVERIFY(link.device.property(property.toLatin1().constData()).isValid());
    // The second request is this read asking the player again; an answer still cached would have
    // left the count at 1.
    QCOMPARE(link.requests().size(), 2);
}

// Lists are written and read in different orders. Written: count, fade, duration, direction,
// width, colours. Read: count, colours, fade, duration, direction, width. A list that was read
// must be rearranged before it is written back.
void TestVpxProperties::customRainbowOrders()
{
    Link link;
    QVERIFY(link.connect());
    const QStringList written{"4", "smooth", "12", "reverse", "2", "10", "60", "120", "180", "240", "300"};

    link.device.setProperty("vpx_custom_rainbow_properties", written);
    QCOMPARE(link.device.property("vpx_custom_rainbow_properties").toStringList(),
             QStringList({"4", "10", "60", "120", "180", "240", "300", "smooth", "12", "reverse", "2"}));
}

void TestVpxProperties::readsAreCached()
{
    Link link;
    QVERIFY(link.connect());
    // These are the values the simulated player starts with. The status is a plain text and the
    // rest are lists. Playback reads as effect, then stream, the reverse of the order in which it
    // is written.
    const QList<QPair<const char*, QVariant>> reads{
        {"vpx_status", QStringLiteral("playing")},
        {"vpx_playback", QStringList{"color_wash", "active_effect"}},
        {"vpx_fixed_color_properties", QStringList{"120", "100", "50"}},
        {"vpx_fixed_white_properties", QStringList{"warm", "3200", "80"}},
        {"vpx_random_color_properties", QStringList{"12", "smooth", "90", "70"}},
        {"vpx_color_wash_properties", QStringList{"30", "forward", "100", "100"}},
        {"vpx_chasing_rainbow_properties", QStringList{"8", "reverse", "100", "60", "3"}},
        {"vpx_custom_rainbow_properties",
         QStringList{"3", "0", "120", "240", "0", "0", "0", "smooth", "10", "forward", "2"}},
    };
    // The first round asks the player eight times, the second is answered from the cache alone, so
    // the count stays at 8.
    for (int round = 0; round < 2; ++round) {
        for (const auto& read : reads)
            QCOMPARE(link.device.property(read.first), read.second);
    }
    QCOMPARE(link.requests().size(), reads.size());
    QCOMPARE(link.requests().first(), get("status"));

    // A write drops its own property's answer only.
    link.device.setProperty("vpx_fixed_color_properties", QStringList{"1", "2", "3"});
    // The written values come back from the player and not from the write itself: this read costs
    // a request of its own.
    QCOMPARE(link.device.property("vpx_fixed_color_properties"), QVariant(QStringList{"1", "2", "3"}));
    QCOMPARE(link.device.property("vpx_fixed_white_properties"), reads.at(3).second);
    // Two more than before, one POST and one GET for the fixed colour. The fixed white was still
    // cached and added nothing, giving 10.
    QCOMPARE(link.requests().size(), reads.size() + 2);

    // Dropping the answers makes every read ask again, once.
    link.device.clearReadDeviceProperty();
    for (int round = 0; round < 2; ++round) {
        for (const auto& read : reads)
            link.device.property(read.first);
    }
    // 10 requests so far plus 8 for the first round after clearing make 18; the second round adds
    // none.
    QCOMPARE(link.requests().size(), 2 * reads.size() + 2);
}

// The answer has no saturation. One absent key makes the whole list invalid, so a caller never
// gets a shorter list or a made-up value in its place.
void TestVpxProperties::readLackingAKey()
{
    Link link;
    QVERIFY(link.connect());
    link.player.setResource(QStringLiteral("fixed_color"), R"({"hue":1,"intensity":3})");

    QVERIFY(!link.device.property("vpx_fixed_color_properties").isValid());
    // Nothing was kept: the next read asks again.
    QVERIFY(!link.device.property("vpx_fixed_color_properties").isValid());
    QCOMPARE(link.requestsStartingWith("GET /v1/fixed_color.json"), 2);
}

// connect() is deliberately not called on this link. Reads give an invalid value and one message
// each, hence two messages.
void TestVpxProperties::readWhileDisconnected()
{
    Link link;
    MessageCapture messages;

    QVERIFY(!link.device.property("vpx_color_wash_properties").isValid());
    // The status is an invalid value here, not an empty text; unknown() accepts both forms.
    QVERIFY(!link.device.property("vpx_status").isValid());
    QCOMPARE(messages.linesStartingWith(QStringLiteral("Vivra Player cannot read properties - it's disconnected")).size(), 2);
    QVERIFY(link.player.receivedPackets().isEmpty());
    // A write while disconnected sends nothing either.
    link.device.setProperty("vpx_color_wash_properties", QStringList{"1", "forward", "2", "3"});
    QVERIFY(link.player.receivedPackets().isEmpty());
}

void TestVpxProperties::lateAnswers_data()
{
    // Pacing sets how late the player answers, named whether its answers name their request, and
    // read whether the true value is expected. Where read is false, the value must be unknown.
    QTest::addColumn<Pacing>("pacing");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("read");

    // A frame goes out right before each read, as the effect's ticks do, and
    // may take an answer still owed to an earlier request for its own: the
    // frame's answer then comes after it. Whole answers that are late are met
    // by the request sent again; a response that is late behind its
    // acknowledgement is not waited for.
    QTest::newRow("answers in time") << Pacing() << false << true;
    Pacing late;
    // ackDelayMs holds back the whole answer, while responseDelayMs below holds back only the
    // response that follows a prompt acknowledgement.
    late.ackDelayMs = 700;
    QTest::newRow("whole answers 700 ms late") << late << false << true;
    QTest::newRow("whole answers 700 ms late, each naming its request") << late << true << true;
    Pacing lateResponse;
    lateResponse.responseDelayMs = 700;
    QTest::newRow("responses 700 ms after prompt acknowledgements") << lateResponse << false << false;
}

void TestVpxProperties::lateAnswers()
{
    QFETCH(Pacing, pacing);
    QFETCH(bool, named);
    QFETCH(bool, read);
    Link link;
    QVERIFY(link.connect());
    // Frames are blocked until playback is set to passthrough, so this must come before the loop.
    // It also explains why the playback row expects passthrough as its stream, with the effect
    // still color_wash.
    link.device.setProperty("vpx_playback", QStringList{"passthrough"});
    // Two effects with the same keys: one's answer would pass for the
    // other's.
    link.player.setResource(QStringLiteral("color_wash"),
                            R"({"duration":41,"direction":"reverse","saturation":42,"intensity":43})");
    // The colour wash is read right after the chasing rainbow, whose answer has all the keys it
    // needs. Taken by mistake, that answer would give 8, reverse, 100, 60 in place of 41, reverse,
    // 42, 43.
    const QList<QPair<const char*, QVariant>> reads{
        {"vpx_status", QStringLiteral("playing")},
        {"vpx_playback", QStringList{"color_wash", "passthrough"}},
        {"vpx_chasing_rainbow_properties", QStringList{"8", "reverse", "100", "60", "3"}},
        {"vpx_color_wash_properties", QStringList{"41", "reverse", "42", "43"}},
        {"vpx_fixed_color_properties", QStringList{"120", "100", "50"}},
        {"vpx_fixed_white_properties", QStringList{"warm", "3200", "80"}},
        {"vpx_random_color_properties", QStringList{"12", "smooth", "90", "70"}},
        {"vpx_custom_rainbow_properties",
         QStringList{"3", "0", "120", "240", "0", "0", "0", "smooth", "10", "forward", "2"}},
        {"vpx_status", QStringLiteral("playing")},
    };
    // The delays start only now, so that connecting and the playback write above are answered in
    // time.
    link.player.setNamedAnswers(named);
    link.player.setPacing(pacing);
    MessageCapture messages;

    for (const auto& property : reads) {
        const int frames = link.player.passedFrames().size();
        link.sendFrame();
        // The frame must get through even while answers to earlier requests are outstanding.
        QCOMPARE(link.player.passedFrames().size(), frames + 1);
        // Clearing before each read forces a real request. Without it the second status read could
        // come from the cache and prove nothing about late answers.
        link.device.clearReadDeviceProperty();
        const QVariant value = link.device.property(property.first);
        // Each value from its own answer, or none.
        const QString shown = QStringLiteral("%1: %2").arg(QLatin1String(property.first),
                                                            value.toStringList().join(", ") + value.toString());
        if (read)
            QVERIFY2(value == property.second, qPrintable(shown));
        else
            QVERIFY2(unknown(value), qPrintable(shown));
    }
    // Late answers cost at most a value, not the connection.
    QVERIFY(link.device.isConnected());

    // Answers in time again: the next read is in step.
    link.player.setPacing(Pacing());
    link.device.clearReadDeviceProperty();
    QCOMPARE(link.device.property("vpx_fixed_white_properties"), QVariant(QStringList{"warm", "3200", "80"}));
}

// posts holds the writes the player must receive, in order; an empty list means the entries are
// refused or ignored.
void TestVpxProperties::playbackBodies_data()
{
    QTest::addColumn<bool>("readFirst");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QList<QByteArray>>("posts");

    // With no effect given and none known from a read, the body names only the stream.
    QTest::newRow("passthrough, nothing read") << false << QStringList{"passthrough"}
                                               << QList<QByteArray>{post("playback", R"({"output_stream":"passthrough"})")};
    // The effect known from the earlier read is added to the body, so switching the stream keeps
    // color_wash named.
    QTest::newRow("passthrough after a read")
        << true << QStringList{"passthrough"}
        << QList<QByteArray>{post("playback", R"({"output_stream":"passthrough","active_effect":"color_wash"})")};
    // The first entry is the stream and the second the effect; both are given, so no earlier read
    // is needed.
    QTest::newRow("two entries") << false << QStringList{"active_effect", "fixed_white"}
                                 << QList<QByteArray>{
                                        post("playback", R"({"output_stream":"active_effect","active_effect":"fixed_white"})")};
    QTest::newRow("empty list") << true << QStringList() << QList<QByteArray>();
    // One or two entries are accepted. Three are refused as a whole, not cut down to two.
    QTest::newRow("three entries") << false << QStringList{"passthrough", "fixed_white", "x"} << QList<QByteArray>();
}

void TestVpxProperties::playbackBodies()
{
    QFETCH(bool, readFirst);
    QFETCH(QStringList, list);
    QFETCH(QList<QByteArray>, posts);
    Link link;
    QVERIFY(link.connect());
    // value(0) gives an empty text when the list is empty, so a failed read fails the comparison
    // and does not run past the end.
    if (readFirst)
        QCOMPARE(link.device.property("vpx_playback").toStringList().value(0), QStringLiteral("color_wash"));

    link.device.setProperty("vpx_playback", list);
    QList<QByteArray> sent = link.requests();
    // Takes out the GET of the preparing read, so that only writes are compared.
    if (readFirst)
        sent.removeFirst();
    QCOMPARE(sent, posts);
}

// Follows one device through all changes of the block, so the order of steps matters. Of the eight
// frames tried, three go through: after passthrough, after the empty list that follows it, and
// after the read that finds passthrough.
void TestVpxProperties::outputBlock()
{
    Link link;
    QVERIFY(link.connect());
    // Refused frames are an ordinary outcome: at the end the spy must have seen no fault.
    QSignalSpy faults(&link.device, &Device::deviceFault);

    QVERIFY2(!link.sendFrame(), "blocked before any playback");
    link.device.setProperty("vpx_playback", QStringList{"passthrough"});
    QVERIFY(link.sendFrame());
    // Tried while the block is lifted, so the port index alone is the reason for the refusal.
    QVERIFY2(!link.sendFrame(1), "the player has one output");
    // An empty list leaves the block as it was.
    link.device.setProperty("vpx_playback", QStringList());
    QVERIFY(link.sendFrame());
    link.device.setProperty("vpx_playback", QStringList{"active_effect"});
    QVERIFY(!link.sendFrame());
    link.device.setProperty("vpx_playback", QStringList());
    QVERIFY(!link.sendFrame());

    // A read that finds the player passing frames through lifts the block.
    link.player.setResource(QStringLiteral("playback"), R"({"active_effect":"fixed_color","output_stream":"passthrough"})");
    // Forces the next read to ask the player, whose playback was changed behind the device's back.
    link.device.clearReadDeviceProperty();
    link.device.property("vpx_playback");
    QVERIFY(link.sendFrame());
    link.device.resetDeviceToFactorySettings();
    // The reset ends by selecting active_effect, which brings the block back.
    QVERIFY2(!link.sendFrame(), "blocked after the factory reset");

    // A passed frame is a zero byte followed by the channels: 10, 20, 30 are 0a, 14, 1e. The
    // length 4 must be given, since the leading zero would otherwise end the text at once.
    QCOMPARE(link.player.passedFrames(), QList<QByteArray>({QByteArray("\x00\x0a\x14\x1e", 4), QByteArray("\x00\x0a\x14\x1e", 4),
                                                            QByteArray("\x00\x0a\x14\x1e", 4)}));
    QVERIFY(faults.isEmpty());
}

void TestVpxProperties::factoryReset()
{
    Link link;
    QVERIFY(link.connect());
    // Moves the fixed colour away from its default, so that the comparison after the reset shows a
    // real change.
    link.device.setProperty("vpx_fixed_color_properties", QStringList{"1", "2", "3"});
    QCOMPARE(link.device.property("vpx_status"), QVariant(QStringLiteral("playing")));
    // Marks where the reset's own requests begin, after one write and one read.
    const int before = link.requests().size();

    QVERIFY(link.device.resetDeviceToFactorySettings());
    const QList<QByteArray> sent = link.requests().mid(before);
    QList<QByteArray> expected;
    // The six effects are deleted in just this order. A DELETE has no body and no Content-Length,
    // so it ends with the blank line like get().
    for (const char* effect :
         {"fixed_color", "fixed_white", "random_color", "color_wash", "chasing_rainbow", "custom_rainbow"})
        expected << "DELETE /v1/" + QByteArray(effect) + ".json HTTP/1.1" + RequestHead + "\r\n";
    // Playback is set last, after every effect has been deleted.
    expected << post("playback", R"({"output_stream":"active_effect","active_effect":"color_wash"})");
    QCOMPARE(sent, expected);
    QCOMPARE(link.player.resource(QStringLiteral("fixed_color")), VpxPlayerState::defaultResource(QStringLiteral("fixed_color")));

    // The answers kept before the reset are gone.
    link.device.property("vpx_status");
    // Had the status still been cached, the last request would be the reset's playback write.
    QCOMPARE(link.requests().last(), get("status"));
}

void TestVpxProperties::entriesKeepTheirPlace_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QStringList>("list");
    // The keys of the body the player must receive and the texts it must
    // find under them; no keys when nothing may be sent.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("texts");

    // Put between quotes as it stands, this text would close the string and start another key:
    // "mode":"x","active_effect":"y". Escaped, it stays one value with quotes in it.
    const QString added = QStringLiteral("x\",\"active_effect\":\"y");
    QTest::newRow("quote adds a key")
        << "vpx_fixed_white_properties" << QStringList{added, "3200", "80"}
        << QStringList{"mode", "temperature", "intensity"} << QStringList{added};
    // The entry is the letter a and one backslash. Unescaped, the backslash would turn the closing
    // quote into part of the text.
    QTest::newRow("backslash") << "vpx_random_color_properties" << QStringList{"5", "a\\", "40", "60"}
                               << QStringList{"duration", "fade", "saturation", "intensity"} << QStringList{"a\\"};
    QTest::newRow("closing brace") << "vpx_color_wash_properties" << QStringList{"5", "}", "40", "60"}
                                   << QStringList{"duration", "direction", "saturation", "intensity"} << QStringList{"}"};
    // JSON allows no raw line breaks inside a string. Escaped, they also cannot look like the end
    // of a header or a blank line.
    QTest::newRow("CR LF") << "vpx_chasing_rainbow_properties" << QStringList{"5", "up\r\nHost: x\r\n\r\n", "40", "60", "1"}
                           << QStringList{"duration", "direction", "saturation", "intensity", "width"}
                           << QStringList{"up\r\nHost: x\r\n\r\n"};
    // If the body were filled by successive QString::arg calls, a %2 from an entry could be
    // replaced by the next value.
    QTest::newRow("placeholder text") << "vpx_fixed_white_properties" << QStringList{"%2", "3200", "80"}
                                      << QStringList{"mode", "temperature", "intensity"} << QStringList{"%2"};
    QTest::newRow("control character") << "vpx_fixed_white_properties" << QStringList{QString(QChar(1)), "1", "2"}
                                       << QStringList{"mode", "temperature", "intensity"} << QStringList{QString(QChar(1))};
    // The custom rainbow refuses a list with such a colour entirely, unlike the fixed colour,
    // which sends "abc" as 0.
    QTest::newRow("colour that is no number")
        << "vpx_custom_rainbow_properties"
        << QStringList{"2", "smooth", "10", "forward", "1", "0,\"fade\":\"x\"", "1", "2", "3", "4", "5"} << QStringList()
        << QStringList();
    QTest::newRow("colour count that is no number")
        << "vpx_custom_rainbow_properties" << QStringList{"2}", "smooth", "10", "forward", "1", "0", "1", "2", "3", "4", "5"}
        << QStringList() << QStringList();
    QTest::newRow("playback stream") << "vpx_playback" << QStringList{added} << QStringList{"output_stream"}
                                     << QStringList{added};
    QTest::newRow("playback effect") << "vpx_playback" << QStringList{"passthrough", added}
                                     << QStringList{"output_stream", "active_effect"} << QStringList{"passthrough", added};
}

// Parses the body the player received and compares keys and texts, then compares the player's
// stored resource with the raw body. The resource name is the property without vpx_ and
// _properties, so vpx_fixed_white_properties becomes fixed_white.
void TestVpxProperties::entriesKeepTheirPlace()
{
    QFETCH(QString, property);
    QFETCH(QStringList, list);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, texts);
    Link link;
    QVERIFY(link.connect());
    MessageCapture messages;

    link.device.setProperty(property.toLatin1().constData(), list);
    if (keys.isEmpty()) {
        // A refused list must leave no trace on the line, only the one message checked next.
        QVERIFY(link.player.receivedPackets().isEmpty());
        QCOMPARE(messages.linesStartingWith(property + QStringLiteral(": ")).size(), 1);
        return;
    }
    QCOMPARE(link.requests().size(), 1);
    QJsonParseError error{};
    const QJsonDocument body = QJsonDocument::fromJson(bodyOf(link.requests().first()), &error);
    // Checked before the keys are compared: a body that does not parse gives an empty object, and
    // this names the cause.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QStringList received = body.object().keys();
    QStringList expectedKeys = keys;
    // The table lists keys in body order and QJsonObject returns them sorted, so both sides are
    // sorted first. Only the set of keys matters here; writtenBodies() checks their order.
    received.sort();
    expectedKeys.sort();
    QCOMPARE(received, expectedKeys);
    // The texts land where they were written, unchanged: the first texts
    // under the first text-valued keys in the order of the list.
    QStringList found;
    // Number values are skipped, so the random colour row collects only its fade.
    for (const QString& key : keys) {
        if (body.object().value(key).isString())
            found << body.object().value(key).toString();
    }
    for (const QString& text : texts)
        QVERIFY2(found.contains(text), qPrintable(text));
    // An effect's body is what the player keeps.
    if (property != QLatin1String("vpx_playback"))
        QCOMPARE(link.player.resource(property.mid(4).remove(QStringLiteral("_properties"))), bodyOf(link.requests().first()));
}

// The moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
VERDALO_TEST_MAIN(TestVpxProperties)
#include "tst_vpxproperties.moc"
