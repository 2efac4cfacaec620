#ifndef ZRRIGCORE_CX3FACTORY_H
#define ZRRIGCORE_CX3FACTORY_H

#include "rigcoreexport.h"

#include <QHash>
#include <QObject>

namespace ZRRigcore {

class Cx3Device;
class Rigcore;

// Finds the attached show players and keeps one device per serial for the
// life of the process; a show player that went away stays registered,
// marked undiscovered, until it is found again.
class RIGCORE_EXPORT Cx3Factory : public QObject
{
    Q_OBJECT

public:
    explicit Cx3Factory(Rigcore* parent);

    // True when this call created at least one device.
    bool queryDevices();

    // The show player's transport keeps no settings of its own: the library's
    // values are handed to it before each listing, so a changed setting holds
    // from the next discovery on.
    static void passProtocolValues();

    Cx3Device* deviceBySerial(quint64 sn) const { return devices.value(sn, nullptr); }

private:
    Cx3Device* createDevice(quint64 sn);

    Rigcore* facade;
    QHash<quint64, Cx3Device*> devices;
};

} // namespace ZRRigcore

#endif
