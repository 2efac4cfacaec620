#ifndef ZRRIGCORE_RAYLINKREPLYROUTER_H
#define ZRRIGCORE_RAYLINKREPLYROUTER_H

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVector>

namespace ZRRigcore {

class Device;
class Raylink;
class RaylinkDevice;

// Hands the endpoint's fixture replies (scans and EEPROM reads) to the
// devices at the sender's address only. A rig has hundreds of supplies and
// tens of thousands of fixtures: one connection per listener to the shared
// endpoint would make every reply cost as many calls as there are
// listeners, and every new listener walk the ones already there.
//
// One router per endpoint, its child. Devices are filed under their address
// in the order they were filed; a device refiles itself when its address
// changes and withdraws when it goes.
class RaylinkReplyRouter : public QObject
{
    Q_OBJECT

public:
    // The endpoint's router, created on first use.
    static RaylinkReplyRouter* of(Raylink* endpoint);

    void file(RaylinkDevice* device, quint32 address);
    void withdraw(RaylinkDevice* device);

    // While the endpoint delivers a scan list: holds the device's updates
    // until the list has been read to its end, so that a list of many
    // entries changes the device once. Elsewhere it does nothing.
    void holdUntilListEnd(Device* device);

private:
    explicit RaylinkReplyRouter(Raylink* endpoint);

    template <typename Deliver>
    void deliver(quint32 address, Deliver handOver);
    void releaseHeld();

    QHash<quint32, QVector<RaylinkDevice*>> devicesByAddress;
    QHash<const RaylinkDevice*, quint32> filedAddress;
    Raylink* listened;
    QVector<QPointer<Device>> held;
};

} // namespace ZRRigcore

#endif
