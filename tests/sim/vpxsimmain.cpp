// A simulated compact controller on a pseudo-terminal. It prints the
// terminal's path, which a device opens as its serial port, for example
// through VERDALO_SERIAL_PORTS="<path>,<vid>,2124". Run it inside
// tests/support/netns-run like every simulator; it answers until it is
// interrupted or terminated:
//
//   tests/support/netns-run build-test/bin/vpx-sim [--split] [--named] [--late MS] [--drip MS]

#include "networkguard.h"
#include "vpxplayersimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <pthread.h>

using namespace Verdalo::Testing;

int main(int argc, char* argv[])
{
    // The simulator's thread must not take the signals that end the program.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vpx-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated compact controller on a pseudo-terminal."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("split"), QStringLiteral("Answer in packets of kinds 1, 2 and 3.")});
    parser.addOption({QStringLiteral("named"),
                      QStringLiteral("Name the path each answer is for in a Content-Location header.")});
    parser.addOption({QStringLiteral("late"), QStringLiteral("Answer every request this many ms late."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("drip"),
                      QStringLiteral("Acknowledge, then send an empty packet that does not end the answer every ms."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.process(app);
    bool lateOk = false;
    bool dripOk = false;
    VpxPlayerSimulator::Pacing pacing;
    pacing.ackDelayMs = parser.value(QStringLiteral("late")).toInt(&lateOk);
    pacing.dripMs = parser.value(QStringLiteral("drip")).toInt(&dripOk);
    if (!lateOk || !dripOk || pacing.ackDelayMs < 0 || pacing.dripMs < 0) {
        QTextStream(stderr) << "vpx-sim: --late and --drip take a number of milliseconds\n";
        return 2;
    }

    NetworkGuard::requirePrivateNamespace();

    VpxPlayerSimulator player;
    player.setSplitResponses(parser.isSet(QStringLiteral("split")));
    player.setNamedAnswers(parser.isSet(QStringLiteral("named")));
    player.setPacing(pacing);
    if (!player.start()) {
        QTextStream(stderr) << "vpx-sim: no pseudo-terminal could be opened\n";
        return 1;
    }
    QTextStream(stdout) << player.portPath() << "\n" << Qt::flush;

    int received = 0;
    sigwait(&endSignals, &received);
    player.stop();
    return 0;
}
