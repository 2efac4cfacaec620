#ifndef VERDALO_TESTS_FAKERIGCORE_H
#define VERDALO_TESTS_FAKERIGCORE_H

#include "rigcore.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace ZRRigcore {
class Device;
}

namespace Verdalo {
namespace Testing {

// Controls the link-time stand-in for the device library's facade. A test
// executable that links verdalo_fakerigcore instead of Rigcore gets the real
// rigcore.h and the real device model (Device, Port, Fixture), but a facade
// that talks to no hardware:
//
// - every public operation is recorded with its name and arguments (the
//   buffer of a send as a QByteArray, byte-wide values as int);
// - its result comes from the script (queued results first, one per call,
//   then the sticky one), else from the registered devices where the
//   operation only reads the model (devices, outputs, properties, fixture
//   lists), else the answer the library gives for an unknown device
//   (false, 0, -1, empty);
// - out parameters (the fixture reads, the measured gamut) are written from
//   setOutputs, in the order they are declared, and left alone otherwise;
// - an action set for an operation runs inside the call, after it was
//   recorded: that is how a test makes a signal arrive within a call;
// - the facade's signals are public: a test emits them directly, e.g.
//   Q_EMIT FakeRigcore::facade().updatedFixture(uid, 0, sn, "dmx_address", 5).
//
// State is process-wide like the facade; call reset() in each test's init().
class FakeRigcore
{
public:
    struct Call
    {
        QString name;
        QVariantList arguments;
    };

    static ZRRigcore::Rigcore& facade();

    // Forgets calls, scripts, actions and devices and restores the defaults
    // (live play on, the machine's network interfaces, the unbound Raylink
    // interface).
    static void reset();

    static QList<Call> calls();
    static QList<Call> calls(const QString& operation);
    static QStringList callNames();
    static int callCount();
    static int callCount(const QString& operation);
    static void clearCalls();

    // The result of every following call of the operation.
    static void setResult(const QString& operation, const QVariant& result);
    // Results for the next calls, one each, before the sticky result.
    static void queueResults(const QString& operation, const QVariantList& results);
    // Values written into the operation's out parameters.
    static void setOutputs(const QString& operation, const QVariantList& values);
    // Runs inside every following call of the operation.
    static void setAction(const QString& operation, const std::function<void()>& action);

    // Registers a device as the library's factories do: it is announced with
    // discoveredDevice and its signals are relayed. The device is not owned.
    static int addDevice(ZRRigcore::Device* device);

    // Off by default. On: usbConnect of a registered, discovered device
    // answers 1 and sets its connected property, usbDisconnect answers 1
    // and clears it, as the USB devices do (scripted results still win).
    static void setUsbConnectionsOpen(bool open);

    // The interfaces validNetworkInterfaces answers instead of the machine's.
    static void setNetworkInterfaces(const QList<QNetworkInterface>& interfaces);
    // What getRaylinkInterface reports (setRaylinkInterface changes it too).
    static void setRaylinkInterface(const QHostAddress& address, quint32 netmask, const QHostAddress& broadcast);
};

} // namespace Testing
} // namespace Verdalo

#endif
