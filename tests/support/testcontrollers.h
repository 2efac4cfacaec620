#ifndef VERDALO_TESTS_TESTCONTROLLERS_H
#define VERDALO_TESTS_TESTCONTROLLERS_H

#include "fakerigcore.h"
#include "testdevice.h"

#include <QObject>

namespace Verdalo {
namespace Testing {

// A hardware-free controller with the given types and number of outputs,
// not yet known to the library: a test gives it the properties discovery
// reads (name, ip, ...) and then registers it with FakeRigcore::addDevice,
// which announces it. owner deletes it.
inline TestDevice* makeTestController(QObject* owner, quint32 interfaceType, quint32 deviceType, int outputs,
                                      bool discovered = true)
{
    auto* device = new TestDevice(owner);
    device->setTypes(interfaceType, deviceType);
    for (int port = 1; port <= outputs; ++port)
        device->addOutput(port);
    device->setDiscovered(discovered, false);
    return device;
}

// The same, registered with the fake facade (and so announced) at once.
inline TestDevice* addTestController(QObject* owner, quint32 interfaceType, quint32 deviceType, int outputs,
                                     bool discovered = true)
{
    TestDevice* device = makeTestController(owner, interfaceType, deviceType, outputs, discovered);
    FakeRigcore::addDevice(device);
    return device;
}

} // namespace Testing
} // namespace Verdalo

#endif
