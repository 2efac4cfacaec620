/*
 * Parses the text that describes a rig into supply groups and expands these into numbered supply
 * configurations. Groups come in through addSupplies, directly or line by line from a rig text,
 * and are checked against RigCatalog as they are parsed, so build can look up class and model
 * names without a null check. Defaults are kept apart from the groups and applied in build, so it
 * makes no difference whether they are set before or after the groups are added. Failures travel
 * up as false with a message in the error string.
 */
#include "rigplan.h"

#include "rigcatalog.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace Verdalo {
namespace Testing {

namespace {

// Fixtures per output when neither the group nor the options say.
const int UsualFixturesPerPort = 2;
const int DmxChannels = 512;

// Every class once, protocol 1 and 2, several outputs, fixtures of several
// models: what a newcomer sees the program find.
const char* const BuiltInRig = R"(# One supply of every class the device library tells apart.
supplies pellis:fixtures=4*pellis
supplies pellis-nq:fixtures=2*pellis+1*lorvan-rz
supplies vmq:fixtures=2*beamora-kordane+1*tk-beamora-kordane
supplies hxt:fixtures=3*beamora-hxt
supplies linkwell:fixtures=2*talvo
supplies converter:fixtures=2*tk-beamora-kordane
supplies plain:ports=3,fixtures=2*lorvan+1*beamora-hxt
# The older protocol: no output listing, one universe for the whole supply.
supplies plain:protocol=1,ports=2,fixtures=3*lorvan
supplies linkwell:protocol=1,fixtures=2*talvo
)";

// Where the next fixture of a universe goes: right after the last one, or
// from the first channel again once the universe is full (more fixtures
// than fit must share channels somewhere).
class UniverseLayout
{
public:
    // The stored DMX address (0 is the first channel) of a fixture with
    // that footprint.
    quint16 place(int footprint)
    {
        // A fixture is never split across the end. With footprint 3 the addresses run 0, 3 and so
        // on to 507; the next would need channels 510 to 512, one past the last index, so it goes
        // to 0 and shares channels with the first.
        if (next + footprint > DmxChannels)
            next = 0;
        const int address = next;
        next += footprint;
        return quint16(address);
    }

private:
    // First free channel, counted from 0; it may equal 512 when the universe is exactly full.
    int next = 0;
};

// Returns false in every case, so a caller can report and leave in one statement. A null error
// pointer drops the message.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The value is written before the range check, so after a false return it may hold a number out of
// range.
bool parseCount(const QString& text, int low, int high, int* value)
{
    // Six digits at most keep toInt within an int. Signs, spaces and empty text do not match.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    if (!digits.match(text).hasMatch())
        return false;
    *value = text.toInt();
    return *value >= low && *value <= high;
}

// Since 0 is refused here, a protocolVersion of 0 in a group can only mean that none was given.
// The same holds for parsePorts.
bool parseProtocol(const QString& text, int* value)
{
    return parseCount(text, 1, 2, value);
}

bool parsePorts(const QString& text, int* value)
{
    return parseCount(text, 1, RigPlan::MaxPorts, value);
}

// "[COUNT*]NAME" or a bare count of the plain entry.
bool splitCounted(const QString& text, int maxCount, int* count, QString* name, const QString& plainName)
{
    // "4*pellis" gives count 4 and name "pellis", while "pellis" alone counts as one. Nothing is
    // trimmed around the star, so "4 * pellis" fails on its count.
    const int star = text.indexOf(QLatin1Char('*'));
    if (star < 0) {
        // A bare number above maxCount is not refused here but falls through and is taken as a
        // name: "500" with a limit of 170 becomes one entry called "500", which the caller's
        // catalog lookup then rejects as unknown.
        if (parseCount(text, 0, maxCount, count)) {
            *name = plainName;
            return true;
        }
        *count = 1;
        *name = text;
        return !text.isEmpty();
    }
    *name = text.mid(star + 1);
    // A count of 0 is valid and yields a group that adds nothing.
    return parseCount(text.left(star), 0, maxCount, count) && !name->isEmpty();
}

} // namespace

bool RigPlan::setDefaultProtocol(int protocolVersion, QString* error)
{
    if (protocolVersion < 1 || protocolVersion > 2)
        return fail(error, QStringLiteral("--protocol must be 1 or 2"));
    defaultProtocol = protocolVersion;
    return true;
}

