// A stand-alone network of simulated Raylink supplies for trying the program
// by hand. It must run inside tests/support/netns-run, like the program it
// answers, so nothing it does can reach a real network; scripts/run starts
// it that way beside the program:
//
//   tests/support/netns-run sh -c 'build/bin/raylink-sim & build/bin/VerdaloPro'

#include "fixtureoption.h"
#include "framereport.h"
#include "networkguard.h"
#include "raylinksimulator.h"
#include "rigplan.h"
#include "supplydescription.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

using namespace Verdalo::Testing;

namespace {

// Returns the option's value as a number. For other text it prints the message itself, clears *ok
// and returns 0. On success *ok is left alone, so the caller has to set it to true first.
int intOption(const QCommandLineParser& parser, const QString& name, bool* ok)
{
    bool parsed = false;
    const int value = parser.value(name).toInt(&parsed);
    if (!parsed) {
        QTextStream(stderr) << "raylink-sim: --" << name << " must be a number\n";
        *ok = false;
    }
    return value;
}

// The plan from the options; false after saying why.
bool planFromOptions(const QCommandLineParser& parser, RigPlan* plan)
{
    // The steps run in a fixed order, whatever the order on the command line: defaults, rig files,
    // then --supplies groups. A step is skipped when ok is false by the time it is reached.
    QString error;
    bool ok = true;
    if (parser.isSet(QStringLiteral("protocol")))
        ok = ok && plan->setDefaultProtocol(intOption(parser, QStringLiteral("protocol"), &ok), &error);
    if (ok && parser.isSet(QStringLiteral("ports")))
        ok = plan->setDefaultPorts(intOption(parser, QStringLiteral("ports"), &ok), &error);
    if (ok && parser.isSet(QStringLiteral("fixtures")))
        ok = plan->setDefaultFixtures(parser.value(QStringLiteral("fixtures")), &error);
    const QStringList rigFiles = parser.values(QStringLiteral("rig"));
    for (int i = 0; ok && i < rigFiles.size(); ++i)
        ok = plan->addRigFile(rigFiles.at(i), &error);
    const QStringList groups = parser.values(QStringLiteral("supplies"));
    for (int i = 0; ok && i < groups.size(); ++i)
        ok = plan->addSupplies(groups.at(i), &error);
    // The built-in rig is a fallback for a command line that yields no supply: --supply alone
    // suppresses it, while --ports or --fixtures alone still get it.
    if (ok && plan->isEmpty() && !parser.isSet(QStringLiteral("supply")))
        ok = plan->addBuiltInRig(&error);
    if (!ok && !error.isEmpty())
        QTextStream(stderr) << "raylink-sim: " << error << "\n";
    return ok;
}

int fixtureCount(const SupplyConfig& config)
{
    int count = 0;
    for (const SimulatedPort& port : config.ports)
        count += port.fixtures.size();
    return count;
}

} // namespace

