#ifndef VERDALO_TESTS_RIGCORETESTACCESS_H
#define VERDALO_TESTS_RIGCORETESTACCESS_H

#include "rigcore.h"

namespace ZRRigcore {

// Reaches the facade's registry operations that only the factories call, so
// tests can register devices without a factory.
class RigcoreTestAccess
{
public:
    static void addDevice(Rigcore& facade, Device* device) { facade.addDevice(device); }
    static void addFixture(Rigcore& facade, quint32 ip, quint64 sn) { facade._addFixture(ip, sn); }
    static Device* getDevice(Rigcore& facade, int uid) { return facade.getDevice(uid); }
    static Cx3Factory* cx3Factory(Rigcore& facade) { return facade.cx3Factory; }
    static TetherpodFactory* tetherpodFactory(Rigcore& facade) { return facade.tetherpodFactory; }
    static EnttecFactory* enttecFactory(Rigcore& facade) { return facade.enttecFactory; }
    static VpxFactory* vpxFactory(Rigcore& facade) { return facade.vpxFactory; }
    static void handleDeviceFault(Rigcore& facade, qint32 uid, quint32 faultID)
    {
        facade.handleDeviceFault(uid, faultID);
    }
};

} // namespace ZRRigcore

#endif
