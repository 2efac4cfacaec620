// Serves simulated USB DMX boxes on Unix stream sockets, for the generic
// USB driver's socket folder (VERDALO_USB_DRIVER_BUS):
//   tetherpod-sim [--vendor <hex>] <folder>/<name>.sock <serial, hex> [...]
// The vendor id is the maker's as the device library's settings give it
// (default FFFF). Run it inside tests/support/netns-run like every
// simulator. It prints "ready" once every socket listens.

#include "tetherpodbox.h"
#include "usbdriversimulator.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <vector>

using Verdalo::Testing::TetherpodBox;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    quint16 vendor = 0xFFFF;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--vendor")) {
        bool ok = false;
        vendor = static_cast<quint16>(arguments.at(1).toUInt(&ok, 16));
        if (!ok) {
            QTextStream(stderr) << "tetherpod-sim: the vendor id is four hexadecimal digits\n";
            return 2;
        }
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty() || arguments.size() % 2 != 0) {
        QTextStream(stderr) << "usage: tetherpod-sim [--vendor <hex>] <socket path> <serial, hex> [...]\n";
        return 2;
    }
    std::vector<std::unique_ptr<TetherpodBox>> boxes;
    for (int i = 0; i < arguments.size(); i += 2) {
        bool ok = false;
        const quint64 serial = arguments.at(i + 1).toULongLong(&ok, 16);
        boxes.push_back(std::make_unique<TetherpodBox>(serial));
        TetherpodBox* box = boxes.back().get();
        box->setKeeping(false);
        auto* simulator = new UsbDriverSimulator(arguments.at(i), TetherpodBox::ProductId, &app);
        simulator->setVendorId(vendor);
        simulator->setOutHandler([box](const QByteArray& bytes) { return box->take(bytes); });
        if (!ok || !simulator->listen()) {
            QTextStream(stderr) << "cannot serve " << arguments.at(i) << "\n";
            return 1;
        }
    }
    // Every socket listens: a launcher waiting for this line may start the
    // program.
    QTextStream(stdout) << "ready\n" << Qt::flush;
    return app.exec();
}
