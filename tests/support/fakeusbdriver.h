#ifndef VERDALO_TESTS_FAKEUSBDRIVER_H
#define VERDALO_TESTS_FAKEUSBDRIVER_H

#include "fakeusbdevice.h"
#include "usbdriver.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <memory>
#include <vector>

namespace Verdalo {
namespace Testing {

struct FakeUsbPending;

// The generic USB driver in the test's own process: scripted devices, every
// request recorded with its input bytes, waits that return at once (the
// milliseconds asked for are recorded), and the handles still open counted.
// Installs itself for the process while it lives.
class FakeUsbDriver : public UsbDriver::Driver
{
public:
    struct Request
    {
        UsbDriver::Handle handle;
        quint32 code;
        QByteArray input;
        quint32 outCapacity;
    };

    FakeUsbDriver();
    ~FakeUsbDriver() override;

    FakeUsbDevice& addDevice();
    FakeUsbDevice& device(int index) { return *devices[size_t(index)]; }
    int openHandles() const { return open_.size(); }

    QList<Request> requests;
    // Long runs switch recording off to keep their memory flat.
    bool recording = true;
    QList<Request> requestsWith(quint32 code) const;
    QList<int> waits;

    bool closeFails = false;
    bool handleNotificationRemovalFails = false;
    bool interfaceNotificationRemovalFails = false;
    int notificationsRegistered = 0;
    int notificationsRemoved = 0;

    QStringList deviceInterfaces(const QUuid& interfaceClass) override;
    UsbDriver::Handle open(const QString& path) override;
    bool close(UsbDriver::Handle handle) override;
    UsbDriver::Outcome start(UsbDriver::Handle handle, quint32 code, const uchar* in, quint32 inLength, uchar* out,
                             quint32 outCapacity, quint32* bytesReturned,
                             std::unique_ptr<UsbDriver::PendingRequest>* pending, int boundMs) override;
    UsbDriver::Notification registerInterfaceNotification(UsbDriver::Window window, const QUuid& interfaceClass) override;
    UsbDriver::Notification registerHandleNotification(UsbDriver::Window window, UsbDriver::Handle handle) override;
    bool unregisterNotification(UsbDriver::Notification notification) override;

    // Ends a pending data transfer as the device would.
    void finish(FakeUsbPending& pending, bool succeeded);

private:
    UsbDriver::Outcome control(FakeUsbDevice& device, const uchar* in, quint32 inLength, uchar* out,
                               quint32 outCapacity, quint32* bytesReturned);
    UsbDriver::Outcome dataTransfer(FakeUsbDevice& device, bool direct, const uchar* in, quint32 inLength, uchar* out,
                                    quint32 outCapacity, quint32* bytesReturned,
                                    std::unique_ptr<UsbDriver::PendingRequest>* pending);

    std::vector<std::unique_ptr<FakeUsbDevice>> devices;
    QHash<UsbDriver::Handle, int> open_; // handle -> device index
    std::vector<std::shared_ptr<FakeUsbPending>> outstanding;
    UsbDriver::Handle nextHandle = 100;
    UsbDriver::Notification nextNotification = 1;
    QSet<UsbDriver::Notification> interfaceNotifications;
    UsbDriver::Driver* previous;
};

} // namespace Testing
} // namespace Verdalo

#endif
