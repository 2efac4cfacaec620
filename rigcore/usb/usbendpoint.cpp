/*
 * Runs one transfer on an endpoint from start to finish. A request is built either directly on the
 * caller's buffer or with the data copied behind its block, then submitted through the shared
 * link, waited for and completed. Completion works out how many bytes moved and copies read data
 * back. A transfer that outlasts its time-out is aborted, and if even that does not end it, the
 * handle is closed for the whole device.
 */
#include "usb/usbendpoint.h"

#include "usb/usbdriverlink.h"
#include "usbdrivercodes.h"
#include "usbrequestblock.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace ZRRigcore {

using namespace Verdalo::UsbDriver;

// The descriptor must have at least 7 readable bytes, since nothing here checks its length.
UsbEndpoint::UsbEndpoint(std::shared_ptr<UsbDriverLink> link, const uchar* descriptor)
    : link(std::move(link))
    , length(descriptor[0])
    , type(descriptor[1])
    , endpointAddress(descriptor[2])
    , attributeByte(descriptor[3])
    , pollingInterval(descriptor[6])
{
    const quint16 wMaxPacketSize = readLe16(descriptor + 4);
    // Bits 11 and 12 hold the additional packets per frame and the low 11 bits the packet size.
    // For 0x1400 that is 2 + 1 = 3 packets of 1024 bytes, so maximumPacketSize becomes 3072.
    packetsPerFrame = static_cast<quint16>(((wMaxPacketSize >> 11) & 0x03) + 1);
    maximumPacketSize = static_cast<quint16>((wMaxPacketSize & 0x07FF) * packetsPerFrame);
}

UsbEndpoint::~UsbEndpoint() = default;

// On entry length is the number of bytes wanted, with a negative one taken as 0; on return it is
// the number moved, which can be above 0 even when the result is false.
bool UsbEndpoint::transfer(uchar* buffer, int& length)
{
    Transfer transfer;
    transfer.buffer = buffer;
    transfer.length = length > 0 ? static_cast<quint32>(length) : 0;
    const bool ok = runTransfer(transfer);
    length = static_cast<int>(lastBytes);
    return ok;
}

bool UsbEndpoint::runTransfer(Transfer& transfer)
{
    lastBytes = 0;
    if (!link->isOpen() || (transfer.length > 0 && !transfer.buffer))
        return false;
    if (!startTransfer(transfer))
        return false;

    bool waited = false;
    bool stuck = false;
    switch (transfer.outcome) {
    case Outcome::Completed:
        waited = true;
        break;
    case Outcome::Failed:
        break;
    case Outcome::Pending:
        // The time-out is unsigned, so it is capped at INT_MAX to keep the cast from turning it
        // negative.
        switch (transfer.pending->wait(static_cast<int>(std::min<quint32>(timeoutMs, INT_MAX)))) {
        case WaitResult::Signalled:
            waited = true;
            break;
        case WaitResult::TimedOut:
            abortPipe();
            // After the abort the request gets a second, bounded wait to finish. Even if it does,
            // waited stays false and the transfer counts as failed.
            stuck = transfer.pending->wait(AbortBoundMs) != WaitResult::Signalled;
            break;
        case WaitResult::Failed:
            break;
        }
        break;
    }
    // Completion also runs after a failure or time-out, so that lastBytes reports what did arrive.
    const bool completed = completeTransfer(transfer);
    // The pending request is released before the handle it was started on may be closed.
    transfer.pending.reset();
    if (stuck)
        link->closeHandle();
    return waited && completed;
}

// Returns true even when the driver refuses the request; the failure is carried in outcome, which
// runTransfer and completeTransfer go by.
bool UsbEndpoint::submit(Transfer& transfer, quint32 code, uchar* out, quint32 outCapacity)
{
    transfer.outcome = link->start(code, transfer.request.data(), static_cast<quint32>(transfer.request.size()), out,
                                   outCapacity, &transfer.bytesReturned, &transfer.pending,
                                   static_cast<int>(std::min<quint32>(timeoutMs, INT_MAX)));
    // Pending without an object to wait on would leave runTransfer with a null pointer, so it is
    // treated as a failure.
    if (transfer.outcome == Outcome::Pending && !transfer.pending)
        transfer.outcome = Outcome::Failed;
    readStatusWords(transfer);
    lastError = transfer.outcome == Outcome::Completed ? NoError
        : transfer.outcome == Outcome::Pending         ? RequestPending
                                                       : RequestFailed;
    return true;
}

