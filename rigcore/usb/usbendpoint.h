#ifndef ZRRIGCORE_USBENDPOINT_H
#define ZRRIGCORE_USBENDPOINT_H

#include "rigcoreexport.h"

#include "usbdriver.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace ZRRigcore {

class UsbDriverLink;

// One endpoint of an open driver device. A transfer blocks the caller for
// at most the endpoint's time-out; a transfer still running then is aborted,
// and one that the driver does not give back within a second after the
// abort closes the device, so no caller waits without end.
class RIGCORE_EXPORT UsbEndpoint
{
public:
    enum Kind : quint8 { Control = 0, Isochronous = 1, Bulk = 2, Interrupt = 3 };

    // The platform error code after the last request.
    enum ErrorCode : quint32 { NoError = 0, RequestFailed = 1, RequestPending = 2 };

    static constexpr int DescriptorSize = 7;
    static constexpr quint8 DescriptorType = 5;
    static constexpr quint32 DefaultTimeoutMs = 10000;
    static constexpr int AbortBoundMs = 1000;
    static constexpr int PacketListEntrySize = 8;

    // descriptor: the seven bytes of a standard endpoint descriptor.
    UsbEndpoint(std::shared_ptr<UsbDriverLink> link, const uchar* descriptor);
    virtual ~UsbEndpoint();
    UsbEndpoint(const UsbEndpoint&) = delete;
    UsbEndpoint& operator=(const UsbEndpoint&) = delete;

    // Moves up to length bytes (OUT from the buffer, IN into it); length
    // becomes the number of bytes moved.
    bool transfer(uchar* buffer, int& length);
    bool abortPipe();

    quint32 timeout() const { return timeoutMs; }
    void setTimeout(quint32 ms) { timeoutMs = ms; }

    quint8 descriptorLength() const { return length; }
    quint8 descriptorType() const { return type; }
    quint8 address() const { return endpointAddress; }
    quint8 attributes() const { return attributeByte; }
    quint16 maxPacketSize() const { return maximumPacketSize; }
    quint16 packetsPerMicroframe() const { return packetsPerFrame; }
    quint8 interval() const { return pollingInterval; }
    bool reads() const { return (endpointAddress & 0x80) != 0; }
    bool isDirect() const { return direct; }
    void setDirect(bool on) { direct = on; }
    quint32 firstStatus() const { return statusWords[0]; }
    quint32 secondStatus() const { return statusWords[1]; }
    quint32 errorCode() const { return lastError; }
    quint32 bytesTransferred() const { return lastBytes; }

protected:
    // One transfer in flight: the caller's buffer and the driver buffer
    // that carries the request block.
    struct Transfer
    {
        uchar* buffer = nullptr;
        quint32 length = 0;
        uchar* packetList = nullptr;
        quint32 packetListLength = 0;
        std::vector<uchar> request;
        quint32 dataOffset = 0;
        bool buffered = false;
        Verdalo::UsbDriver::Outcome outcome = Verdalo::UsbDriver::Outcome::Failed;
        quint32 bytesReturned = 0;
        std::unique_ptr<Verdalo::UsbDriver::PendingRequest> pending;
    };

    bool runTransfer(Transfer& transfer);

    virtual bool startDirect(Transfer& transfer);
    virtual bool startBuffered(Transfer& transfer);
    virtual bool startTransfer(Transfer& transfer) = 0;
    virtual bool completeTransfer(Transfer& transfer);
    // Whether the data stage runs device to host.
    virtual bool readsData() const { return reads(); }

    // Hands the request to the driver and keeps the status words and the
    // error code it leaves.
    bool submit(Transfer& transfer, quint32 code, uchar* out, quint32 outCapacity);
    void readStatusWords(const Transfer& transfer);

    std::shared_ptr<UsbDriverLink> link;

private:
    quint8 length;
    quint8 type;
    quint8 endpointAddress;
    quint8 attributeByte;
    quint16 maximumPacketSize;
    quint16 packetsPerFrame;
    quint8 pollingInterval;
    quint32 timeoutMs = DefaultTimeoutMs;
    quint32 statusWords[2] = {0, 0};
    quint32 lastError = NoError;
    quint32 lastBytes = 0;
    bool direct = true;
};

} // namespace ZRRigcore

#endif
