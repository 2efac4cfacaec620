// A simulated Enttec-protocol widget on one socket of a VERDALO_FTDI_BUS
// folder, so that the program run with that folder finds it as a chip. Run
// it inside tests/support/netns-run like every simulator:
//
//   tests/support/netns-run sh -c 'build-test/bin/enttec-sim --socket /tmp/bus/widget.sock & ...'
//
// With --report-first-frame it writes "receiving" to stdout when the first
// DMX frame from the host arrives. On SIGTERM or SIGINT it writes what went
// out on its DMX output (frames output, host frames received, host frames
// that went out) and ends.

#include "enttecwidgetpeer.h"
#include "fakeftdichip.h"
#include "networkguard.h"
#include "socketchipserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <unistd.h>

using namespace Verdalo::Testing;

namespace {

// Carries a signal into the event loop: the handler writes to end 1 and the notifier in main()
// watches end 0. It is global because a signal handler gets no context of its own.
int signalPipe[2] = {-1, -1};

// Only write() is called here because it is async-signal-safe; the report uses Qt streams, which
// are not, and so waits for the event loop.
void onSignal(int)
{
    const char byte = 1;
    if (::write(signalPipe[1], &byte, 1) < 0) {
        // Nothing more can be done inside a signal handler.
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("enttec-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated Enttec-protocol widget behind an FTDI chip on a Unix socket."));
    parser.addHelpOption();
    // Adds an option that takes a value. The fallback lets number() parse an option left out just
    // like one given; the two plain switches below take no value and are added directly.
    const auto option = [&parser](const char* name, const char* help, const char* fallback) {
        parser.addOption({QString::fromLatin1(name), QString::fromLatin1(help), QStringLiteral("value"),
                          QString::fromLatin1(fallback)});
    };
    option("socket", "Path of the socket (in the bus folder, ending in .sock).", "");
    option("description", "The chip's description.", "DMX USB PRO");
    option("serial", "The widget's 32-bit serial number.", "0x12345678");
    option("firmware", "The firmware version it reports.", "0x0203");
    option("uploaded", "The firmware version it reports after an upload.", "0x0203");
    option("rate", "The output rate in packets per second (0 fastest).", "40");
    option("short-by", "Cut every reply by this many bytes.", "0");
    option("chatter", "Bytes of messages of other labels before each reply.", "0");
    option("refuse-pages-from", "Answer FALSE to flash pages from this index on (-1: never).", "-1");
    option("rdm-responders", "RDM fixtures on the DMX line, with consecutive UIDs.", "0");
    option("rdm-first-uid", "The UID of the first RDM fixture (48 bits).", "0x4C4D00000001");
    parser.addOption({QStringLiteral("silent"), QStringLiteral("Answer nothing.")});
    parser.addOption({QStringLiteral("report-first-frame"),
                      QStringLiteral("Write \"receiving\" when the first DMX frame from the host arrives.")});
    // Ends the process itself on --help or an unknown option, so the help can be read before the
    // namespace check.
    parser.process(app);

    NetworkGuard::requirePrivateNamespace();

    // Base 0 accepts 0x1F as well as 31, but also reads a leading zero as octal, so 010 is 8. A
    // failed parse returns 0, which can be a valid value, hence the separate flag.
    const auto number = [&parser](const char* name, bool* ok) {
        return parser.value(QString::fromLatin1(name)).toLongLong(ok, 0);
    };
    // One flag for each number, so that a later success cannot hide an earlier failure.
    bool ok[9] = {};
    const qint64 serial = number("serial", &ok[0]);
    const qint64 firmware = number("firmware", &ok[1]);
    const qint64 uploaded = number("uploaded", &ok[2]);
    const qint64 rate = number("rate", &ok[3]);
    const qint64 shortBy = number("short-by", &ok[4]);
    const qint64 chatter = number("chatter", &ok[5]);
    const qint64 refuseFrom = number("refuse-pages-from", &ok[6]);
    const qint64 responders = number("rdm-responders", &ok[7]);
    const qint64 firstUid = number("rdm-first-uid", &ok[8]);
    const QString path = parser.value(QStringLiteral("socket"));
    // The serial, the versions and the rate are held to the width they are cast to below, so a
    // rate of 256 is rejected instead of becoming 0, the fastest. The last test keeps the
    // responders' UIDs within 48 bits.
    const bool valid = !path.isEmpty() && std::all_of(ok, ok + 9, [](bool b) { return b; }) && serial >= 0
        && serial <= 0xFFFFFFFFLL && firmware >= 0 && firmware <= 0xFFFF && uploaded >= 0 && uploaded <= 0xFFFF
        && rate >= 0 && rate <= 255 && shortBy >= 0 && chatter >= 0 && chatter <= 1 << 20 && refuseFrom >= -1 && responders >= 0 && responders <= 4096 && firstUid >= 0
        && firstUid + responders <= 0xFFFFFFFFFFFFLL;
    if (!valid) {
        QTextStream(stderr) << "enttec-sim: --socket is required; the other options are numbers in range\n";
        return 2;
    }

    FakeFtdiChip chip;
    chip.setLogging(false);
    chip.setDescription(parser.value(QStringLiteral("description")).toLatin1());
    // The chip's serial is the widget's number in upper-case hex without padding: 0xAB gives "AB".
    chip.setSerialNumber(QByteArray::number(serial, 16).toUpper());
    EnttecWidgetPeer widget;
    widget.setLogging(false);
    widget.serial = quint32(serial);
    widget.firmwareVersion = quint16(firmware);
    widget.uploadedVersion = quint16(uploaded);
    widget.setOutputRate(quint8(rate));
    widget.setReplyShortBy(int(shortBy));
    widget.setChatter(int(chatter));
    widget.setRefusedPagesFrom(int(refuseFrom));
    widget.setSilent(parser.isSet(QStringLiteral("silent")));
    // Three responders from the default first UID get 0x4C4D00000001 to 0x4C4D00000003.
    for (qint64 i = 0; i < responders; ++i)
        widget.rdmLine().add(quint64(firstUid + i));
    chip.setPeer(&widget);

    // Declared after the chip and the widget, so it is destroyed before them.
    SocketChipServer server(chip);
    if (!server.listen(path)) {
        QTextStream(stderr) << "enttec-sim: cannot listen on " << path << "\n";
        return 1;
    }

    // The pipe must exist before the handlers are installed, or an early signal would write to
    // descriptor -1 and be lost.
    if (::pipe(signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    // Runs in the event loop, not in the handler, so it may use streams and the widget. The byte
    // is left unread because the program ends here.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        QTextStream(stdout) << "output " << widget.outputCount() << " host " << widget.hostFrames() << " out "
                            << widget.hostFramesOutput() << "\n"
                            << Qt::flush;
        app.quit();
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    if (parser.isSet(QStringLiteral("report-first-frame")))
        widget.setFirstHostFrameHook([] { QTextStream(stdout) << "receiving\n" << Qt::flush; });
    // This only starts the timer; frames go out on it once exec() runs.
    widget.startOutput();
    // Written when the socket is listening and the handlers are set, so whoever waits for this
    // line can connect or send a signal. The flush is needed because stdout may be a buffered
    // pipe.
    QTextStream(stdout) << "ready\n" << Qt::flush;
    return app.exec();
}
