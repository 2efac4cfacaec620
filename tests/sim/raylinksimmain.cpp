// A stand-alone network of simulated Raylink supplies for trying the program
// by hand. It must run inside tests/support/netns-run, like the program it
// answers, so nothing it does can reach a real network:
//
//   tests/support/netns-run sh -c 'build/bin/raylink-sim --supplies 3 & build/bin/VerdaloPro'

#include "networkguard.h"
#include "raylinksimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace Verdalo::Testing;

namespace {

int intOption(const QCommandLineParser& parser, const QString& name, int low, int high, bool* ok)
{
    bool parsed = false;
    const int value = parser.value(name).toInt(&parsed);
    if (!parsed || value < low || value > high) {
        QTextStream(stderr) << "raylink-sim: --" << name << " must be a number from " << low << " to " << high
                            << "\n";
        *ok = false;
    }
    return value;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("raylink-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated Raylink supplies on 10.1.1.1 upwards, for manual trials inside netns-run."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("supplies"), QStringLiteral("Number of supplies (1-200)."), QStringLiteral("n"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("protocol"), QStringLiteral("Raylink protocol version of the supplies (1 or 2)."),
                      QStringLiteral("v"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("ports"), QStringLiteral("Outputs per supply (1-8)."), QStringLiteral("n"),
                      QStringLiteral("2")});
    parser.addOption({QStringLiteral("fixtures"), QStringLiteral("Fixtures per output (0-170)."), QStringLiteral("n"),
                      QStringLiteral("2")});
    parser.addOption({QStringLiteral("quiet"), QStringLiteral("Do not print the datagrams received.")});
    parser.process(app);

    NetworkGuard::requirePrivateNamespace();

    bool ok = true;
    const int supplies = intOption(parser, QStringLiteral("supplies"), 1, 200, &ok);
    const int protocol = intOption(parser, QStringLiteral("protocol"), 1, 2, &ok);
    const int ports = intOption(parser, QStringLiteral("ports"), 1, 8, &ok);
    const int fixtures = intOption(parser, QStringLiteral("fixtures"), 0, 170, &ok);
    if (!ok)
        return 2;

    QTextStream out(stdout);
    RaylinkSimulator simulator;
    if (!simulator.listen()) {
        QTextStream(stderr) << "raylink-sim: cannot listen on 0.0.0.0:6038: " << simulator.errorText() << "\n";
        return 1;
    }
    for (int n = 1; n <= supplies; ++n) {
        const SupplyConfig config = SupplyConfig::numbered(n, quint16(protocol), ports, fixtures);
        if (!simulator.addSupply(config)) {
            QTextStream(stderr) << "raylink-sim: cannot bind " << config.address.toString() << ":6038: "
                                << simulator.errorText() << "\n";
            return 1;
        }
        out << "supply " << n << ": " << config.address.toString() << " serial "
            << QString::number(config.serial, 16) << " \"" << config.name << "\"\n";
    }
    out.flush();

    if (!parser.isSet(QStringLiteral("quiet"))) {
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
    return app.exec();
}
