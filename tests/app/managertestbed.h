#ifndef VERDALO_TESTS_MANAGERTESTBED_H
#define VERDALO_TESTS_MANAGERTESTBED_H

#include "fakerigcore.h"
#include "observingprompts.h"
#include "sleeprecorder.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QVariantList>

#include <memory>

// What every test of the controller manager starts from: the fake facade
// with USB controllers that open as real ones do, empty settings, every
// fixed wait recorded instead of spent, and a scripted user.
class ManagerTestBed
{
public:
    std::unique_ptr<Verdalo::Testing::SleepRecorder> sleeps;
    std::unique_ptr<ObservingPrompts> prompts;

    void start()
    {
        Verdalo::Testing::FakeRigcore::reset();
        Verdalo::Testing::FakeRigcore::setUsbConnectionsOpen(true);
        QSettings().clear();
        sleeps = std::make_unique<Verdalo::Testing::SleepRecorder>();
        prompts = std::make_unique<ObservingPrompts>();
    }

    void stop()
    {
        prompts.reset();
        sleeps.reset();
    }

};

// The first argument of every emission a spy recorded, as text or as it came.
inline QStringList emittedTexts(const QSignalSpy& spy)
{
    QStringList lines;
    for (const QList<QVariant>& emission : spy)
        lines << emission.at(0).toString();
    return lines;
}

inline QVariantList emittedValues(const QSignalSpy& spy)
{
    QVariantList list;
    for (const QList<QVariant>& emission : spy)
        list << emission.at(0);
    return list;
}

#endif
