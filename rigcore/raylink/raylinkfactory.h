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
    // is followed only once its old address stays silent, and never onto
    // the address of another supply.
    void takeDiscoverResponse(char* mac, quint32 ip, quint32 sn, quint16 ver, quint32 uni, char* verstring,
                              char* idstring);
    // The reply was sent from the address it names, which the supply does
    // not have.
    void proposeMove(RaylinkDevice* device, char* mac, quint32 ip, quint32 sn, quint16 ver, quint32 uni,
                     char* verstring, char* idstring);
    // A move whose old address stayed silent. The supply has not been heard
    // at its new address before this reply, so it is not sent its name.
    void followMove(RaylinkDevice* device, const RaylinkMoveCheck::Reply& reply);

    // "00:1a:2b:3c:4d:5e:": each byte in lower-case hexadecimal, each
    // followed by a colon.
    static QString macKey(const char* mac);
    // The class of the model that the serial number and version text name.
    RaylinkDevice* createDevice(quint32 sn, const QString& versionText);

    Rigcore* facade;
    Raylink* endpoint;
    QHash<QString, RaylinkDevice*> devices;
    // The same devices in the order they were created, for a discovery to
    // mark them in a fixed order.
    QVector<RaylinkDevice*> creationOrder;
    RaylinkAddressIndex addresses;
    RaylinkMoveCheck* moveCheck;
};

} // namespace ZRRigcore

#endif
