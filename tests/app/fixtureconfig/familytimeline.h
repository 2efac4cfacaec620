#ifndef VERDALO_TESTS_FAMILYTIMELINE_H
#define VERDALO_TESTS_FAMILYTIMELINE_H

#include "fakerigcore.h"
#include "sleeper.h"

#include <QList>
#include <QPair>
#include <QStringList>

// Stands in for the process-wide sleeper while it lives and records each
// wait at its place among the facade's calls, so that a test can compare a
// programming run as one sequence: "fixtureProgramLEDmode 80000001 1",
// "wait 2500", "fixtureReset 80000001", ...
class FamilyTimeline : public Verdalo::Sleeper
{
public:
    FamilyTimeline()
        : previous(Sleeper::install(this))
    {
        Verdalo::Testing::FakeRigcore::clearCalls();
    }
    ~FamilyTimeline() override { Sleeper::install(previous); }
    FamilyTimeline(const FamilyTimeline&) = delete;
    FamilyTimeline& operator=(const FamilyTimeline&) = delete;

    void clear()
    {
        waits.clear();
        Verdalo::Testing::FakeRigcore::clearCalls();
    }

    // The fixture writes, resets, identifications, advanced-mode entries and
    // the waits between them, in order; reads and queries are left out.
    QStringList entries() const
    {
        using Verdalo::Testing::FakeRigcore;
        const auto calls = FakeRigcore::calls();
        QStringList out;
        int nextWait = 0;
        for (int i = 0; i <= calls.size(); ++i) {
            while (nextWait < waits.size() && waits.at(nextWait).first == i)
                out << QStringLiteral("wait %1").arg(waits.at(nextWait++).second);
            if (i == calls.size())
                break;
            const auto& call = calls.at(i);
            const QString& name = call.name;
            if (name == QLatin1String("fixtureEnterAdvancedMode")) {
                out << name;
            } else if (name.startsWith(QLatin1String("fixtureProgram")) || name == QLatin1String("fixtureReset")
                       || name == QLatin1String("identifyFixture")) {
                QString entry = name;
                if (call.arguments.size() > 2)
                    entry += QLatin1Char(' ') + QString::number(call.arguments.at(2).toULongLong(), 16).toUpper();
                if (name.startsWith(QLatin1String("fixtureProgram")) && call.arguments.size() > 3)
                    entry += QLatin1Char(' ') + QString::number(call.arguments.at(3).toInt());
                out << entry;
            }
        }
        return out;
    }

    // The same, only the writes of settings.
    QStringList writes() const
    {
        QStringList out;
        for (const QString& entry : entries()) {
            if (entry.startsWith(QLatin1String("fixtureProgram")))
                out << entry;
        }
        return out;
    }

protected:
    void sleepMs(int ms) override { waits << qMakePair(Verdalo::Testing::FakeRigcore::callCount(), ms); }

private:
    Sleeper* previous;
    QList<QPair<int, int>> waits;
};

#endif