bool RigPlan::setDefaultPorts(int portCount, QString* error)
{
    if (portCount < 1 || portCount > MaxPorts)
        return fail(error, QStringLiteral("--ports must be a number from 1 to %1").arg(MaxPorts));
    defaultPorts = portCount;
    return true;
}

// The text "0" counts as a given default: it stores one group of zero fixtures, and build then
// leaves the outputs empty instead of using the usual two fixtures.
bool RigPlan::setDefaultFixtures(const QString& fixtures, QString* error)
{
    if (!parseFixtures(fixtures, &defaultFixtures, error))
        return false;
    hasDefaultFixtures = true;
    return true;
}

// The list is cleared first and filled item by item, so after a failure it holds the items before
// the bad one. An empty text fails, because split still yields one empty item.
bool RigPlan::parseFixtures(const QString& text, QList<FixtureGroup>* fixtures, QString* error)
{
    fixtures->clear();
    int total = 0;
    const QStringList items = text.split(QLatin1Char('+'));
    for (const QString& item : items) {
        FixtureGroup group;
        if (!splitCounted(item.trimmed(), MaxFixturesPerPort, &group.count, &group.model,
                          QString::fromLatin1(RigCatalog::plainFixture().name)))
            return fail(error, QStringLiteral("fixtures \"%1\": expected [COUNT*]MODEL or a count up to %2")
                                   .arg(item, QString::number(MaxFixturesPerPort)));
        if (!RigCatalog::fixtureModel(group.model))
            return fail(error, QStringLiteral("unknown fixture model \"%1\" (models: %2)")
                                   .arg(group.model, RigCatalog::fixtureModelNames().join(QStringLiteral(", "))));
        // splitCounted limits one item, this sum the whole output: "100*lorvan+71*pellis" passes
        // item by item but comes to 171 and is refused.
        total += group.count;
        if (total > MaxFixturesPerPort)
            return fail(error, QStringLiteral("fixtures \"%1\": more than %2 on one output")
                                   .arg(text, QString::number(MaxFixturesPerPort)));
        fixtures->append(group);
    }
    return true;
}

bool RigPlan::parseSupplies(const QString& text, SupplyGroup* group, QString* error)
{
    // Without a colon the index is -1, and left(-1) returns the whole string, so head is then the
    // full text.
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString head = text.left(colon).trimmed();
    if (!splitCounted(head, MaxSupplies, &group->count, &group->supplyClass,
                      QString::fromLatin1(RigCatalog::plainSupply().name)))
        return fail(error, QStringLiteral("supplies \"%1\": expected [COUNT*]CLASS or a count up to %2")
                               .arg(head, QString::number(MaxSupplies)));
    if (!RigCatalog::supplyClass(group->supplyClass))
        return fail(error, QStringLiteral("unknown supply class \"%1\" (classes: %2)")
                               .arg(group->supplyClass, RigCatalog::supplyClassNames().join(QStringLiteral(", "))));
    if (colon < 0)
        return true;

    // Commas can separate the settings because a fixture list uses '+' between its items. A
    // trailing comma leaves an empty setting, which is refused as an unknown key.
    const QStringList settings = text.mid(colon + 1).split(QLatin1Char(','));
    for (const QString& setting : settings) {
        const int equals = setting.indexOf(QLatin1Char('='));
        const QString key = setting.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : setting.mid(equals + 1).trimmed();
        // Needs an equals sign with something before it. Without one, key is the whole setting, so
        // the error can still name it.
        bool ok = equals > 0;
        if (key == QLatin1String("protocol"))
            ok = ok && parseProtocol(value, &group->protocolVersion);
        else if (key == QLatin1String("ports"))
            ok = ok && parsePorts(value, &group->portCount);
        else if (key == QLatin1String("fixtures")) {
            if (!ok)
                return fail(error, QStringLiteral("supplies \"%1\": fixtures needs a value").arg(text));
            // A repeated key replaces the earlier value; for fixtures this works because
            // parseFixtures clears its list first.
            group->hasFixtures = true;
            if (!parseFixtures(value, &group->fixtures, error))
                return false;
        } else
            return fail(error, QStringLiteral("supplies \"%1\": unknown setting \"%2\" (protocol, ports, fixtures)")
                                   .arg(text, key));
        // Only protocol and ports can arrive here with ok false, as fixtures reports its own
        // errors above.
        if (!ok)
            return fail(error, QStringLiteral("supplies \"%1\": bad value for %2 (protocol: 1 or 2; ports: 1 to %3)")
                                   .arg(text, key, QString::number(MaxPorts)));
    }
    return true;
}

