// The test effects on the 512-byte frame: exact bytes and results for each
// range and frame size, the streak's walk over ticks, and the wash's phase
// driven by the timer interval in the settings store.

#include "lighttests/solidcoloreffect.h"
#include "lighttests/solidcoloreffectnorange.h"
#include "lighttests/streakeffect.h"
#include "lighttests/testdmx.h"
#include "lighttests/washeffect.h"
#include "testenvironment.h"

#include <QFrame>
#include <QSettings>
#include <QtTest>

namespace {

const int Channels = 512;
// Any value but 0 would serve, since 0 is what an effect writes when it fills the frame. A 7 left
// after the call means the start code was not written.
const int Untouched = 7; // start code before the call

// A run of bytes and the channel, counted from 0, at which it starts.
struct Segment
{
    int at;
    QByteArray bytes;
};

// 512 zeros with the given runs of bytes in place.
QByteArray frame(std::initializer_list<Segment> segments = {})
{
    // Each run replaces as many bytes as it holds, so the frame keeps its 512 bytes as long as at
    // + size stays within 512. Later segments overwrite earlier ones where they overlap.
    QByteArray out(Channels, '\0');
    for (const Segment& s : segments)
        out.replace(s.at, s.bytes.size(), s.bytes);
    return out;
}

// The 512-byte frame an effect fills, on the heap so that a write past its
// end is caught.
class Buffer
{
public:
    // Starts with zeros, so a channel the effect skips compares equal to the zeros of frame().
    Buffer()
        : bytes(Channels, '\0')
    {
    }

    // The pointer is good only until the buffer is assigned anew. The tick loops do that before
    // each call and therefore ask for it again every time.
    unsigned char* data() { return reinterpret_cast<unsigned char*>(bytes.data()); }
    QByteArray contents() const { return bytes; }

private:
    QByteArray bytes;
};

// Solid colour (10, 20, 30): red, green, blue by channel mod 3.
const QByteArray SolidRgb("\x0a\x14\x1e", 3);
// The same colour for a run that starts at a channel with remainder 1, such as channel 1: green
// comes first.
const QByteArray SolidGbr("\x14\x1e\x0a", 3);
// For a run that starts at remainder 2, such as 500 or 509: blue comes first.
const QByteArray SolidBrg("\x1e\x0a\x14", 3);

// Three different values, so that a swapped or shifted colour component shows in the bytes.
void setSolid(SolidColorEffect& effect)
{
    effect.setRed(10);
    effect.setGreen(20);
    effect.setBlue(30);
}

// Streak foreground (200, 100, 50), background (1, 2, 3).
const QByteArray ForeRgb("\xc8\x64\x32", 3);
// Small values that differ from the foreground and from 0, so background, foreground and unwritten
// channels can be told apart.
const QByteArray BackRgb("\x01\x02\x03", 3);

// Writes to the store that WashEffect reads when it is made. A wash that already exists has to be
// told through setTickInterval() instead.
void setTimerInterval(int ms)
{
    QSettings().setValue(QStringLiteral("timer_interval"), ms);
}

} // namespace

