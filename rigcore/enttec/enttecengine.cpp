/*
 * Wraps the FTDI driver calls and speaks the widget's message format: start byte, label, two
 * length bytes with the low one first, data, end byte. A request goes out through SendData, and
 * its answer is picked out of the incoming stream by label, with other messages skipped. One
 * handle is held at a time and must be opened before any exchange. When a serial, version or
 * parameter exchange fails, the handle is closed, so the caller has to open the device again.
 * Outgoing messages are built in one shared send buffer, which also holds the DMX channels.
 */
#include "enttec/enttecengine.h"

#include "enttec/enttecprotocol.h"
#include "ftdid2xx.h"
#include "rigcorelogging.h"
#include "sleeper.h"

#include <QElapsedTimer>

#include <cstdint>
#include <cstring>

namespace ZRRigcore {

using namespace Verdalo::Ftdi;
using namespace EnttecProtocol;

namespace {

const int ReprogramWaitMs = 900;
const int ReprogramRetryWaitMs = 1000;
const int PageWaitMs = 150;
const int UploadDoneWaitMs = 1000;
const int SetParametersWaitMs = 1000;
// Each accepted page adds this to the running total that, divided by the
// image size, is the progress in percent.
const int ProgressPerPage = 6400;

// Matched as parts of the chip's description, ignoring case, so text around them does no harm.
const char* const SupportedDescriptions[] = {"DMX USB PRO", "USB Serial Converter"};

// The two-byte body sent with the requests for serial number and parameters.
const uchar ConfigurationSize[ConfigurationSizeBytes] = {0, 0};

} // namespace

EnttecEngine::EnttecEngine(quint16 periodMs)
    : QObject(nullptr)
    , period(periodMs)
{
}

EnttecEngine::~EnttecEngine()
{
    closeDevice();
}

int EnttecEngine::getDeviceCount()
{
    DWORD count = 0;
    // A driver error counts as no devices, so a search over the indexes simply ends.
    if (FT_ListDevices(&count, FT_LIST_NUMBER_ONLY) != FT_OK)
        return 0;
    return int(count);
}

QString EnttecEngine::getDeviceDescription(int index)
{
    // Cast to the unsigned DWORD, a negative index would become a huge one.
    if (index < 0)
        return QString();
    char description[FT_DESCRIPTION_SIZE] = {};
    if (FT_ListDevices(DWORD(index), description, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION) != FT_OK)
        return QString();
    // Guarantees a terminator even if the driver fills the whole array, since fromLatin1 reads up
    // to the first zero.
    description[FT_DESCRIPTION_SIZE - 1] = '\0';
    return QString::fromLatin1(description);
}

// A description that could not be read is empty and matches nothing, so such a chip is passed
// over.
bool EnttecEngine::isSupportedDescription(int index)
{
    const QString description = getDeviceDescription(index);
    for (const char* supported : SupportedDescriptions) {
        if (description.contains(QLatin1String(supported), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool EnttecEngine::openDevice(int index)
{
    // A handle still open would be lost, and with it the chip until the
    // process ends.
    closeDevice();
    bool opened = false;
    for (int attempt = 0; attempt < OpenAttempts && !opened; ++attempt) {
        opened = FT_Open(index, &handle) == FT_OK;
        // The wait follows a successful attempt too, so every open takes at least this long.
        Verdalo::Sleeper::wait(OpenWaitMs);
    }
    if (!opened) {
        // Other methods take a non-null handle as an open device, so a failed open must leave it
        // null.
        handle = nullptr;
        return false;
    }
    // Timeouts belong to the handle and have to be set again after each open. The purge then drops
    // input left from earlier, which could be mistaken for a reply.
    FT_SetTimeouts(handle, DWORD(readTimeout), DWORD(writeTimeout));
    FT_Purge(handle, FT_PURGE_RX);
    return true;
}

// May be called repeatedly: the handle is nulled after closing, so a second call does nothing.
void EnttecEngine::closeDevice()
{
    if (!handle)
        return;
    FT_Close(handle);
    handle = nullptr;
}

void EnttecEngine::purgeBuffers()
{
    FT_Purge(handle, FT_PURGE_TX);
    FT_Purge(handle, FT_PURGE_RX);
}

namespace {

const int CopyBlock = 64;

// Copies a frame's channels into the message. memcpy of a length the
// compiler knows to be bounded, as here, became an inline string move
// whose start-up cost was most of a frame's send time; whole blocks of a
// fixed size become plain vector moves.
void copyChannels(uchar* to, const uchar* from, int length)
{
    // 170 bytes go as two blocks of 64, which is 128, and then 42 single bytes; 512 bytes are
    // exactly eight blocks.
    int copied = 0;
    for (; copied + CopyBlock <= length; copied += CopyBlock)
        memcpy(to + copied, from + copied, CopyBlock);
    for (; copied < length; ++copied)
        to[copied] = from[copied];
}

} // namespace

// Wraps data that already lies at HeaderSize in the frame, so the caller places it there first and
// makes sure the end byte fits behind it. A length of 513 is 0x0201 and goes out as 0x01, then
// 0x02.
bool EnttecEngine::writeFrame(uchar* frame, uchar label, int length)
{
    frame[0] = StartOfMessage;
    frame[1] = label;
    frame[2] = uchar(length & 0xFF);
    frame[3] = uchar((length >> 8) & 0xFF);
    frame[HeaderSize + length] = EndOfMessage;

    const DWORD frameLength = DWORD(length + FrameOverhead);
    DWORD written = 0;
    const FT_STATUS status = FT_Write(handle, frame, frameLength, &written);
    // The count is checked as well as the status, because a write that times out can report
    // success with fewer bytes.
    if (written < frameLength) {
        qCDebug(lcRigcore).noquote() << "EnttecEngine::SendData underwrite!";
        return false;
    }
    return status == FT_OK;
}

// Copies the data into the shared send buffer, so a request made between rendering a frame there
// and sending it can overwrite the channels. Null data is accepted with length 0, which
// uploadFirmware uses for a message without a body.
bool EnttecEngine::SendData(uchar label, const void* data, int length)
{
    // A negative length would go out in the header as 65,535 bytes.
    if (length < 0 || (length > 0 && !data))
        return false;
    if (length + FrameOverhead >= SendBufferSize)
        return refuseTooLong();
    uchar* frame = sendBuffer;
    if (length > 0)
        memcpy(frame + HeaderSize, data, size_t(length));
    return writeFrame(frame, label, length);
}

bool EnttecEngine::refuseTooLong()
{
    qCDebug(lcRigcore).noquote() << "EnttecEngine::SendData buffer too long!";
    return false;
}

void EnttecEngine::placeChannels(const uchar* from, int length)
{
    // The channels land on an aligned address, straight into the message
    // that is written; a frame rendered there already is not copied at all.
    uchar* channels = frameChannels();
    // The addresses are compared as integers because ordering pointers into unrelated objects is
    // not defined. A source inside the send buffer may overlap the target, which memmove allows
    // and the block copy does not.
    const auto at = reinterpret_cast<std::uintptr_t>(from);
    const auto bufferStart = reinterpret_cast<std::uintptr_t>(sendBuffer);
    if (at >= bufferStart && at < bufferStart + sizeof sendBuffer)
        memmove(channels, from, size_t(length));
    else
        copyChannels(channels, from, length);
}

// A read that times out returns FT_OK with no byte, so the count has to be checked too.
bool EnttecEngine::readByte(uchar* byte)
{
    DWORD got = 0;
    return FT_Read(handle, byte, 1, &got) == FT_OK && got == 1;
}

// Returns the number of bytes copied. Zero covers a timeout, a malformed message and giving up,
// but also a valid message without data, so callers cannot tell these apart.
int EnttecEngine::receiveMessage(uchar label, uchar* buffer, uint capacity, qint64 deadlineMs)
{
    // A widget left streaming other labels never lets a read time out; the
    // skip count and the clock end the wait for it.
    QElapsedTimer clock;
    clock.start();
    int skipped = 0;
    // Each call counts one skipped byte, so it must run exactly once per byte passed over.
    const auto giveUp = [&] { return ++skipped > MaxSkippedBytes || clock.elapsed() > deadlineMs; };

    uchar byte = 0;
    bool haveStart = false;
    for (;;) {
        if (!haveStart) {
            if (!readByte(&byte))
                return 0;
            if (byte != StartOfMessage) {
                if (giveUp())
                    return 0;
                continue;
            }
        }
        haveStart = false;
        uchar messageLabel = 0;
        if (!readByte(&messageLabel))
            return 0;
        // The rest of an unwanted message is not skipped by its length; its bytes are read one by
        // one until the next start byte. For the sequence start, start, label, the second start
        // byte fails as a label but is kept as a start, so the message is still found.
        if (messageLabel != label) {
            if (giveUp())
                return 0;
            // A start byte in the label's place starts a new message.
            haveStart = messageLabel == StartOfMessage;
            continue;
        }
        break;
    }

    uchar lengthBytes[2];
    if (!readByte(&lengthBytes[0]) || !readByte(&lengthBytes[1]))
        return 0;
    const int length = lengthBytes[0] | (lengthBytes[1] << 8);
    // Checked before the read, since a stray start byte can yield a length larger than the local
    // array.
    if (length > MaxReceiveData)
        return 0;

    uchar data[MaxReceiveData];
    if (length > 0) {
        DWORD got = 0;
        if (FT_Read(handle, data, DWORD(length), &got) != FT_OK || got != DWORD(length))
            return 0;
    }
    uchar end = 0;
    // The end byte is verified before anything is copied, so a damaged message leaves the caller's
    // buffer untouched.
    if (!readByte(&end) || end != EndOfMessage)
        return 0;

    // A longer message is cut to the capacity, but it has been read in full, so the next read
    // begins after it.
    const int copied = int(qMin<uint>(uint(length), capacity));
    if (copied > 0)
        memcpy(buffer, data, size_t(copied));
    return copied;
}

int EnttecEngine::ReceiveData(uchar label, void* buffer, uint capacity, bool probe)
{
    if (!handle || (!buffer && capacity > 0))
        return 0;
    // The driver call sets both timeouts at once, hence the unchanged write timeout. The normal
    // read timeout is restored below however the receive ended.
    if (probe)
        FT_SetTimeouts(handle, ProbeTimeoutMs, DWORD(writeTimeout));
    const int timeout = probe ? ProbeTimeoutMs : readTimeout;
    const int received = receiveMessage(label, static_cast<uchar*>(buffer), capacity,
                                        qint64(timeout) * MaxTimeoutsPerReceive);
    if (probe)
        FT_SetTimeouts(handle, DWORD(readTimeout), DWORD(writeTimeout));
    return received;
}

// The optional purge drops what is left of the first attempt, so the second does not follow half a
// message.
bool EnttecEngine::sendTwice(uchar label, const void* data, int length, bool purgeBetween)
{
    if (SendData(label, data, length))
        return true;
    if (purgeBetween)
        FT_Purge(handle, FT_PURGE_TX);
    return SendData(label, data, length);
}

// Only the reading is repeated, not the request. A reply shorter than the minimum counts as a
// failed attempt.
bool EnttecEngine::receiveReply(uchar label, uchar* buffer, int capacity, int minimum)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (ReceiveData(label, buffer, uint(capacity), false) >= minimum)
            return true;
    }
    return false;
}

quint64 EnttecEngine::getSerialNumber()
{
    // The result is not checked: if the request did not go out, the missing reply below shows it.
    SendData(GetSerialNumber, ConfigurationSize, ConfigurationSizeBytes);
    uchar reply[SerialReplySize];
    if (!receiveReply(GetSerialNumber, reply, SerialReplySize, SerialReplySize)) {
        closeDevice();
        return 0;
    }
    // The low byte comes first: 78 56 34 12 in hex gives 0x12345678. The casts keep the top byte
    // from being shifted into the sign bit of an int.
    const quint32 widgetSerial =
        quint32(reply[0]) | (quint32(reply[1]) << 8) | (quint32(reply[2]) << 16) | (quint32(reply[3]) << 24);
    return (ManufacturerId << ManufacturerShift) + widgetSerial;
}

quint16 EnttecEngine::getFirmwareVersion()
{
    SendData(GetWidgetParameters, ConfigurationSize, ConfigurationSizeBytes);
    uchar reply[ParametersReplySize];
    if (!receiveReply(GetWidgetParameters, reply, ParametersReplySize, FirmwareVersionReplySize)) {
        closeDevice();
        return 0;
    }
    return quint16(reply[ParamFirmwareLow] | (reply[ParamFirmwareHigh] << 8));
}

// Asks the widget until one read succeeds, then answers from the stored period.
int EnttecEngine::refreshRate()
{
    if (periodValid)
        return period;
    SendData(GetWidgetParameters, ConfigurationSize, ConfigurationSizeBytes);
    uchar reply[ParametersReplySize];
    if (!receiveReply(GetWidgetParameters, reply, ParametersReplySize, ParametersReplySize)) {
        closeDevice();
        return 0;
    }
    const int rate = reply[ParamOutputRate];
    // The widget gives frames per second: 40 becomes 25 ms, and 30 becomes 33 ms with the fraction
    // dropped. Rate 0 is handled apart, which also avoids dividing by zero.
    period = quint16(rate == 0 ? FastestPeriodMs : 1000 / rate);
    periodValid = true;
    return period;
}

// Reads the current parameters first, because the message that sets the rate also carries the
// break times, which are sent back unchanged. A period of 30 ms becomes rate 1000 / 30 = 33; 2000
// ms gives 0 and is raised to the slowest rate.
bool EnttecEngine::setRefreshRate(int periodMs)
{
    // No rate follows from a period of 0 ms or less.
    if (periodMs <= 0)
        return false;
    uchar reply[ParametersReplySize];
    if (!sendTwice(GetWidgetParameters, ConfigurationSize, ConfigurationSizeBytes, true)
        || !receiveReply(GetWidgetParameters, reply, ParametersReplySize, ParametersReplySize)) {
        closeDevice();
        return false;
    }
    // Capped to fit 16 bits, so 70,000 is stored as 65,535 instead of wrapping round to 4,464.
    period = quint16(qMin(periodMs, 0xFFFF));

    // Periods above a second get the slowest rate; rate 0 would be the fastest.
    const int rate = qBound(SlowestOutputRate, 1000 / periodMs, MaxOutputRate);
    const uchar request[SetParametersSize] = {0, 0, reply[ParamBreakTime], reply[ParamMarkAfterBreak], uchar(rate)};
    if (!SendData(SetWidgetParameters, request, SetParametersSize)) {
        closeDevice();
        return false;
    }
    Verdalo::Sleeper::wait(SetParametersWaitMs);
    return true;
}

// Announces the upload, then sends the image page by page, each page waiting for its answer. The
// call blocks through all the waits. Bytes after the last full page pass the size check but are
// not sent.
bool EnttecEngine::uploadFirmware(const char* image, int size)
{
    if (!image || size / FlashPageSize != FlashPageCount)
        return false;

    // An empty message starts the reprogramming; if it fails, it is sent once more after a pause.
    if (!SendData(ReprogramFirmware, nullptr, 0)) {
        Verdalo::Sleeper::wait(ReprogramWaitMs);
        const bool sent = SendData(ReprogramFirmware, nullptr, 0);
        Verdalo::Sleeper::wait(ReprogramRetryWaitMs);
        if (!sent) {
            closeDevice();
            return false;
        }
    } else {
        Verdalo::Sleeper::wait(ReprogramWaitMs);
    }

    int total = 0;
    for (int page = 0; page < FlashPageCount; ++page) {
        uchar bytes[FlashPageSize];
        memcpy(bytes, image + page * FlashPageSize, FlashPageSize);
        bool sent = SendData(ProgramFlashPage, bytes, FlashPageSize);
        Verdalo::Sleeper::wait(PageWaitMs);
        if (!sent) {
            sent = SendData(ProgramFlashPage, bytes, FlashPageSize);
            Verdalo::Sleeper::wait(PageWaitMs);
        }
        if (!sent) {
            closeDevice();
            return false;
        }

        uchar reply[FlashPageReplySize];
        bool answered = ReceiveData(ProgramFlashPage, reply, FlashPageReplySize, false) >= FlashPageReplySize;
        Verdalo::Sleeper::wait(PageWaitMs);
        if (!answered) {
            // Only the answer is read again; the page itself was sent and is not repeated.
            answered = ReceiveData(ProgramFlashPage, reply, FlashPageReplySize, false) >= FlashPageReplySize;
            Verdalo::Sleeper::wait(PageWaitMs);
        }
        if (!answered) {
            closeDevice();
            return false;
        }
        // A refused page ends the upload but leaves the handle open, unlike a failed send or a
        // missing answer.
        if (memcmp(reply, PageAccepted, FlashPageReplySize) != 0)
            return false;

        total += ProgressPerPage;
        // The division drops fractions, so successive pages can report the same percentage.
        Q_EMIT updateFirmwareProgress(total / size);
    }
    // Gives the widget time after the last page before the caller sends its next request.
    Verdalo::Sleeper::wait(UploadDoneWaitMs);
    return true;
}

} // namespace ZRRigcore
