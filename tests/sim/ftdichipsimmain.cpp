// One simulated FTDI chip with the show player's boot loader behind it,
// served on a Unix socket so that a program run with VERDALO_FTDI_BUS set to
// the socket's folder sees it. Run it inside tests/support/netns-run like
// every simulator:
//
//   tests/support/netns-run sh -c 'build-test/bin/ftdi-chip-sim --socket /tmp/bus/a.sock & ...'

#include "bootloaderpeer.h"
#include "fakeftdichip.h"
#include "networkguard.h"
#include "socketchipserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace Verdalo::Testing;

// Reads the options, builds the chip and its boot loader, and serves them until the event loop
// ends. Exit code 2 means unusable options, 1 a socket that could not be opened.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ftdi-chip-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated FTDI chip with a boot loader behind it."));
    parser.addHelpOption();
    // Each option added through this helper takes a value, and value() below returns the fallback
    // when the option is left out.
    const auto text = [&parser](const char* name, const char* help, const char* fallback) {
        parser.addOption({QString::fromLatin1(name), QString::fromLatin1(help), QStringLiteral("text"),
                          QString::fromLatin1(fallback)});
    };
    text("socket", "Path of the socket to serve (inside the bus folder, ending in .sock).", "");
    text("description", "The chip's description.", "Simulated chip");
    text("serial", "The chip's serial number.", "SIM00001");
    text("manufacturer", "The chip's manufacturer.", "Simulation");
    text("manufacturer-id", "The chip's manufacturer id.", "SI");
    text("ua-size", "Size of the user area in bytes (0-1024).", "16");
    text("ua", "The user area's bytes, hexadecimal.", "");
    text("firmware", "Firmware version the boot loader reports, hexadecimal.", "0102");
    parser.process(app);

    // process() ends the program itself for --help and for unknown options, so the help can be
    // read outside a private namespace.
    NetworkGuard::requirePrivateNamespace();

    bool sizeOk = false;
    const int userAreaSize = parser.value(QStringLiteral("ua-size")).toInt(&sizeOk);
    const QString path = parser.value(QStringLiteral("socket"));
    // toInt() gives 0 for text such as "abc", which would pass the range check, so sizeOk is
    // tested as well.
    if (path.isEmpty() || !sizeOk || userAreaSize < 0 || userAreaSize > 1024) {
        QTextStream(stderr) << "ftdi-chip-sim: --socket is required and --ua-size must be 0 to 1024\n";
        return 2;
    }

    FakeFtdiChip chip;
    chip.setDescription(parser.value(QStringLiteral("description")).toLatin1());
    chip.setSerialNumber(parser.value(QStringLiteral("serial")).toLatin1());
    chip.setManufacturer(parser.value(QStringLiteral("manufacturer")).toLatin1());
    chip.setManufacturerId(parser.value(QStringLiteral("manufacturer-id")).toLatin1());
    chip.setUserAreaSize(userAreaSize);
    // fromHex() skips characters that are not hexadecimal digits, so "01 02" and "0102" both give
    // two bytes.
    chip.setUserArea(QByteArray::fromHex(parser.value(QStringLiteral("ua")).toLatin1()));
    BootLoaderPeer bootLoader;
    // The version goes in as its text, so "0102" is four characters here and not two bytes.
    bootLoader.setFirmwareVersion(parser.value(QStringLiteral("firmware")).toLatin1());
    // The chip is handed a pointer to a local object, which has to live until exec() returns.
    chip.setPeer(&bootLoader);

    SocketChipServer server(chip);
    if (!server.listen(path)) {
        QTextStream(stderr) << "ftdi-chip-sim: cannot listen on " << path << "\n";
        return 1;
    }
    // Printed after listen() has succeeded, so a script that waits for this line can connect at
    // once.
    QTextStream(stdout) << "ready\n" << Qt::flush;
    return app.exec();
}