bool RigPlan::addSupplies(const QString& group, QString* error)
{
    // Parsed into a local first, so a bad text leaves the groups as they were.
    SupplyGroup parsed;
    if (!parseSupplies(group, &parsed, error))
        return false;
    groups.append(parsed);
    return true;
}

// Stops at the first bad line; the groups of the lines before it stay in the plan.
bool RigPlan::addRigText(const QString& text, const QString& origin, QString* error)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        // Also removes the carriage return that splitting at '\n' leaves on text with Windows line
        // ends.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const int space = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString option = line.left(space);
        const QString value = space < 0 ? QString() : line.mid(space + 1).trimmed();
        QString why;
        bool ok = false;
        if (option == QLatin1String("supplies"))
            ok = addSupplies(value, &why);
        else
            why = QStringLiteral("unknown option \"%1\" (supplies)").arg(option);
        // Lines count from 1 and include blank and comment lines, so the number matches what an
        // editor shows.
        if (!ok)
            return fail(error, QStringLiteral("%1:%2: %3").arg(origin).arg(i + 1).arg(why));
    }
    return true;
}

bool RigPlan::addRigFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(error, QStringLiteral("cannot read the rig file %1: %2").arg(path, file.errorString()));
    return addRigText(QString::fromUtf8(file.readAll()), path, error);
}

bool RigPlan::addBuiltInRig(QString* error)
{
    return addRigText(QString::fromLatin1(BuiltInRig), QStringLiteral("built-in rig"), error);
}

