#ifndef ZRRIGCORE_RAYLINKFACTORY_H
#define ZRRIGCORE_RAYLINKFACTORY_H

#include "rigcoreexport.h"

#include "raylink/raylinkaddressindex.h"
#include "raylink/raylinkmovecheck.h"

#include <QHash>
#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

namespace ZRRigcore {

class Raylink;
class RaylinkDevice;
class Rigcore;

// Finds the Raylink controllers on the network and keeps one device object
// per controller, under the MAC address of its first reply, for the life of
// the process. It owns the process's only Raylink endpoint: it broadcasts
// the discovery request, turns each discovery reply into a new or updated
// device of the model's class and hands new devices to the facade, and
// routes the replies that concern a whole device (outputs, node counts,
// device variables) to the device with the sender's address.
class RIGCORE_EXPORT RaylinkFactory : public QObject
{
    Q_OBJECT

public:
    // Opens the endpoint, which binds its socket and broadcasts the output
    // sync request five times.
    explicit RaylinkFactory(Rigcore* parent);

    // Marks every known device undiscovered and broadcasts Discover; the
    // replies arrive later from the event loop. Whether the request was sent.
    bool queryDevices();

    bool setRaylinkInterface(QNetworkAddressEntry& entry);
    void getRaylinkInterface(QHostAddress& ip, quint32& netmask, QHostAddress& broadcast);
    bool sendPortOutSync();

    // The device whose address text is the address's; where several share
    // it, the one created first. Null when none.
    RaylinkDevice* deviceByIp(const QHostAddress& address) const;

Q_SIGNALS:
    void updatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName, QVariant propertyValue);

public Q_SLOTS:
    // Also called by the facade with a reply it makes up for a supply that
    // discovery does not find; that is treated exactly like a real one.
    void handleDiscoverResponse(char* mac, quint32 ip, quint32 sn, quint16 ver, quint32 uni, char* verstring,
                                char* idstring);
    void handleDiscoveredFixture(quint32 ip, quint32 sn);
    void handleDiscoverPortsResponse(quint32 ip, uchar portcount, uchar* portnums, uchar* porttypes);
    void handleDiscoverFixtureCAResponse(quint32 ip, uchar portNum, uchar fixtureCount, quint32* fixtureSizeArray);
    void handleSignalDeviceVariableReply(quint32 ip, quint16 valueID, quint32 value);

private:
    // A discovery reply from the network is taken only from the supply it
    // speaks for: sent from the address it names (a supply that moved
    // answers from its new address) or from the address the supply with
    // that MAC address already has. A reply that would move a known supply
    // goes to the move check, which follows the move only on evidence.
    // Replies from MAC addresses not yet known are dropped once the library
    // keeps as many devices as its setting allows.
    void takeDiscoverResponse(char* mac, quint32 ip, quint32 sn, quint16 ver, quint32 uni, char* verstring,
                              char* idstring);
    // Why no supply can be at that address (the unspecified, a broadcast,
    // the network's own, a multicast or this computer's address); empty
    // when one can.
    QString unfitAddress(quint32 ip) const;
    // Whether a device may be created for a reply from another MAC address;
    // writes the line about a refused one once per discovery.
    bool roomForAnotherDevice(quint32 from, const QString& key);
    // The one place where a known supply is followed to another address
    // (a move the check decided, or one of a supply without an address).
    // A known supply that had that address no longer answers there: it
    // counts as gone from it. The supply has not been heard at its new
    // address before this reply, so it is not sent its name.
    void followMove(RaylinkDevice* device, const RaylinkMoveCheck::Reply& reply);
    // Every address the factory gives a device goes through here.
    void placeDevice(RaylinkDevice* device, quint32 ip);
    // Takes a device that is being destroyed out of every table.
    void forgetDevice(const QString& key, RaylinkDevice* device);

    // "00:1a:2b:3c:4d:5e:": each byte in lower-case hexadecimal, each
    // followed by a colon.
    static QString macKey(const char* mac);
    // "00:1A:2B:3C:4D:5E", as the device shows it.
    static QString macText(const QString& key);
    // The class of the model that the serial number and version text name.
    RaylinkDevice* createDevice(quint32 sn, const QString& versionText);

    Rigcore* facade;
    Raylink* endpoint;
    QHash<QString, RaylinkDevice*> devices;
    // The same devices in the order they were created, for a discovery to
    // mark them in a fixed order.
    QVector<RaylinkDevice*> creationOrder;
    RaylinkAddressIndex addresses;
    // Where each device was first known in this run (or placed by the
    // user since): the address it keeps when several answer as it.
    QHash<const RaylinkDevice*, quint32> homeAddresses;
    RaylinkMoveCheck* moveCheck;
    // The most devices kept (read at each discovery), and whether a reply
    // beyond it has been reported in this discovery.
    int maxDevices;
    bool deviceBoundReported = false;
};

} // namespace ZRRigcore

#endif
