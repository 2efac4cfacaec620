// A simulated show player on one socket of a VERDALO_FTDI_BUS folder, so that
// the program or Pocketlink run with that folder find it as a chip. Run it
// inside tests/support/netns-run like every simulator:
//
//   tests/support/netns-run sh -c 'build-test/bin/showplayer-sim --socket /tmp/bus/cx3.sock & ...'

#include "fakeftdichip.h"
#include "networkguard.h"
#include "protocolsettings.h"
#include "showplayerpeer.h"
#include "socketchipserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace Verdalo::Testing;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("showplayer-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated show player behind an FTDI chip on a Unix socket."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("socket"), QStringLiteral("Path of the socket (in the bus folder, ending in .sock)."),
                      QStringLiteral("path")});
    parser.addOption({QStringLiteral("serial"), QStringLiteral("The show player's serial number."),
                      QStringLiteral("number"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("firmware"), QStringLiteral("The firmware version it reports."),
                      QStringLiteral("number"), QStringLiteral("16909060")});
    parser.process(app);

    NetworkGuard::requirePrivateNamespace();

    bool serialOk = false;
    bool firmwareOk = false;
    const quint32 serial = parser.value(QStringLiteral("serial")).toUInt(&serialOk, 0);
    const quint32 firmware = parser.value(QStringLiteral("firmware")).toUInt(&firmwareOk, 0);
    const QString path = parser.value(QStringLiteral("socket"));
    if (path.isEmpty() || !serialOk || !firmwareOk) {
        QTextStream(stderr) << "showplayer-sim: --socket is required; --serial and --firmware are numbers\n";
        return 2;
    }

    FakeFtdiChip chip;
    chip.setLogging(false);
    chip.setDescription("Cuebox 3");
    chip.setManufacturer("Quorvain Lumivex.");
    // The prefix the program's own settings expect of a show player.
    chip.setManufacturerId(ZRRigcore::ProtocolSettings::showplayerIdentityPrefix());
    chip.setUserAreaSize(16);
    chip.setUserArea(QByteArray(1, char(serial & 0xFF)) + char((serial >> 8) & 0xFF) + char((serial >> 16) & 0xFF)
                     + char((serial >> 24) & 0xFF));
    ShowPlayerPeer player;
    player.firmwareVersion = firmware;
    chip.setPeer(&player);

    SocketChipServer server(chip);
    if (!server.listen(path)) {
        QTextStream(stderr) << "showplayer-sim: cannot listen on " << path << "\n";
        return 1;
    }
    QTextStream(stdout) << "ready\n" << Qt::flush;
    return app.exec();
}