// Most effects are tested from tables: a _data slot gives the settings with the expected result
// and bytes, and the slot of the same name replays them on a new effect for every row.
class EffectsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QSettings without arguments finds its store by these two names. They are set before
        // init() first clears it, so that the clearing stays within the store of this test.
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_effects"));
    }

    // Runs before every test and every table row, so no stored timer interval carries over from
    // one to the next.
    void init() { QSettings().clear(); }

    void solidColor_data()
    {
        rangeColumns();
        // The result is the frame size when there is something to send and -1 when the range does
        // not fit the frame.
        row("full range", 0, 511, 512, false, 512, allChannels());
        // Both ends of the range are inclusive: 1 to 5 are five channels. The colours follow the
        // channel number, so channel 1 is green and the bytes are green, blue, red, green, blue.
        row("range 1-5", 1, 5, 512, false, 512, frame({{1, SolidGbr + SolidGbr.left(2)}}));
        row("first channel above the last: zeros, still sent", 10, 5, 512, false, 512, frame());
        // Without a reduced frame the last channel is checked against the frame size: 100 is above
        // 24, so nothing is written.
        row("frame 24, last 100: nothing", 90, 100, 24, false, -1, frame());
        // With a reduced frame that check does not apply. Channels 90 to 100 are 11 bytes, three
        // whole pixels and two more, although only 24 is returned as the size.
        row("frame 24 reduced: the range up to 100", 90, 100, 24, true, 24,
            frame({{90, SolidRgb.repeated(3) + SolidRgb.left(2)}}));
        // The boundary of the check: a last channel of 511 passes with frame size 511, and the row
        // below fails with 510.
        row("frame size equal to the last channel", 509, 511, 511, false, 511, frame({{509, SolidBrg}}));
        row("frame size one below the last channel", 509, 511, 510, false, -1, frame());
        // 600 is cut to 511, which leaves the 12 channels from 500 on, or four pixels. As 500 mod
        // 3 is 2, they begin with blue.
        row("a range past the buffer stops at its end", 500, 600, 24, true, 24, frame({{500, SolidBrg.repeated(4)}}));
        // -4 is raised to 0, so only channels 0 to 2 are written, one whole pixel.
        row("a range before the buffer starts at channel 0", -4, 2, 512, false, 512, frame({{0, SolidRgb}}));
    }

    void solidColor()
    {
        SolidColorEffect effect(nullptr);
        verifySolidFill(effect);
    }

    void solidColorComponents()
    {
        SolidColorEffect effect(nullptr);
        // The colour before any setter is called. The steps below change one component at a time
        // and check that the others keep their values.
        QCOMPARE(effect.getColor(), QColor(62, 255, 62, 255));
        effect.setRed(200);
        QCOMPARE(effect.getColor(), QColor(200, 255, 62, 255));
        effect.setGreen(0);
        effect.setBlue(255);
        QCOMPARE(effect.getColor(), QColor(200, 0, 255, 255));
    }

    void solidColorNoRange_data()
    {
        rangeColumns();
        // The given range is ignored and channels 0 to 511 are filled, even when the range is
        // reversed as in the next row.
        row("range 10-20: all 512 channels", 10, 20, 512, false, 512, allChannels());
        row("reversed range: all 512 channels", 30, 10, 512, false, 512, allChannels());
        row("frame 24 reduced: all 512 written, 24 sent", 0, 100, 24, true, 24, allChannels());
        // The check uses channel 511, the last one written, and not the end of the given range.
        row("frame 24 not reduced: nothing", 0, 100, 24, false, -1, frame());
        row("frame 511 holds the last channel", 0, 5, 511, false, 511, allChannels());
        // Although the given range ends at 5, a frame of 510 is refused, because the effect writes
        // up to 511.
        row("frame 510 does not", 0, 5, 510, false, -1, frame());
    }

    void solidColorNoRange()
    {
        SolidColorEffectNoRange effect(nullptr);
        verifySolidFill(effect);
        // Seen by scripts and the toolkit as the plain solid colour.
        QCOMPARE(effect.metaObject()->className(), "SolidColorEffect");
    }

    void streakWalk_data()
    {
        QTest::addColumn<int>("startDmx");
        QTest::addColumn<int>("endDmx");
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("speed");
        // Where the streak returns to after running past the end; the next column is where it
        // stands before the first tick.
        QTest::addColumn<int>("startPosition");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("positions"); // after each tick
        QTest::addColumn<int>("result");           // of the last tick
        QTest::addColumn<QByteArray>("bytes");     // after the last tick

        // Each step moves three channels, one pixel. From 21 the next would be 24, past the last
        // channel 23, so the eighth tick gives 0. The bytes show that the step comes before the
        // drawing.
        QTest::newRow("speed 6 steps every tick and returns to the start")
            << 0 << 23 << 512 << false << 12 << 6 << 0 << 0 << QList<int>{3, 6, 9, 12, 15, 18, 21, 0} << 512
            << frame({{0, ForeRgb.repeated(4)}, {12, BackRgb.repeated(4)}});
        // A streak of 12 from 18 covers 18 to 23, and its other six channels continue at 0 to 5.
        // The background keeps 6 to 17.
        QTest::newRow("at 18 the streak runs on at the start of the range")
            << 0 << 23 << 512 << false << 12 << 6 << 0 << 15 << QList<int>{18} << 512
            << frame({{0, ForeRgb.repeated(2)}, {6, BackRgb.repeated(4)}, {18, ForeRgb.repeated(2)}});
        // The ticks per step are 7 minus the speed, here 6. Five ticks leave the position alone,
        // the sixth moves it to 3 and the twelfth to 6.
        QTest::newRow("speed 1 steps on every sixth tick")
            << 0 << 23 << 512 << false << 3 << 1 << 0 << 0 << QList<int>{0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 6} << 512
            << frame({{0, BackRgb.repeated(2)}, {6, ForeRgb}, {9, BackRgb.repeated(5)}});
        // 7 minus 3 gives 4 ticks per step, so the fourth tick moves to 3 and the eighth to 6.
        QTest::newRow("speed 3 steps on every fourth tick")
            << 0 << 23 << 512 << false << 3 << 3 << 0 << 0 << QList<int>{0, 0, 0, 3, 3, 3, 3, 6} << 512
            << frame({{0, BackRgb.repeated(2)}, {6, ForeRgb}, {9, BackRgb.repeated(5)}});
        // 7 minus 9 would be negative; the step count stays at one tick.
        QTest::newRow("a speed above 6 steps on every tick")
            << 0 << 23 << 512 << false << 3 << 9 << 0 << 0 << QList<int>{3, 6} << 512
            << frame({{0, BackRgb.repeated(2)}, {6, ForeRgb}, {9, BackRgb.repeated(5)}});
        // 21 + 3 = 24 is past 23, and the start position is 6, so the streak is drawn at 6 to 8
        // and not at 0.
        QTest::newRow("past the end it returns to the start position, not the range start")
            << 0 << 23 << 512 << false << 3 << 6 << 6 << 21 << QList<int>{6} << 512
            << frame({{0, BackRgb.repeated(2)}, {6, ForeRgb}, {9, BackRgb.repeated(5)}});
        // Range 5–13: colours follow the absolute channel, and the wrap
        // subtracts the range width (9).
        QTest::newRow("unaligned range keeps absolute colours")
            << 5 << 13 << 512 << false << 6 << 6 << 5 << 5 << QList<int>{8} << 512
            << frame({{5, QByteArray("\x03\x01\x02", 3)}, {8, QByteArray("\x32", 1) + ForeRgb + "\xc8\x64"}});
        // The streak at 11 with length 6 reaches 16. Channels 14 to 16 are past 13 and become 5 to
        // 7 when the width 9 is taken off, while 8 to 10 show the background.
        QTest::newRow("unaligned range wraps by its width")
            << 5 << 13 << 512 << false << 6 << 6 << 5 << 8 << QList<int>{11} << 512
            << frame({{5, QByteArray("\x32\xc8\x64\x03\x01\x02\x32\xc8\x64", 9)}});
        // 11 + 3 = 14 is past 13, so the position goes back to 5 and the streak covers 5 to 10.
        QTest::newRow("after the last pixel it starts again at the start position")
            << 5 << 13 << 512 << false << 6 << 6 << 5 << 11 << QList<int>{5} << 512
            << frame({{5, QByteArray("\x32", 1) + ForeRgb + "\xc8\x64\x03\x01\x02"}});
        // A refused call does not move the streak, whatever its speed: the position stays the same
        // over all three ticks.
        QTest::newRow("a reversed range sends nothing and stands still")
            << 20 << 10 << 512 << false << 6 << 6 << 0 << 0 << QList<int>{0, 0, 0} << -1 << frame();
        QTest::newRow("a frame that cannot hold the range sends nothing and stands still")
            << 90 << 100 << 24 << false << 3 << 6 << 90 << 90 << QList<int>{90, 90} << -1 << frame();
        // The range is 11 channels: a background pixel at 90, the streak at 93, a background pixel
        // at 96 and two channels of a last pixel.
        QTest::newRow("a reduced frame draws the whole range")
            << 90 << 100 << 24 << true << 3 << 6 << 90 << 90 << QList<int>{93} << 24
            << frame({{90, BackRgb + ForeRgb + BackRgb + "\x01\x02"}});
        // The streak at 510 covers 510, 511 and one channel more, which wraps by the width 8 from
        // 512 to 504. There it is red, since 504 is a multiple of 3.
        QTest::newRow("the last channel of the buffer")
            << 504 << 511 << 512 << false << 3 << 6 << 504 << 504 << QList<int>{507, 510} << 512
            << frame({{504, QByteArray("\xc8\x02\x03\x01\x02\x03\xc8\x64", 8)}});
    }

    void streakWalk()
    {
        QFETCH(int, startDmx);
        QFETCH(int, endDmx);
        QFETCH(int, frameSize);
        QFETCH(bool, reduced);
        QFETCH(int, length);
        QFETCH(int, speed);
        QFETCH(int, startPosition);
        QFETCH(int, position);
        QFETCH(QList<int>, positions);
        QFETCH(int, result);
        QFETCH(QByteArray, bytes);

        StreakEffect effect(nullptr);
        effect.setForegroundColor(QColor(200, 100, 50));
        effect.setBackgroundColor(QColor(1, 2, 3));
        effect.setLength(length);
        effect.changeSpeed(speed);
        effect.setStartPosition(startPosition);
        // Set last, after the start position, so that the walk begins at the position of the row.
        effect.setPosition(position);

        QList<int> walked;
        int last = 0;
        int startCode = Untouched;
        Buffer buffer;
        for (int tick = 0; tick < positions.size(); ++tick) {
            // A new frame for every tick, so the bytes compared at the end come from the last tick
            // alone and not from streaks drawn earlier.
            buffer = Buffer();
            startCode = Untouched;
            last = effect.fillBuffer(&startCode, buffer.data(), startDmx, endDmx, frameSize, reduced);
            walked << effect.streakPosition();
        }
        QCOMPARE(walked, positions);
        QCOMPARE(last, result);
        if (result > 0)
            QCOMPARE(startCode, 0);
        // Compared for refused calls as well: there the expected frame is all zeros, which shows
        // that nothing was drawn.
        QCOMPARE(buffer.contents(), bytes);
    }

    void streakReversedRangeLeavesTheStartCode()
    {
        StreakEffect effect(nullptr);
        Buffer buffer;
        int startCode = Untouched;
        // The smallest reversed range, the first channel one above the last. The call gives -1
        // before the start code is touched.
        QCOMPARE(effect.fillBuffer(&startCode, buffer.data(), 11, 10, 512, false), -1);
        QCOMPARE(startCode, Untouched);
    }

    void streakDrawsWithoutMoving()
    {
        StreakEffect effect(nullptr);
        effect.setForegroundColor(QColor(200, 100, 50));
        effect.setBackgroundColor(QColor(1, 2, 3));
        effect.setLength(3);
        effect.setPosition(3);
        Buffer buffer;
        // Draws directly, without the counting and stepping of fillBuffer(). The streak of length
        // 3 at position 3 lies between two background pixels, and the position afterwards is still
        // 3.
        effect.setStreakBufferFrame(buffer.data(), 0, 8, 0);
        QCOMPARE(buffer.contents(), frame({{0, BackRgb + ForeRgb + BackRgb}}));
        QCOMPARE(effect.streakPosition(), 3);

        // A reversed range draws nothing (and does not hang).
        Buffer untouched;
        effect.setStreakBufferFrame(untouched.data(), 8, 0, 0);
        QCOMPARE(untouched.contents(), frame());
    }

    void streakNodesNumber_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");

        // Positions count from 0, so 30 is already outside 30 channels and the streak goes back to
        // its start position 6. At 27 it stays where it is.
        QTest::newRow("at the count") << 30 << 30 << 6;
        QTest::newRow("beyond the count") << 33 << 30 << 6;
        QTest::newRow("inside") << 27 << 30 << 27;
    }

    void streakNodesNumber()
    {
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(int, expected);

        StreakEffect effect(nullptr);
        effect.setStartPosition(6);
        effect.setPosition(position);
        // Called after the position is set, because it is this call that checks the position
        // against the new count.
        effect.setNodesNumber(count);
        QCOMPARE(effect.streakPosition(), expected);
    }

    void streakColors_data()
    {
        QTest::addColumn<QVariantList>("set"); // three fractions, or one colour
        QTest::addColumn<QColor>("rgb");
        QTest::addColumn<QList<int>>("stored"); // degrees, percent, percent

        // Hue is a fraction of a full turn: 0.5 is 180 degrees, which is cyan.
        QTest::newRow("fractions") << QVariantList{0.5, 1.0, 1.0} << QColor(0, 255, 255) << QList<int>{180, 100, 100};
        // A third of a turn is green. Saturation 0.75 leaves a quarter of 255 in red and blue,
        // 63.75, rounded to 64.
        QTest::newRow("fractions of the solid default")
            << QVariantList{120 / 360.0, 0.75, 1.0} << QColor(64, 255, 64) << QList<int>{120, 75, 100};
        // 0.9999 of 360 is 359.964, which rounds to 360. That is the same hue as 0 and has to be
        // stored as 0, to stay within 0 to 359.
        QTest::newRow("a hue that rounds to a full turn is 0")
            << QVariantList{0.9999, 1.0, 1.0} << QColor(255, 0, 0) << QList<int>{0, 100, 100};
        QTest::newRow("colour") << QVariantList{QColor(0, 0, 255)} << QColor(0, 0, 255) << QList<int>{240, 100, 100};
        // (255 - 64) / 255 is about 0.749, so the stored saturation is 75 and not a truncated 74.
        QTest::newRow("colour rounds to the nearest percent")
            << QVariantList{QColor(64, 255, 64)} << QColor(64, 255, 64) << QList<int>{120, 75, 100};
        // QColor gives a grey the hue -1, which must not be stored as it is. The brightness 128 /
        // 255 is about 50.2 percent.
        QTest::newRow("a grey has hue 0")
            << QVariantList{QColor(128, 128, 128)} << QColor(128, 128, 128) << QList<int>{0, 0, 50};
    }

    void streakColors()
    {
        QFETCH(QVariantList, set);
        QFETCH(QColor, rgb);
        QFETCH(QList<int>, stored);

        StreakEffect effect(nullptr);
        // Setters for fractions and for a QColor share one name, so each is passed in as a lambda.
        // Three entries in the row mean fractions, one means a colour.
        const auto apply = [&set](auto setFractions, auto setColor) {
            if (set.size() == 3)
                setFractions(set[0].toReal(), set[1].toReal(), set[2].toReal());
            else
                setColor(set[0].value<QColor>());
        };
        apply([&](qreal h, qreal s, qreal b) { effect.setForegroundColor(h, s, b); },
              [&](const QColor& c) { effect.setForegroundColor(c); });
        QCOMPARE(effect.foregroundColor()->rgb(), rgb.rgb());
        QCOMPARE((QList<int>{effect.foregroundHue(), effect.foregroundSaturation(), effect.foregroundBrightness()}),
                 stored);
        // The background is set apart from the foreground.
        QCOMPARE(effect.backgroundColor()->rgb(), QColor(0, 2, 0).rgb());

        // Repeats the foreground check through the background setters, which must follow the same
        // rounding.
        apply([&](qreal h, qreal s, qreal b) { effect.setBackgroundColor(h, s, b); },
              [&](const QColor& c) { effect.setBackgroundColor(c); });
        QCOMPARE(effect.backgroundColor()->rgb(), rgb.rgb());
        QCOMPARE((QList<int>{effect.backgroundHue(), effect.backgroundSaturation(), effect.backgroundBrightness()}),
                 stored);
    }

    // The streak frame saves the stored integers and loads them back as
    // fractions; every value must come back unchanged.
    void streakColorsRoundTrip()
    {
        StreakEffect effect(nullptr);
        // Every degree and every percent is tried, because the division and multiplication do not
        // always give the integer back. For example, 29 / 100.0 times 100 is just below 29, so
        // truncating would store 28.
        for (int hue = 0; hue < 360; ++hue) {
            effect.setForegroundColor(hue / 360.0, 0.9, 1.0);
            // The saturation differs from the foreground's, so the two colours are not the same
            // while their hues are compared.
            effect.setBackgroundColor(hue / 360.0, 0.75, 1.0);
            QCOMPARE(effect.foregroundHue(), hue);
            QCOMPARE(effect.backgroundHue(), hue);
        }
        for (int percent = 0; percent <= 100; ++percent) {
            effect.setForegroundColor(0.5, percent / 100.0, percent / 100.0);
            effect.setBackgroundColor(0.5, percent / 100.0, percent / 100.0);
            QCOMPARE(effect.foregroundSaturation(), percent);
            QCOMPARE(effect.foregroundBrightness(), percent);
            QCOMPARE(effect.backgroundSaturation(), percent);
            QCOMPARE(effect.backgroundBrightness(), percent);
        }
    }

    void wash_data()
    {
        QTest::addColumn<int>("cycle");
        QTest::addColumn<int>("interval"); // timer_interval; 0 leaves it unset
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("hueChange"); // 0 = colour wash, else rainbow
        QTest::addColumn<int>("startDmx");
        QTest::addColumn<int>("endDmx");
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("result"); // of the last tick
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QColor>("preview"); // invalid: not touched

        // Hues at full saturation and brightness. The green part of hue 10 is 10 / 60 of 255,
        // which is 42 or 0x2a, and that of hue 20 is 85 or 0x55.
        const QByteArray red("\xff\x00\x00", 3);
        const QByteArray cyan("\x00\xff\xff", 3);
        const QByteArray hue10("\xff\x2a\x00", 3);
        const QByteArray hue20("\xff\x55\x00", 3);

        // With no stored interval a tick counts 50 ms: 50 of 4000 ms is 4.5 degrees, and 4.5 / 60
        // of 255 gives a green of 19, or 0x13. The clock moves before the colour is made.
        QTest::newRow("first tick, default interval: 4.5 degrees")
            << 4 << 0 << 100 << 100 << 0 << 0 << 5 << 512 << false << 1 << 512
            << frame({{0, QByteArray("\xff\x13\x00", 3).repeated(2)}}) << QColor(255, 19, 0);
        // 20 ticks of 50 ms are 1000 ms, a quarter of the 4 second cycle. At 90 degrees green is
        // full and red is half, rounded up to 0x80.
        QTest::newRow("after 20 ticks a quarter turn") << 4 << 50 << 100 << 100 << 0 << 0 << 5 << 512 << false << 20
                                                       << 512 << frame({{0, QByteArray("\x80\xff\x00", 3).repeated(2)}})
                                                       << QColor(128, 255, 0);
        QTest::newRow("after 40 ticks half a turn")
            << 4 << 50 << 100 << 100 << 0 << 0 << 5 << 512 << false << 40 << 512 << frame({{0, cyan.repeated(2)}})
            << QColor(0, 255, 255);
        QTest::newRow("after 80 ticks back at the start")
            << 4 << 50 << 100 << 100 << 0 << 0 << 5 << 512 << false << 80 << 512 << frame({{0, red.repeated(2)}})
            << QColor(255, 0, 0);
        // Two ticks of 1000 ms reach the same half cycle as 40 ticks of 50 ms.
        QTest::newRow("a longer interval the wash is told")
            << 4 << 1000 << 100 << 100 << 0 << 0 << 5 << 512 << false << 2 << 512 << frame({{0, cyan.repeated(2)}})
            << QColor(0, 255, 255);
        // 170 whole pixels are 510 channels; the last two hold only the red and green of another
        // pixel.
        QTest::newRow("one colour on the whole frame")
            << 4 << 50 << 100 << 100 << 0 << 0 << 511 << 512 << false << 40 << 512
            << cyan.repeated(170) + QByteArray("\x00\xff", 2) << QColor(0, 255, 255);
        // Brightness 50 gives 128 for the full components, and saturation 50 leaves half of that,
        // 64, in red.
        QTest::newRow("saturation and brightness at half")
            << 4 << 50 << 50 << 50 << 0 << 3 << 5 << 512 << false << 40 << 512
            << frame({{3, QByteArray("\x40\x80\x80", 3)}}) << QColor(64, 128, 128);
        QTest::newRow("saturation 0 is white") << 4 << 50 << 0 << 100 << 0 << 0 << 2 << 512 << false << 40 << 512
                                               << frame({{0, QByteArray(3, '\xff')}}) << QColor(255, 255, 255);
        QTest::newRow("brightness 0 is dark") << 4 << 50 << 100 << 0 << 0 << 0 << 5 << 512 << false << 40 << 512
                                              << frame() << QColor(0, 0, 0);
        // 80 ticks bring the phase back to 0. The hue grows by 10 before each pixel, so the first
        // is 10 and the second 20, and the preview shows the last one.
        QTest::newRow("rainbow steps before the first pixel")
            << 4 << 50 << 100 << 100 << 10 << 0 << 5 << 512 << false << 80 << 512 << frame({{0, hue10 + hue20}})
            << QColor(255, 85, 0);
        // Channel 2 is the blue of a pixel that began before the range, so it keeps phase 0, where
        // blue is 0. The hue grows at channels 3 and 6.
        QTest::newRow("rainbow: a channel before the first whole pixel keeps the phase")
            << 4 << 50 << 100 << 100 << 10 << 2 << 6 << 512 << false << 80 << 512
            << frame({{2, QByteArray(1, '\0') + hue10 + QByteArray(1, '\xff')}}) << QColor(255, 85, 0);
        // 76 ticks are 3800 ms or 342 degrees. The first pixel has hue 352, the second 362, which
        // becomes 2.
        QTest::newRow("rainbow wraps past a full turn")
            << 4 << 50 << 100 << 100 << 10 << 0 << 5 << 512 << false << 76 << 512
            << frame({{0, QByteArray("\xff\x00\x22\xff\x08\x00", 6)}}) << QColor(255, 8, 0);
        // Unlike the streak, the wash does not refuse a reversed range: it returns the frame size
        // with all channels 0 and still updates the preview.
        QTest::newRow("a reversed range writes nothing and shows the phase")
            << 4 << 50 << 100 << 100 << 0 << 10 << 5 << 512 << false << 40 << 512 << frame() << QColor(0, 255, 255);
        QTest::newRow("a frame that cannot hold the range sends nothing")
            << 4 << 50 << 100 << 100 << 0 << 90 << 100 << 24 << false << 40 << -1 << frame() << QColor();
        QTest::newRow("a reduced frame writes the whole range")
            << 4 << 50 << 100 << 100 << 0 << 90 << 100 << 24 << true << 40 << 24
            << frame({{90, cyan.repeated(3) + QByteArray("\x00\xff", 2)}}) << QColor(0, 255, 255);
        // Only 509 to 511 are written. 509 mod 3 is 2, so the bytes are the blue of one pixel,
        // then the red and green of the next.
        QTest::newRow("a range past the buffer stops at its end")
            << 4 << 50 << 100 << 100 << 0 << 509 << 700 << 24 << true << 40 << 24
            << frame({{509, QByteArray("\xff\x00\xff", 3)}}) << QColor(0, 255, 255);
        // Two ticks of 250 ms are half of one second. A cycle length of 0 could not be divided by.
        QTest::newRow("cycle 0 runs as one second")
            << 0 << 250 << 100 << 100 << 0 << 0 << 2 << 512 << false << 2 << 512 << frame({{0, cyan}})
            << QColor(0, 255, 255);
        // Six ticks are 1500 ms, one and a half turns of one second, which is cyan again.
        QTest::newRow("a negative cycle runs as one second")
            << -3 << 250 << 100 << 100 << 0 << 0 << 2 << 512 << false << 6 << 512 << frame({{0, cyan}})
            << QColor(0, 255, 255);
        // Two ticks of 2000002000 ms: 4000004000 ms, beyond 32 bits; a
        // whole number of 4-second cycles.
        QTest::newRow("a clock beyond 32 bits keeps its phase")
            << 4 << 2000002000 << 100 << 100 << 0 << 0 << 2 << 512 << false << 2 << 512 << frame({{0, red}})
            << QColor(255, 0, 0);
        // 6000006000 ms are 1500001.5 cycles of 4000 ms, so the half cycle must survive in the
        // remainder.
        QTest::newRow("and half a cycle later")
            << 4 << 2000002000 << 100 << 100 << 0 << 0 << 2 << 512 << false << 3 << 512 << frame({{0, cyan}})
            << QColor(0, 255, 255);
    }

    void wash()
    {
        QFETCH(int, cycle);
        QFETCH(int, interval);
        QFETCH(int, saturation);
        QFETCH(int, brightness);
        QFETCH(int, hueChange);
        QFETCH(int, startDmx);
        QFETCH(int, endDmx);
        QFETCH(int, frameSize);
        QFETCH(bool, reduced);
        QFETCH(int, ticks);
        QFETCH(int, result);
        QFETCH(QByteArray, bytes);
        QFETCH(QColor, preview);

        QFrame swatch;
        // A colour that no row expects, so an untouched preview can be told from one that was
        // painted.
        QPalette unset = swatch.palette();
        unset.setColor(QPalette::Window, QColor(1, 1, 1));
        swatch.setPalette(unset);

        WashEffect effect(nullptr);
        // 0 skips the call, which leaves the wash with the interval it took from the settings when
        // it was made.
        if (interval)
            effect.setTickInterval(interval);
        effect.setCycleTime(cycle);
        effect.setSaturation(saturation);
        effect.setBrightness(brightness);
        effect.setRainbow(hueChange != 0);
        effect.setHueChange(hueChange);
        effect.setPreviewWidget(&swatch);

        Buffer buffer;
        int startCode = Untouched;
        int last = 0;
        // Every tick adds to the phase, so the phase under test is the number of ticks times the
        // interval; only the frame of the last tick is kept.
        for (int tick = 0; tick < ticks; ++tick) {
            buffer = Buffer();
            startCode = Untouched;
            last = effect.fillBuffer(&startCode, buffer.data(), startDmx, endDmx, frameSize, reduced);
        }
        QCOMPARE(last, result);
        if (result > 0)
            QCOMPARE(startCode, 0);
        QCOMPARE(buffer.contents(), bytes);

        const QColor shown = preview.isValid() ? preview : QColor(1, 1, 1);
        // A widget takes its colour from the group that matches its state, so the preview has to
        // look the same when it is active, inactive or disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(swatch.palette().color(group, QPalette::Window).rgb(), shown.rgb());
    }

    // The wash starts with the interval stored in the settings, and a new
    // interval it is told counts from the next tick.
    void washFollowsTheTimerInterval()
    {
        setTimerInterval(50);
        WashEffect effect(nullptr);
        Buffer buffer;
        int startCode = 0;
        for (int tick = 0; tick < 20; ++tick)
            effect.fillBuffer(&startCode, buffer.data(), 0, 2, 512, false);
        // 1000 ms so far; one tick of 1000 ms more is half of the 4 s cycle.
        effect.setTickInterval(1000);
        // Cleared so that the bytes can only come from the next tick. The time already counted is
        // kept: 1000 + 1000 ms is half the cycle, 180 degrees.
        buffer = Buffer();
        effect.fillBuffer(&startCode, buffer.data(), 0, 2, 512, false);
        QCOMPARE(buffer.contents(), frame({{0, QByteArray("\x00\xff\xff", 3)}}));

        // Made after the interval was stored as 500 ms: four ticks are half
        // the cycle.
        setTimerInterval(500);
        // A new effect, since the stored interval is read at creation. Its phase starts at 0, and
        // 4 times 500 ms gives the same 180 degrees.
        WashEffect later(nullptr);
        for (int tick = 0; tick < 4; ++tick) {
            buffer = Buffer();
            later.fillBuffer(&startCode, buffer.data(), 0, 2, 512, false);
        }
        QCOMPARE(buffer.contents(), frame({{0, QByteArray("\x00\xff\xff", 3)}}));
        setTimerInterval(50);
    }

    void washWithoutPreview()
    {
        WashEffect effect(nullptr);
        Buffer buffer;
        int startCode = Untouched;
        // Without a preview widget the frame is filled just the same. One default tick gives the
        // 4.5 degrees of the first wash row.
        QCOMPARE(effect.fillBuffer(&startCode, buffer.data(), 0, 2, 512, false), 512);
        QCOMPARE(buffer.contents(), frame({{0, QByteArray("\xff\x13\x00", 3)}}));

        // A preview that is gone is not touched.
        auto* swatch = new QFrame;
        effect.setPreviewWidget(swatch);
        // The widget is deleted while the effect still knows it. The effect has to notice that it
        // is gone, and the call below must return its normal result.
        delete swatch;
        QCOMPARE(effect.fillBuffer(&startCode, buffer.data(), 0, 2, 512, false), 512);
    }

    void testDmx_data()
    {
        QTest::addColumn<QList<int>>("updates"); // sizes, each of its own pattern
        QTest::addColumn<int>("startDmx");
        QTest::addColumn<int>("endDmx");
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<QByteArray>("bytes");

        // The channel number in every byte, starting again at 0 from channel 256, so a value in
        // the wrong place shows.
        QByteArray counting(Channels, '\0');
        for (int i = 0; i < Channels; ++i)
            counting[i] = char(i);
        QTest::newRow("nothing received: zeros") << QList<int>{} << 0 << 511 << 512 << false << frame();
        QTest::newRow("512 values are sent") << QList<int>{512} << 0 << 511 << 512 << false << counting;
        // The received values are passed on as they are: 512 bytes go out even with a reversed
        // range and a frame size of 24.
        QTest::newRow("the range and frame size do not matter")
            << QList<int>{512} << 100 << 10 << 24 << false << counting;
        // A refused update leaves the earlier values whole; its first 512 values are not taken
        // either.
        QTest::newRow("600 values are refused") << QList<int>{512, 600} << 0 << 511 << 512 << false << counting;
        QTest::newRow("a negative size is refused") << QList<int>{512, -1} << 0 << 511 << 512 << false << counting;
        // Only the channels the update covers change. Channels 3 to 511 keep what the first update
        // gave them.
        QTest::newRow("a short update replaces the first channels")
            << QList<int>{512, 3} << 0 << 511 << 512 << false << QByteArray("\xaa\xaa\xaa", 3) + counting.mid(3);
        QTest::newRow("an empty update changes nothing") << QList<int>{512, 0} << 0 << 511 << 512 << false << counting;
    }

    void testDmx()
    {
        QFETCH(QList<int>, updates);
        QFETCH(int, startDmx);
        QFETCH(int, endDmx);
        QFETCH(int, frameSize);
        QFETCH(bool, reduced);
        QFETCH(QByteArray, bytes);

        TestDmx effect(nullptr);
        for (int i = 0; i < updates.size(); ++i) {
            // The first update counts up, later ones are all 0xAA; each as
            // long as its size, so a refused size cannot be read past.
            QByteArray values(qMax(updates[i], 0), '\xaa');
            if (i == 0) {
                for (int c = 0; c < values.size(); ++c)
                    values[c] = char(c);
            }
            effect.handleDMXValuesChanged(reinterpret_cast<const unsigned char*>(values.constData()), updates[i]);
        }

        // Filled with 0xEE and not with zeros, so the row without updates proves that the zeros
        // were really written.
        QByteArray prefilled(Channels, '\xee');
        int startCode = Untouched;
        QCOMPARE(effect.fillBuffer(&startCode, reinterpret_cast<unsigned char*>(prefilled.data()), startDmx, endDmx,
                                   frameSize, reduced),
                 512);
        QCOMPARE(startCode, 0);
        QCOMPARE(prefilled, bytes);
    }

