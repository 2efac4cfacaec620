#ifndef VERDALO_TESTS_TESTCONTROLLERS_H
#define VERDALO_TESTS_TESTCONTROLLERS_H

#include "fakerigcore.h"
#include "testdevice.h"

#include <QObject>

namespace Verdalo {
namespace Testing {

// A hardware-free controller with the given types and number of outputs,
// registered with the fake facade (and so announced) under a fresh uid.
// owner deletes it.
inline TestDevice* addTestController(QObject* owner, quint32 interfaceType, quint32 deviceType, int outputs,
                                     bool discovered = true)
{
    auto* device = new TestDevice(owner);
    device->setTypes(interfaceType, deviceType);
    for (int port = 1; port <= outputs; ++port)
        device->addOutput(port);
    device->setDiscovered(discovered, false);
    FakeRigcore::addDevice(device);
    return device;
}

} // namespace Testing
} // namespace Verdalo

#endif