// Builds the list of supply configurations, gives each to the simulator and then reports traffic
// from the event loop. The list is complete before a socket is opened, so a refused option ends
// the program with 2 before anything listens; a failing bind ends it with 1.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("raylink-sim"));

    QCommandLineParser parser;
    // The syntax help comes from RigPlan and SupplyDescription, so a change to their text shows up
    // here without editing this string.
    parser.setApplicationDescription(
        QStringLiteral("Simulated Raylink supplies on 10.1.1.1 upwards, for manual trials inside netns-run.\n\n")
        + RigPlan::syntaxHelp() + QStringLiteral("\n") + SupplyDescription::syntaxHelp());
    parser.addHelpOption();
    parser.addOption({QStringLiteral("supplies"),
                      QStringLiteral("A group of supplies (repeatable): [COUNT*]CLASS[:KEY=VALUE,...] or a count."),
                      QStringLiteral("group")});
    parser.addOption({QStringLiteral("rig"), QStringLiteral("Read supply groups from a rig file (repeatable)."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("protocol"),
                      QStringLiteral("Raylink protocol version (1 or 2) of groups that name none."),
                      QStringLiteral("v")});
    parser.addOption({QStringLiteral("ports"), QStringLiteral("Outputs (1-8) of groups that name none."),
                      QStringLiteral("n")});
    parser.addOption({QStringLiteral("fixtures"),
                      QStringLiteral("Fixtures on every output of groups that name none: [COUNT*]MODEL[+...] or a "
                                     "count."),
                      QStringLiteral("fixtures")});
    parser.addOption({QStringLiteral("fixture"),
                      QStringLiteral("A fixture behind an output of supply 1 (repeatable): SERIAL[@PORT][:AA=VV,...] "
                                     "with the serial in hex, the output number (default 1) and EEPROM bytes in hex."),
                      QStringLiteral("fixture")});
    parser.addOption({QStringLiteral("supply"),
                      QStringLiteral("One supply by its serial (repeatable): SERIAL[,NAME[,VERSION]][:ID=VALUE,...]."),
                      QStringLiteral("supply")});
    parser.addOption({QStringLiteral("verbose"), QStringLiteral("Print every datagram received.")});
    parser.addOption({QStringLiteral("frames"),
                      QStringLiteral("Print once a second, per output, how many DMX frames it received and the first "
                                     "channels of the last one.")});
    parser.process(app);

    // process() exits by itself for --help, so the help works outside the namespace; the check
    // still comes before a socket is opened.
    NetworkGuard::requirePrivateNamespace();

    RigPlan plan;
    QList<SupplyConfig> configs;
    QString error;
    if (!planFromOptions(parser, &plan))
        return 2;
    // The order of configs decides the numbering: index 0 is supply 1, and --supply entries follow
    // those of the plan.
    bool built = plan.build(&configs, &error);
    const QStringList namedSupplies = parser.values(QStringLiteral("supply"));
    for (int i = 0; built && i < namedSupplies.size(); ++i) {
        SupplyDescription description;
        built = description.parse(namedSupplies.at(i), &error);
        // Numbered supplies live on 10.1.1.n.
        if (built && configs.size() + 1 > 254) {
            error = QStringLiteral("--supply %1: no address left on 10.1.1.x").arg(namedSupplies.at(i));
            built = false;
        }
        // The new supply takes the next number: with 3 configurations present it becomes number 4.
        // Once there are 254, the check above refuses more.
        if (built)
            configs.append(description.config(configs.size() + 1));
    }
    // An empty list can come without an error text, which is why a message is supplied here. Past
    // this point configs[0] exists.
    if (!built || configs.isEmpty()) {
        QTextStream(stderr) << "raylink-sim: " << (error.isEmpty() ? QStringLiteral("no supplies asked for") : error)
                            << "\n";
        return 2;
    }
    // Fixtures go in once the list is complete, and in the order given, so a later one with the
    // same serial and output replaces an earlier one.
    for (const QString& text : parser.values(QStringLiteral("fixture"))) {
        FixtureOption fixture;
        if (!FixtureOption::parse(text, &fixture, &error) || !fixture.addTo(&configs[0], &error)) {
            QTextStream(stderr) << "raylink-sim: " << error << "\n";
            return 2;
        }
    }

    QTextStream out(stdout);
    RaylinkSimulator simulator;
    if (!simulator.listen()) {
        QTextStream(stderr) << "raylink-sim: cannot listen on 0.0.0.0:6038: " << simulator.errorText() << "\n";
        return 1;
    }
    // The supplies are added in list order, so the index that addSupply() assigns equals n, and
    // the numbers printed here match receiver + 1 in the reports below.
    for (int n = 0; n < configs.size(); ++n) {
        const SupplyConfig& config = configs.at(n);
        if (!simulator.addSupply(config)) {
            QTextStream(stderr) << "raylink-sim: cannot bind " << config.address.toString() << ":6038: "
                                << simulator.errorText() << "\n";
            return 1;
        }
        out << "supply " << n + 1 << ": " << config.address.toString() << " serial "
            << QString::number(config.serial, 16) << " \"" << config.name << "\", protocol "
            << config.protocolVersion << ", " << config.ports.size() << " outputs, " << fixtureCount(config)
            << " fixtures\n";
    }
    // With a pipe or file as output these lines could sit in the buffer while the event loop runs,
    // so they are flushed here and after each report.
    out.flush();

    // Slots run in the order they were connected. The two that read the datagram at position have
    // to come before the one that clears the list, or position would point past its end.
    if (parser.isSet(QStringLiteral("verbose"))) {
        QObject::connect(&simulator, &RaylinkSimulator::datagramRecorded, &simulator, [&](int position) {
            const ReceivedDatagram& d = simulator.datagrams().at(position);
            const QString receiver = d.receiver == ReceivedDatagram::ListenerIndex
                ? QStringLiteral("listener")
                : QStringLiteral("supply %1").arg(d.receiver + 1);
            out << receiver << " <- " << d.sender.toString() << ":" << d.senderPort << " to "
                << d.destination.toString() << " type 0x" << QString::number(d.type(), 16).rightJustified(4, '0')
                << " (" << d.data.size() << " bytes) " << d.data.left(32).toHex(' ') << "\n";
            out.flush();
        });
    }
    // Both live in main() because the lambdas refer to them until exec() returns. Without --frames
    // the timer is not started.
    FrameReport frameReport;
    QTimer frameReportTimer;
    if (parser.isSet(QStringLiteral("frames"))) {
        QObject::connect(&simulator, &RaylinkSimulator::datagramRecorded, &simulator,
                         [&](int position) { frameReport.take(simulator.datagrams().at(position)); });
        // endPeriod() also starts the next period, so it is called once per tick, whether or not
        // it has lines to give.
        QObject::connect(&frameReportTimer, &QTimer::timeout, &simulator, [&] {
            for (const QString& line : frameReport.endPeriod())
                out << line << "\n";
            out.flush();
        });
        frameReportTimer.start(1000);
    }
    // A trial runs for hours at twenty frames a second: keep nothing once
    // it has been printed.
    QObject::connect(&simulator, &RaylinkSimulator::datagramRecorded, &simulator,
                     [&simulator] { simulator.clearDatagrams(); });
    return app.exec();
}
