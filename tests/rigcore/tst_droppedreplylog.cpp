// Lines about dropped replies under a flood: the first of a kind, then a
// count of the ones held back per interval, on a clock the test moves.

#include "messagecapture.h"
#include "raylink/droppedreplylog.h"

#include <QtTest>

using Verdalo::Testing::MessageCapture;
using ZRRigcore::DroppedReplyLog;

// One step: at a time, a line of a kind, standing for times events.
struct Drop
{
    // This value sets the clock and also goes into the line's text, so a written line shows which
    // step produced it.
    qint64 atMs;
    QString kind;
    // Steps that leave this out stand for one event.
    qint64 times = 1;
};
Q_DECLARE_METATYPE(QList<Drop>)

class DroppedReplyLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenLines_data()
    {
        QTest::addColumn<QList<Drop>>("drops");
        QTest::addColumn<QStringList>("written");

        QList<Drop> flood;
        // Ten steps share each millisecond, so i = 4999 falls at 499 ms and the flood ends before
        // the 1000 ms interval does.
        for (int i = 0; i < 5000; ++i)
            flood << Drop{i / 10, QStringLiteral("a")};
        QTest::newRow("a flood within one interval: the first only")
            << flood << QStringList{"a 0"};

        QList<Drop> twoIntervals;
        // One step per millisecond: those at 1 to 999 are held back and counted by the line at
        // 1000, and those at 1001 to 1999 by the line at 2000. The steps from 2001 to 2499 are
        // held back with no later line to report them.
        for (int i = 0; i < 2500; ++i)
            twoIntervals << Drop{i, QStringLiteral("a")};
        QTest::newRow("a flood over two and a half intervals: one line per interval, with the count")
            << twoIntervals
            << QStringList{"a 0", "a 1000 (and 999 more like it in the last 1000 ms)",
                           "a 2000 (and 999 more like it in the last 1000 ms)"};

        // The interval runs from the last written line of the same kind: b was written at 1, so at
        // 1500 the text says 1499 ms. The a held back at 2 is not reported, because no later a
        // arrives.
        QTest::newRow("two kinds are limited apart")
            << QList<Drop>{{0, "a"}, {1, "b"}, {2, "a"}, {3, "b"}, {1500, "b"}}
            << QStringList{"a 0", "b 1", "b 1500 (and 1 more like it in the last 1499 ms)"};

        // The line at 0 shows one of its 3 events, leaving 2 uncounted. The 2 held back at 10
        // bring that to 4, which the line at 1000 reports without counting itself.
        QTest::newRow("a line for several events counts them all")
            << QList<Drop>{{0, "a", 3}, {10, "a", 2}, {1000, "a"}}
            << QStringList{"a 0", "a 1000 (and 4 more like it in the last 1000 ms)"};

        // A gap of exactly 1000 ms is enough for the next line, and with nothing held back no
        // count is added.
        QTest::newRow("rare lines are all written")
            << QList<Drop>{{0, "a"}, {1000, "a"}, {5000, "a"}} << QStringList{"a 0", "a 1000", "a 5000"};
    }

    void writtenLines()
    {
        QFETCH(QList<Drop>, drops);
        QFETCH(QStringList, written);
        qint64 now = 0;
        // The clock captures now by reference, so setting now before each write is what moves time
        // for the log.
        DroppedReplyLog log(1000, [&now] { return now; });
        MessageCapture capture;
        for (const Drop& drop : qAsConst(drops)) {
            now = drop.atMs;
            log.write(drop.kind, QStringLiteral("%1 %2").arg(drop.kind).arg(drop.atMs), drop.times);
        }
        QCOMPARE(capture.lines(), written);
    }
};

QTEST_GUILESS_MAIN(DroppedReplyLogTest)
#include "tst_droppedreplylog.moc"
