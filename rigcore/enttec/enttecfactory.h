#ifndef ZRRIGCORE_ENTTECFACTORY_H
#define ZRRIGCORE_ENTTECFACTORY_H

#include "rigcoreexport.h"

#include "enttec/enttecengine.h"

#include <QHash>
#include <QObject>
#include <QVariant>

namespace ZRRigcore {

class EnttecDevice;
class Rigcore;

// Finds the Enttec-protocol interfaces among the FTDI chips and keeps one
// device per serial for the life of the process; an interface that went
// away stays registered, marked undiscovered, until it is found again.
class RIGCORE_EXPORT EnttecFactory : public QObject
{
    Q_OBJECT

public:
    explicit EnttecFactory(Rigcore* parent);

    // True when this call created at least one device.
    bool queryDevices();

    EnttecDevice* deviceBySerial(quint64 sn) const { return devices.value(sn, nullptr); }

Q_SIGNALS:
    void updatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName, QVariant propertyValue);

public Q_SLOTS:
    void handleDiscoveredFixture(quint64 sn);

private:
    EnttecDevice* createDevice(quint64 sn);
    void releaseInterface();

    Rigcore* facade;
    // Used only to enumerate; each device has an engine of its own.
    EnttecEngine engine;
    QHash<quint64, EnttecDevice*> devices;
};

} // namespace ZRRigcore

#endif
