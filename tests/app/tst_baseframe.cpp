// What a frame inherits from the base: the effect fills the buffer, a
// parked effect does not, and the other operations do nothing.

#include "common/baseframe.h"
#include "common/effect.h"
#include "testenvironment.h"

#include <QtTest>

namespace {

// Writes its mark at the start of the range and reports what it was given.
class MarkEffect : public Effect
{
public:
    explicit MarkEffect(QObject* parent)
        : Effect(parent)
    {
        name = QStringLiteral("MarkEffect");
    }

    int fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                   bool reducedFrame) override
    {
        *startCode = 0x17;
        buffer[startDmx] = 0xEE;
        // Kept for the tests to compare. A list that is still empty shows that fillBuffer() was
        // not called.
        lastArguments = {startDmx, endDmx, frameSize, reducedFrame};
        // One less than the frame size, so a caller that returns its own size instead of passing
        // this result on is noticed: 24 must come back as 23.
        return frameSize - 1;
    }

    QVariantList lastArguments;
};

class Frame : public BaseFrame
{
public:
    Frame()
        : BaseFrame(nullptr, nullptr)
    {
    }

    void play(Effect* e) { effect = e; }
    void park()
    {
        // The pointer is copied before effect is cleared; the other way round it would be lost and
        // both members would end up null.
        parkedEffect = effect;
        effect = nullptr;
    }
};

} // namespace

class BaseFrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutAnEffectNothingIsSent()
    {
        Frame frame;
        unsigned char buffer[512] = {};
        int startCode = 0;
        QCOMPARE(frame.fillBuffer(&startCode, buffer, 0, 511, 512, false), 0);
        QCOMPARE(startCode, 0);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 512), QByteArray(512, '\0'));
        QCOMPARE(frame.startMessage(), QString());
    }

    void theEffectFillsTheBuffer()
    {
        Frame frame;
        auto* effect = new MarkEffect(&frame);
        frame.play(effect);
        unsigned char buffer[512] = {};
        int startCode = 0;
        // Start, end and size all differ, so swapped arguments cannot pass unnoticed, and the mark
        // must land at index 9, not at the front of the buffer.
        QCOMPARE(frame.fillBuffer(&startCode, buffer, 9, 20, 24, true), 23);
        QCOMPARE(startCode, 0x17);
        QCOMPARE(int(buffer[9]), 0xEE);
        QCOMPARE(effect->lastArguments, (QVariantList{9, 20, 24, true}));
    }

    void aParkedEffectDoesNotRun()
    {
        Frame frame;
        auto* effect = new MarkEffect(&frame);
        frame.play(effect);
        frame.park();
        unsigned char buffer[512] = {};
        int startCode = 0;
        QCOMPARE(frame.fillBuffer(&startCode, buffer, 0, 511, 512, false), 0);
        // The return value 0 alone would not prove that the effect stayed idle; the empty list
        // does.
        QVERIFY(effect->lastArguments.isEmpty());
    }

    void framesCanBeFoundByClassName()
    {
        Frame frame;
        QWidget* widget = &frame;
        // Frame has no Q_OBJECT, so the object carries the meta-object of BaseFrame and the cast
        // from a plain QWidget pointer finds it there.
        QVERIFY(qobject_cast<BaseFrame*>(widget));
        QCOMPARE(QString::fromLatin1(BaseFrame::staticMetaObject.className()), QStringLiteral("BaseFrame"));
    }
};

VERDALO_TEST_MAIN(BaseFrameTest)
#include "tst_baseframe.moc"
