#ifndef ZRRIGCORE_VPXFACTORY_H
#define ZRRIGCORE_VPXFACTORY_H

#include "rigcoreexport.h"

#include <QHash>
#include <QObject>

namespace ZRRigcore {

class Rigcore;
class VpxDevice;

// Finds the compact controllers among the serial ports: each port with the
// player's USB ids is opened once and asked for its descriptor. A player
// becomes a device at the first discovery that reads its serial and stays
// registered for the life of the process; every discovery closes all
// players and reopens only the one that was connected.
class RIGCORE_EXPORT VpxFactory : public QObject
{
    Q_OBJECT

public:
    // The player's USB product id; its vendor id is the maker's setting.
    static const quint16 ProductId = 0x2124;

    explicit VpxFactory(Rigcore* parent);

    // True when this call created at least one device.
    bool queryDevices();

    // The device under a key (its serial text read as hexadecimal).
    VpxDevice* deviceByKey(quint64 key) const { return devices.value(key, nullptr); }
    // The serial text read as hexadecimal, 0 when it is not a number.
    static quint64 keyOf(const QString& serialText);

private:
    // Opens the port and reads the player's descriptor; the probe is left
    // closed. Null when the port does not open or no serial was read.
    struct Descriptor
    {
        QString serial;
        QString firmware;
    };
    // Opens the port, reads the player's descriptor and closes the port
    // again; false when the port does not open.
    bool probe(VpxDevice& device, Descriptor& descriptor);
    void takeKnown(VpxDevice* device, const QString& portName, const Descriptor& descriptor, bool reconnect);
    void adopt(VpxDevice* probe, quint64 key, const Descriptor& descriptor);

    Rigcore* facade;
    QHash<quint64, VpxDevice*> devices;
};

} // namespace ZRRigcore

#endif
