#ifndef ZRRIGCORE_ENTTECENGINE_H
#define ZRRIGCORE_ENTTECENGINE_H

#include "rigcoreexport.h"

#include "enttec/enttecprotocol.h"

#include <QObject>
#include <QString>

namespace Verdalo {
namespace Ftdi {
struct HandleTag;
} // namespace Ftdi
} // namespace Verdalo

namespace ZRRigcore {

// Speaks the widget protocol to one Enttec-protocol interface through the
// FTDI layer: framing, opening and closing the chip, the widget's serial,
// firmware version and output period, and the firmware upload. It holds at
// most one open handle; the operations that get no answer from the widget
// close it themselves, so a caller sees a closed engine after them. Every
// call blocks on the caller's thread.
class RIGCORE_EXPORT EnttecEngine : public QObject
{
    Q_OBJECT

public:
    static const int DefaultTimeoutMs = 200;
    // The read time-out while an RDM reply is awaited.
    static const int ProbeTimeoutMs = 20;
    static const int OpenAttempts = 3;
    static const int OpenWaitMs = 750;
    // ReceiveData gives up after skipping this many bytes without its
    // message, or after this many read time-outs' worth of time.
    static const int MaxSkippedBytes = 4096;
    static const int MaxTimeoutsPerReceive = 10;

    explicit EnttecEngine(quint16 periodMs);
    ~EnttecEngine() override;

    int getDeviceCount();
    QString getDeviceDescription(int index);
    bool isSupportedDescription(int index);

    bool openDevice(int index);
    void closeDevice();
    bool isOpen() const { return handle != nullptr; }
    void purgeBuffers();

    bool SendData(uchar label, const void* data, int length);
    // The same message with one byte in front of the data (a DMX frame's
    // start code before its channels), built with a single copy, or none
    // when the data already stand at frameChannels(). Inline, as a DMX
    // frame comes here on every effect tick.
    bool SendData(uchar label, uchar firstByte, const void* data, int length)
    {
        if (length < 0 || (length > 0 && !data))
            return false;
        if (length + 1 + EnttecProtocol::FrameOverhead >= EnttecProtocol::SendBufferSize)
            return refuseTooLong();
        uchar* channels = frameChannels();
        if (data != channels)
            placeChannels(static_cast<const uchar*>(data), length);
        uchar* frame = channels - (EnttecProtocol::HeaderSize + 1);
        frame[EnttecProtocol::HeaderSize] = firstByte;
        return writeFrame(frame, label, length + 1);
    }
    // Where the next message keeps a DMX frame's channels (room for
    // EnttecProtocol::MaxFrameChannels): a frame rendered here goes out
    // without being copied. Any message sent overwrites it.
    uchar* frameChannels() { return sendBuffer + FrameAlignment; }
    // The data bytes copied (at most capacity), 0 when the message did not come.
    int ReceiveData(uchar label, void* buffer, uint capacity, bool probe);

    // 0 when the widget does not answer.
    quint64 getSerialNumber();
    quint16 getFirmwareVersion();
    // The output period in milliseconds, read once from the widget.
    int refreshRate();
    bool setRefreshRate(int periodMs);
    bool uploadFirmware(const char* image, int size);

Q_SIGNALS:
    void updateFirmwareProgress(int percentage);

private:
    // Frames and writes the message whose data the caller has put at
    // HeaderSize in frame.
    bool writeFrame(uchar* frame, uchar label, int length);
    // Copies a frame's channels to frameChannels().
    void placeChannels(const uchar* from, int length);
    // Says that a message was too long to send; false.
    static bool refuseTooLong();
    // Sends a request, once more when the first send fails; the purge of the
    // transmit buffer between the two is the caller's choice.
    bool sendTwice(uchar label, const void* data, int length, bool purgeBetween);
    // Receives a reply of at least minimum bytes, with one more try; a
    // shorter reply counts as none.
    bool receiveReply(uchar label, uchar* buffer, int capacity, int minimum);
    // Asks for the widget's parameters; false without a full reply.
    bool readParameters(uchar* reply, bool purgeAndRetrySend);
    bool readByte(uchar* byte);
    int receiveMessage(uchar label, uchar* buffer, uint capacity, qint64 deadlineMs);

    // Every message is built here; nothing is allocated per message.
    static const int FrameAlignment = 64;
    alignas(FrameAlignment) uchar sendBuffer[FrameAlignment + EnttecProtocol::SendBufferSize];
    // The FTDI layer's handle, null when closed.
    Verdalo::Ftdi::HandleTag* handle = nullptr;
    quint16 period;
    bool periodValid = false;
    int readTimeout = DefaultTimeoutMs;
    int writeTimeout = DefaultTimeoutMs;
};

} // namespace ZRRigcore

#endif
