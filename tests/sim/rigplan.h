#ifndef VERDALO_SIM_RIGPLAN_H
#define VERDALO_SIM_RIGPLAN_H

#include "supplyconfig.h"

#include <QList>
#include <QString>

namespace Verdalo {
namespace Testing {

// What raylink-sim is asked to simulate, built up from its options and rig
// files and turned into supply configurations in one go.
//
// A group of supplies is written
//     [COUNT*]CLASS[:KEY=VALUE,...]      or a bare COUNT of plain supplies
// with the keys protocol=1|2, ports=N (outputs) and fixtures=FIXTURES, and
// the fixtures behind every output of a supply as
//     [COUNT*]MODEL[+[COUNT*]MODEL...]   or a bare COUNT of plain fixtures.
// A rig file holds one option per line, as on the command line without the
// leading dashes ("supplies 2*pellis:fixtures=3*pellis"); '#' starts a
// comment.
class RigPlan
{
public:
    static const int MaxSupplies = 200;
    static const int MaxPorts = 8;
    static const int MaxFixturesPerPort = 170;

    // For groups that do not name their own; 0 (or empty) takes the class's.
    bool setDefaultProtocol(int protocolVersion, QString* error);
    bool setDefaultPorts(int portCount, QString* error);
    bool setDefaultFixtures(const QString& fixtures, QString* error);

    bool addSupplies(const QString& group, QString* error);
    // Errors name the origin and the line.
    bool addRigText(const QString& text, const QString& origin, QString* error);
    bool addRigFile(const QString& path, QString* error);
    // One supply of every class, with fixtures of several models.
    bool addBuiltInRig(QString* error);
    bool isEmpty() const { return groups.isEmpty(); }

    // Every supply of every group in order, numbered from 1.
    bool build(QList<SupplyConfig>* supplies, QString* error) const;

    // The syntax and the names of classes and models, for --help.
    static QString syntaxHelp();

private:
    struct FixtureGroup
    {
        int count = 0;
        QString model;
    };
    struct SupplyGroup
    {
        int count = 1;
        QString supplyClass;
        int protocolVersion = 0;
        int portCount = 0;
        bool hasFixtures = false;
        QList<FixtureGroup> fixtures;
    };

    static bool parseFixtures(const QString& text, QList<FixtureGroup>* fixtures, QString* error);
    static bool parseSupplies(const QString& text, SupplyGroup* group, QString* error);

    QList<SupplyGroup> groups;
    int defaultProtocol = 0;
    int defaultPorts = 0;
    bool hasDefaultFixtures = false;
    QList<FixtureGroup> defaultFixtures;
};

} // namespace Testing
} // namespace Verdalo

#endif