private:
    // The solid colour and the no-range effect: a range and frame size, and
    // what the effect answers and writes.
    static void rangeColumns()
    {
        // These names and types must match the QFETCH calls in verifySolidFill(), and their order
        // must match the values that row() streams.
        QTest::addColumn<int>("startDmx");
        QTest::addColumn<int>("endDmx");
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("bytes");
    }

    // The values arrive typed through the parameters, since a table cell must have exactly the
    // type of its column.
    static void row(const char* name, int start, int end, int size, bool reduced, int result, const QByteArray& bytes)
    {
        QTest::newRow(name) << start << end << size << reduced << result << bytes;
    }

    // One row of the range table on a solid colour (10, 20, 30).
    static void verifySolidFill(SolidColorEffect& effect)
    {
        QFETCH(int, startDmx);
        QFETCH(int, endDmx);
        QFETCH(int, frameSize);
        QFETCH(bool, reduced);
        QFETCH(int, result);
        QFETCH(QByteArray, bytes);

        setSolid(effect);
        Buffer buffer;
        int startCode = Untouched;
        QCOMPARE(effect.fillBuffer(&startCode, buffer.data(), startDmx, endDmx, frameSize, reduced), result);
        // Only a frame that is sent needs its start code; refused rows are compared by result and
        // bytes.
        if (result > 0)
            QCOMPARE(startCode, 0);
        QCOMPARE(buffer.contents(), bytes);
    }

    // 170 pixels are 510 channels. The red and green of one more pixel fill channels 510 and 511.
    static QByteArray allChannels() { return SolidRgb.repeated(170) + QByteArray("\x0a\x14", 2); }
};

VERDALO_TEST_MAIN(EffectsTest)
#include "tst_effects.moc"