void UsbEndpoint::readStatusWords(const Transfer& transfer)
{
    if (transfer.request.size() >= static_cast<size_t>(RequestBlock::Size))
        RequestBlock::readStatus(transfer.request.data(), statusWords[0], statusWords[1]);
}

// The request holds only the block and the packet list, while the driver works on the caller's
// buffer itself. The data offset is therefore 0 and the returned count is all data.
bool UsbEndpoint::startDirect(Transfer& transfer)
{
    transfer.buffered = false;
    transfer.dataOffset = 0;
    transfer.request.assign(RequestBlock::Size + transfer.packetListLength, 0);
    RequestBlock block;
    block.endpointAddress = endpointAddress;
    if (transfer.packetListLength) {
        block.packetListOffset = RequestBlock::Size;
        block.packetListLength = transfer.packetListLength;
    }
    block.dataOffset = 0;
    block.dataLength = transfer.length;
    block.write(transfer.request.data());
    return submit(transfer, Code::DirectTransfer, transfer.buffer, transfer.length);
}

bool UsbEndpoint::startBuffered(Transfer& transfer)
{
    transfer.buffered = true;
    // Data follows the block and the packet list. With a 24-byte list and 512 bytes of data, the
    // data starts at Size + 24 and the request is Size + 536 bytes long.
    transfer.dataOffset = RequestBlock::Size + transfer.packetListLength;
    transfer.request.assign(transfer.dataOffset + transfer.length, 0);
    RequestBlock block;
    block.endpointAddress = endpointAddress;
    if (transfer.packetListLength) {
        block.packetListOffset = RequestBlock::Size;
        block.packetListLength = transfer.packetListLength;
    }
    block.dataOffset = transfer.dataOffset;
    block.dataLength = transfer.length;
    block.write(transfer.request.data());
    if (transfer.length)
        std::memcpy(transfer.request.data() + transfer.dataOffset, transfer.buffer, transfer.length);
    // The request serves as input and output at once, so read data and status words come back in
    // it.
    return submit(transfer, Code::BufferedTransfer, transfer.request.data(),
                  static_cast<quint32>(transfer.request.size()));
}

bool UsbEndpoint::completeTransfer(Transfer& transfer)
{
    bool ok = false;
    quint32 count = transfer.bytesReturned;
    if (transfer.outcome == Outcome::Completed)
        ok = true;
    else if (transfer.outcome == Outcome::Pending && transfer.pending)
        ok = transfer.pending->result(&count);
    // A buffered request carries the driver's status words back in its block.
    if (transfer.buffered)
        readStatusWords(transfer);

    // The driver's count includes what precedes the data; a count that does
    // not even cover that, or that exceeds the request, moved nothing more
    // than the request asked for.
    quint32 moved = 0;
    // With data at offset 40, a count of 104 means 64 bytes moved, and a count of 40 or less means
    // none.
    if (count != 0 && count > transfer.dataOffset)
        moved = count - transfer.dataOffset;
    moved = std::min(moved, transfer.length);
    // Only reads copy back; a direct transfer already has its data in the caller's buffer.
    if (transfer.buffered && readsData() && moved > 0)
        std::memcpy(transfer.buffer, transfer.request.data() + transfer.dataOffset, moved);
    if (transfer.packetList && transfer.packetListLength && moved > 0)
        std::memcpy(transfer.packetList, transfer.request.data() + RequestBlock::Size, transfer.packetListLength);
    lastBytes = moved;
    // A request that finished still fails if either status word is set.
    return ok && statusWords[0] == 0 && statusWords[1] == 0;
}

// Goes through the link as an ordinary request, so an abort left unanswered closes the handle too.
bool UsbEndpoint::abortPipe()
{
    uchar address = endpointAddress;
    quint32 returned = 0;
    return link->request(Code::AbortPipe, &address, 1, nullptr, 0, &returned);
}

} // namespace ZRRigcore
