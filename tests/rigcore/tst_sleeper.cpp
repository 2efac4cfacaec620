// The library's fixed waits go through the process-wide sleeper: a recorder
// sees them, and the default blocks without handling events.

#include "device.h"
#include "sleeper.h"
#include "sleeprecorder.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using Verdalo::Sleeper;
using Verdalo::Testing::SleepRecorder;

class SleeperTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void libraryWaitsReachTheRecorder()
    {
        SleepRecorder recorder;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ZRRigcore::Device::sleepMs(200), 0);
        ZRRigcore::Device::sleepMs(2500);
        QCOMPARE(recorder.waits(), (QList<int>{200, 2500}));
        // The recorder returns at once instead of spending the time.
        QVERIFY(clock.elapsed() < 1000);
    }

    void nonPositiveWaitsWaitNothing()
    {
        SleepRecorder recorder;
        ZRRigcore::Device::sleepMs(0);
        ZRRigcore::Device::sleepMs(-5);
        QVERIFY(recorder.waits().isEmpty());
    }

    void recorderRestoresThePreviousSleeper()
    {
        QVERIFY(!Sleeper::installed());
        {
            SleepRecorder outer;
            {
                SleepRecorder inner;
                QCOMPARE(Sleeper::installed(), &inner);
                ZRRigcore::Device::sleepMs(5);
                QCOMPARE(inner.waits(), QList<int>{5});
                QVERIFY(outer.waits().isEmpty());
            }
            QCOMPARE(Sleeper::installed(), &outer);
        }
        QVERIFY(!Sleeper::installed());
    }

    void defaultBlocksWithoutProcessingEvents()
    {
        QVERIFY(!Sleeper::installed());
        bool fired = false;
        QTimer::singleShot(0, this, [&fired] { fired = true; });

        QElapsedTimer clock;
        clock.start();
        ZRRigcore::Device::sleepMs(60);
        QVERIFY(clock.elapsed() >= 55);
        // The timer was due during the wait but only the event loop runs it.
        QVERIFY(!fired);
        QTRY_VERIFY(fired);
    }
};

VERDALO_TEST_MAIN(SleeperTest)
#include "tst_sleeper.moc"
