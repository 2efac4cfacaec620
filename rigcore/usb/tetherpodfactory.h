#ifndef ZRRIGCORE_TETHERPODFACTORY_H
#define ZRRIGCORE_TETHERPODFACTORY_H

#include "rigcoreexport.h"

#include <QHash>
#include <QObject>

namespace ZRRigcore {

class Rigcore;
class TetherpodDevice;
class TetherpodHandle;

// Finds the USB DMX boxes and keeps one device per serial for the life of
// the process. Every discovery opens each box once; a handle that no device
// takes is closed before the discovery returns, so discoveries leave no
// open handles behind.
class RIGCORE_EXPORT TetherpodFactory : public QObject
{
    Q_OBJECT

public:
    explicit TetherpodFactory(Rigcore* parent);

    bool queryDevices();

    TetherpodDevice* deviceBySerial(quint64 sn) const { return devices.value(sn, nullptr); }

private:
    TetherpodDevice* createDevice(quint64 sn, TetherpodHandle& handle);

    Rigcore* facade;
    QHash<quint64, TetherpodDevice*> devices;
};

} // namespace ZRRigcore

#endif
