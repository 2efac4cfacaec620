// Serves simulated devices of the generic USB driver on Unix stream
// sockets, for the driver's socket folder:
//   usb-driver-sim <folder>/<name>.sock <product id, hex> [...]
// Run it inside tests/support/netns-run like every simulator.

#include "usbdriversimulator.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() % 2 != 0) {
        QTextStream(stderr) << "usage: usb-driver-sim <socket path> <product id, hex> [...]\n";
        return 2;
    }
    for (int i = 0; i < arguments.size(); i += 2) {
        bool ok = false;
        const quint16 product = static_cast<quint16>(arguments.at(i + 1).toUInt(&ok, 16));
        auto* simulator = new UsbDriverSimulator(arguments.at(i), product, &app);
        if (!ok || !simulator->listen()) {
            QTextStream(stderr) << "cannot serve " << arguments.at(i) << "\n";
            return 1;
        }
    }
    return app.exec();
}
