// The program's fixed waits reach the process-wide sleeper with their
// durations; non-positive waits wait nothing.

#include "common/waits.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>
#include <limits>

using Verdalo::Testing::SleepRecorder;

// Runs a table of wait calls against a recorder and compares the milliseconds it recorded with the
// row's list, where an empty list means that no wait was recorded. The call itself travels in the
// row as a std::function, and Qt Test can store and fetch that type only once it is declared as a
// metatype here.
Q_DECLARE_METATYPE(std::function<void()>)

class WaitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waits_data()
    {
        QTest::addColumn<std::function<void()>>("wait");
        QTest::addColumn<QList<int>>("recorded");
        // A mismatch inside the lambda marks the row failed but returns from the lambda alone, so
        // waits() still goes on to compare the recording.
        QTest::newRow("msleep") << std::function<void()>([] { QCOMPARE(msleep(30), 0); }) << QList<int>{30};
        QTest::newRow("msleep 0") << std::function<void()>([] { QCOMPARE(msleep(0), 0); }) << QList<int>{};
        QTest::newRow("msleep negative") << std::function<void()>([] { QCOMPARE(msleep(-100), 0); }) << QList<int>{};
        QTest::newRow("after programming") << std::function<void()>(sleepProgramming) << QList<int>{2500};
        QTest::newRow("after a reset") << std::function<void()>(sleepAfterReset) << QList<int>{2500};
        QTest::newRow("after advanced mode") << std::function<void()>(sleepOneSecond) << QList<int>{1000};
        QTest::newRow("seconds") << std::function<void()>([] { sleepSeconds(3); }) << QList<int>{3000};
        QTest::newRow("zero seconds") << std::function<void()>([] { sleepSeconds(0); }) << QList<int>{};
        QTest::newRow("negative seconds") << std::function<void()>([] { sleepSeconds(-2); }) << QList<int>{};
        // 2147483647 seconds times 1000 does not fit an int, so the expected recording is the
        // largest int of milliseconds, not a wrapped product.
        QTest::newRow("seconds beyond an int of milliseconds")
            << std::function<void()>([] { sleepSeconds(std::numeric_limits<int>::max()); })
            << QList<int>{std::numeric_limits<int>::max()};
    }

    void waits()
    {
        QFETCH(std::function<void()>, wait);
        QFETCH(QList<int>, recorded);
        // Has to exist before wait() runs, because its list is what the row is checked against.
        SleepRecorder recorder;
        wait();
        QCOMPARE(recorder.waits(), recorded);
    }
};

VERDALO_TEST_MAIN(WaitsTest)
#include "tst_waits.moc"