// Leaves the plan unchanged, and numbering starts afresh with each call, so repeated calls number
// the supplies alike. After a failure the output list may hold the supplies finished so far.
bool RigPlan::build(QList<SupplyConfig>* supplies, QString* error) const
{
    supplies->clear();
    int total = 0;
    // Each group is limited to MaxSupplies on its own; the sum is checked before anything is
    // built.
    for (const SupplyGroup& group : groups)
        total += group.count;
    if (total > MaxSupplies)
        return fail(error, QStringLiteral("%1 supplies asked for; at most %2").arg(total).arg(MaxSupplies));

    // Fixture serials count up per model across the whole rig, so that
    // every serial is unique.
    QHash<QString, quint32> fixturesOfModel;
    // Runs on across groups, which keeps serials apart where classes share a base, as converter
    // and converter-v4 do. It stays at 200 or less, so adding it leaves the upper 16 bits that
    // mark the class untouched.
    int number = 0;
    for (const SupplyGroup& group : groups) {
        const SupplyClass& kind = *RigCatalog::supplyClass(group.supplyClass);
        // The group's own setting wins, then the plan's default, then the class's usual value.
        // Ports follow the same order.
        const int protocol = group.protocolVersion ? group.protocolVersion
            : defaultProtocol                      ? defaultProtocol
                                                   : kind.protocolVersion;
        int ports = group.portCount ? group.portCount : defaultPorts ? defaultPorts : kind.portCount;
        quint32 serialBase = kind.serialBase;
        if (protocol == 1) {
            // The library cannot ask a protocol-1 supply for its outputs: it
            // assumes one, or two in the class's two-output serial range.
            ports = qMin(ports, kind.protocol1PortCount);
            // In the built-in rig, the plain supply at protocol 1 keeps its two outputs and moves
            // to base 0x30000000, while linkwell at protocol 1 drops from two outputs to one and
            // keeps 0x7F000000.
            if (ports > 1)
                serialBase = kind.protocol1SerialBase;
        }
        const QList<FixtureGroup>& fixtures = group.hasFixtures ? group.fixtures : defaultFixtures;
        const bool usualFixtures = !group.hasFixtures && !hasDefaultFixtures;

        for (int c = 0; c < group.count; ++c) {
            ++number;
            SupplyConfig config = SupplyConfig::numbered(number, quint16(protocol), ports, 0);
            config.serial = serialBase + quint32(number);
            config.versionText = kind.versionText;
            // Comparing addresses is enough, since the lookup by name and plainSupply both refer
            // to entries of the same static list.
            if (&kind != &RigCatalog::plainSupply())
                config.name = "Sim " + QByteArray(kind.name) + ' ' + QByteArray::number(number);
            for (const auto& variable : kind.variables)
                config.variables.insert(variable.first, variable.second);
            // Comes after the class's own list, which holds the usual value under the same id:
            // linkwell lists 2 under id 83, and a protocol-1 group puts 1 there, so the answer
            // agrees with the protocol in use.
            if (kind.protocolVariable >= 0)
                config.variables.insert(quint16(kind.protocolVariable), quint32(protocol));
            // In the same way, a vmq group with ports=2 puts 2 under id 17 in place of the listed
            // 4.
            if (kind.portCountVariable >= 0)
                config.variables.insert(quint16(kind.portCountVariable), quint32(ports));

            // The fixtures follow one another by their footprints from the
            // first channel, across all the supply's outputs: the address
            // map lists every fixture a supply discovers as one universe,
            // and at protocol 1 the outputs do carry one.
            UniverseLayout layout;
            // The layout outlives this loop, so the next output continues where the last one
            // stopped. The built-in vmq supply uses 3 + 3 + 6 = 12 channels per output, and its
            // four outputs start at 0, 12, 24 and 36.
            for (SimulatedPort& port : config.ports) {
                QList<FixtureGroup> onPort = fixtures;
                if (usualFixtures)
                    onPort = {{UsualFixturesPerPort, QString::fromLatin1(RigCatalog::plainFixture().name)}};
                for (const FixtureGroup& fixtureGroup : qAsConst(onPort)) {
                    const FixtureModel& model = *RigCatalog::fixtureModel(fixtureGroup.model);
                    for (int k = 0; k < fixtureGroup.count; ++k) {
                        // A model seen for the first time starts from 0 in the hash, so its first
                        // fixture gets 1.
                        const quint32 counter = ++fixturesOfModel[fixtureGroup.model];
                        // A larger counter would spill into the model's code. A full plan can hold
                        // 200 * 8 * 170 = 272,000 fixtures, which fits in 24 bits but not in the
                        // 16 of tk-beamora-kordane.
                        if (counter >= (1u << model.countBits))
                            return fail(error, QStringLiteral("too many fixtures of model %1").arg(fixtureGroup.model));
                        // The first pellis fixture gets 0x64000001, the first tk-beamora-kordane
                        // 0x10010001.
                        const quint32 serial = (model.serialTag << model.countBits) | counter;
                        SimulatedFixture fixture =
                            SimulatedFixture::withAddress(serial, layout.place(model.footprint));
                        // Applied after withAddress, so the model's settings lie over the bytes it
                        // prepared. The footprint used for placing has to match them, or
                        // neighbours would overlap.
                        for (const auto& setting : model.settings)
                            fixture.setByte(setting.first, setting.second);
                        port.fixtures.append(fixture);
                    }
                }
            }
            supplies->append(config);
        }
    }
    return true;
}

QString RigPlan::syntaxHelp()
{
    QString help = QStringLiteral(
        "Supplies: [COUNT*]CLASS[:protocol=1|2,ports=N,fixtures=FIXTURES], or a bare COUNT of plain supplies.\n"
        "Fixtures on every output: [COUNT*]MODEL[+[COUNT*]MODEL...], or a bare COUNT of plain fixtures.\n"
        "A rig file holds one option per line without the dashes, e.g. \"supplies 2*pellis:fixtures=3*pellis\".\n"
        "Without --supplies or --rig, the built-in rig: one supply of every class.\n\nSupply classes:\n");
    // A negative field width pads on the right, which lines up the descriptions; 18 is the length
    // of the longest model name.
    for (const SupplyClass& kind : RigCatalog::supplyClasses())
        help += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(kind.name), -10).arg(kind.description);
    help += QStringLiteral("\nFixture models:\n");
    for (const FixtureModel& model : RigCatalog::fixtureModels())
        help += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(model.name), -18).arg(model.description);
    return help;
}

} // namespace Testing
} // namespace Verdalo
