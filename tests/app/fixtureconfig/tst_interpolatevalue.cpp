// The straight-line mapping of the Flarion HXT page between fan revolutions
// and its ten fan levels, both ways, with its rounding and limits.

#include "fixtureconfig/interpolatevalue.h"

#include <QtTest>

#include <cmath>

// Checks interpolateValue(value, x0, y0, x1, y1), which puts a value on the line through two
// points, rounds halves up and holds the result between the two outputs. Tables cover both
// directions and the odd cases, and a sweep compares all 16-bit readings with a floating-point
// calculation. The function keeps no state between calls, so the tests can run in any order.
class TestInterpolateValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void revolutionsGiveLevels_data()
    {
        QTest::addColumn<qint64>("rpm");
        QTest::addColumn<int>("level");
        QTest::newRow("0, below the slowest") << qint64(0) << 1;
        QTest::newRow("1100, the slowest") << qint64(1100) << 1;
        // 1.507: the level a 16-bit division before the half would lose.
        QTest::newRow("1180") << qint64(1180) << 2;
        // Exactly 5.5 rounds up.
        QTest::newRow("1810") << qint64(1810) << 6;
        // 1 + 1300 * 9 / 1420 is 9.24, so the top level is not reached yet.
        QTest::newRow("2400") << qint64(2400) << 9;
        QTest::newRow("2520, the fastest") << qint64(2520) << 10;
        QTest::newRow("65535") << qint64(65535) << 10;
        // Beyond 16 bits: not cut to 1000.
        QTest::newRow("66536") << qint64(66536) << 10;
        // 4294967295 as a positive number. Taken as a signed 32-bit value it would be -1 and land
        // on level 1 instead.
        QTest::newRow("a 32-bit reply") << qint64(0xFFFFFFFFu) << 10;
    }

    void revolutionsGiveLevels()
    {
        QFETCH(qint64, rpm);
        QFETCH(int, level);
        QCOMPARE(int(interpolateValue(rpm, 1100, 1, 2520, 10)), level);
    }

    void levelsGiveRevolutions_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("rpm");
        // Indexed by level, with 0 and 11 held at the ends. One level is 1420 / 9 = 157.8
        // revolutions, so level 2 is 1257.8, rounded to 1258.
        const int expected[] = {1100, 1100, 1258, 1416, 1573, 1731, 1889, 2047, 2204, 2362, 2520, 2520};
        for (int level = 0; level <= 11; ++level)
            QTest::addRow("level %d", level) << level << expected[level];
    }

    void levelsGiveRevolutions()
    {
        QFETCH(int, level);
        QFETCH(int, rpm);
        QCOMPARE(int(interpolateValue(level, 1, 1100, 10, 2520)), rpm);
    }

    // Every reading of the fan's 16-bit range lands on the level nearest to
    // it, half up.
    void everyReadingTakesTheNearestLevel()
    {
        for (int rpm = 0; rpm <= 65535; ++rpm) {
            // The only reading between the ends that falls on a half is 1810, and 710 * 9 / 1420
            // is exactly 4.5 in a double, so the comparison is not upset by rounding errors.
            const double exact = 1.0 + (rpm - 1100) * 9.0 / 1420.0;
            // Rounds first and limits afterwards: 0 rpm gives -5.97, then -6, then 1.
            const int nearest = qBound(1, int(std::floor(exact + 0.5)), 10);
            // QFAIL leaves the function, so only the first wrong reading is reported.
            if (int(interpolateValue(rpm, 1100, 1, 2520, 10)) != nearest)
                QFAIL(qPrintable(QStringLiteral("%1 rpm gives %2, not %3")
                                     .arg(rpm)
                                     .arg(interpolateValue(rpm, 1100, 1, 2520, 10))
                                     .arg(nearest)));
        }
    }

    void limitsAndDegenerateLines_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("x0");
        QTest::addColumn<qint64>("y0");
        QTest::addColumn<qint64>("x1");
        QTest::addColumn<qint64>("y1");
        QTest::addColumn<int>("result");
        // With x0 equal to x1 there is no slope to divide by; the result is 0, even though both
        // outputs are far from it.
        QTest::newRow("equal inputs") << qint64(5) << qint64(7) << qint64(100) << qint64(7) << qint64(200) << 0;
        QTest::newRow("equal inputs at the value") << qint64(7) << qint64(7) << qint64(100) << qint64(7)
                                                   << qint64(200) << 0;
        // Falling outputs: held between them all the same.
        QTest::newRow("reversed outputs, middle") << qint64(5) << qint64(0) << qint64(100) << qint64(10) << qint64(0)
                                                  << 50;
        // Below x0 the result stays at y0, although y0 is the larger output here. Limits taken as
        // y0 for the minimum and y1 for the maximum would fail.
        QTest::newRow("reversed outputs, below") << qint64(-5) << qint64(0) << qint64(100) << qint64(10) << qint64(0)
                                                 << 100;
        QTest::newRow("reversed outputs, above") << qint64(50) << qint64(0) << qint64(100) << qint64(10) << qint64(0)
                                                 << 0;
        // 10 - 9 / 2 is 5.5, which goes up to 6 although the line falls.
        QTest::newRow("reversed outputs, half rounds up") << qint64(1) << qint64(0) << qint64(10) << qint64(2)
                                                          << qint64(1) << 6;
        // 1100 + (2 - 10) * 1420 / (1 - 10) is 2362.2. This is the line of levelsGiveRevolutions()
        // with its end points swapped, but value 2 lies next to the 2520 end.
        QTest::newRow("reversed inputs") << qint64(2) << qint64(10) << qint64(1100) << qint64(1) << qint64(2520)
                                         << 2362;
        // -1 + 1 / 2 is -0.5. Rounding halves away from zero would give -1.
        QTest::newRow("negative half rounds up") << qint64(1) << qint64(0) << qint64(-1) << qint64(2) << qint64(0)
                                                 << 0;
    }

    void limitsAndDegenerateLines()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, x0);
        QFETCH(qint64, y0);
        QFETCH(qint64, x1);
        QFETCH(qint64, y1);
        QFETCH(int, result);
        QCOMPARE(int(interpolateValue(value, x0, y0, x1, y1)), result);
    }
};

// Plain arithmetic needs no application object, so none is created.
QTEST_APPLESS_MAIN(TestInterpolateValue)
#include "tst_interpolatevalue.moc"
