/*
 * Answers driver requests in memory from scripted devices. A request enters through start, which
 * resolves the handle to a device index and either answers from the device's fields or passes the
 * request to control or dataTransfer. A transfer that cannot end at once is shared between the
 * caller's pending request and the outstanding list; a wait or an abort then ends it through
 * finish, the one place where endpoint data moves. A device must be added and opened before its
 * requests can succeed.
 */
#include "fakeusbdriver.h"

#include "usbdrivercodes.h"
#include "usbrequestblock.h"

#include <algorithm>
#include <cstring>

namespace Verdalo {
namespace Testing {

using namespace UsbDriver;

// A data transfer the fake driver has not finished yet.
struct FakeUsbPending
{
    FakeUsbDriver* driver = nullptr;
    Handle handle = InvalidHandle;
    int device = -1;
    quint8 address = 0;
    FakeUsbDevice::Pipe pipe = FakeUsbDevice::Pipe::Answers;
    uchar* block = nullptr; // the buffered request's block, null for a direct one
    uchar* data = nullptr;  // null once the caller let go
    quint32 length = 0;
    quint32 dataOffset = 0;
    bool done = false;
    bool succeeded = false;
    quint32 bytes = 0;
};

namespace {

class FakePendingRequest : public PendingRequest
{
public:
    explicit FakePendingRequest(std::shared_ptr<FakeUsbPending> state)
        : state(std::move(state))
    {
    }
    ~FakePendingRequest() override
    {
        // The driver's outstanding list may hold the state longer than the caller keeps its
        // buffer, so a later finish must find null here instead of writing into released memory.
        state->data = nullptr;
        state->block = nullptr;
    }
    WaitResult wait(int ms) override
    {
        // Recorded even if the transfer is already done. No time passes: an AnswersLater transfer
        // ends right here, while Silent and CompletesAfterAbort ones report a timeout for as long
        // as they are not done.
        state->driver->waits.append(ms);
        if (!state->done && state->pipe == FakeUsbDevice::Pipe::AnswersLater)
            state->driver->finish(*state, true);
        // Signalled means ended, not succeeded: an aborted transfer is signalled too, and only
        // result tells them apart.
        return state->done ? WaitResult::Signalled : WaitResult::TimedOut;
    }
    bool result(quint32* bytesReturned) override
    {
        *bytesReturned = state->bytes;
        return state->done && state->succeeded;
    }

private:
    std::shared_ptr<FakeUsbPending> state;
};


} // namespace

// The member previous is declared last, so the other members are ready before install makes this
// driver reachable.
FakeUsbDriver::FakeUsbDriver()
    : previous(Driver::install(this))
{
}

FakeUsbDriver::~FakeUsbDriver()
{
    // Puts back what install returned, so drivers whose lifetimes overlap must be destroyed in
    // reverse order of creation.
    Driver::install(previous);
}

FakeUsbDevice& FakeUsbDriver::addDevice()
{
    // Each device has its own allocation, so references handed out earlier stay valid when the
    // vector grows. Devices are never removed, which keeps the indexes in open_ valid; the first
    // path is fake:0.
    devices.push_back(std::make_unique<FakeUsbDevice>());
    devices.back()->path = QStringLiteral("fake:%1").arg(devices.size() - 1);
    return *devices.back();
}

QList<FakeUsbDriver::Request> FakeUsbDriver::requestsWith(quint32 code) const
{
    QList<Request> matching;
    for (const Request& request : requests) {
        if (request.code == code)
            matching.append(request);
    }
    return matching;
}

QStringList FakeUsbDriver::deviceInterfaces(const QUuid&)
{
    QStringList paths;
    for (const auto& device : devices) {
        if (device->present)
            paths.append(device->path);
    }
    return paths;
}

Handle FakeUsbDriver::open(const QString& path)
{
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i]->path == path && devices[i]->present) {
            const Handle handle = nextHandle++;
            open_.insert(handle, static_cast<int>(i));
            return handle;
        }
    }
    return InvalidHandle;
}

bool FakeUsbDriver::close(Handle handle)
{
    if (closeFails || !open_.contains(handle))
        return false;
    open_.remove(handle);
    return true;
}

Notification FakeUsbDriver::registerInterfaceNotification(Window, const QUuid&)
{
    ++notificationsRegistered;
    // Remembers the kind, since unregisterNotification gets only the number and must choose
    // between the two failure switches.
    interfaceNotifications.insert(nextNotification);
    return nextNotification++;
}

Notification FakeUsbDriver::registerHandleNotification(Window, Handle)
{
    ++notificationsRegistered;
    return nextNotification++;
}

bool FakeUsbDriver::unregisterNotification(Notification notification)
{
    const bool interfaceKind = interfaceNotifications.contains(notification);
    if ((interfaceKind && interfaceNotificationRemovalFails) || (!interfaceKind && handleNotificationRemovalFails))
        return false;
    ++notificationsRemoved;
    return true;
}

Outcome FakeUsbDriver::start(Handle handle, quint32 code, const uchar* in, quint32 inLength, uchar* out,
                             quint32 outCapacity, quint32* bytesReturned, std::unique_ptr<PendingRequest>* pending,
                             int)
{
    *bytesReturned = 0;
    // Recorded before the handle is checked, so requests on closed or unknown handles show up as
    // well. The input is copied, because a buffered transfer may overwrite the same buffer with
    // its answer.
    if (recording)
        requests.append({handle, code, in ? QByteArray(reinterpret_cast<const char*>(in), int(inLength)) : QByteArray(),
                         outCapacity});
    if (!open_.contains(handle))
        return Outcome::Failed;
    const int index = open_.value(handle);
    FakeUsbDevice& device = *devices[size_t(index)];
    switch (code) {
    case Code::DriverVersion:
        return device.driverVersionAnswers && answerValue(out, outCapacity, device.driverVersion, 4, bytesReturned)
            ? Outcome::Completed
            : Outcome::Failed;
    case Code::InterfaceVersion:
        return answerValue(out, outCapacity, 0x00010000, 4, bytesReturned) ? Outcome::Completed : Outcome::Failed;
    case Code::AlternateSetting:
        return device.alternateSettingAnswers && answerValue(out, outCapacity, device.alternateSetting, 1, bytesReturned)
            ? Outcome::Completed
            : Outcome::Failed;
    case Code::DriverValue:
        return answerValue(out, outCapacity, 7, 1, bytesReturned) ? Outcome::Completed : Outcome::Failed;
    case Code::BusSpeed:
        return answerValue(out, outCapacity, device.busSpeed, 4, bytesReturned) ? Outcome::Completed : Outcome::Failed;
    case Code::FirstName:
    case Code::SecondName:
        if (!out || outCapacity < 4)
            return Outcome::Failed;
        std::memset(out, 0, outCapacity);
        std::memcpy(out, code == Code::FirstName ? "one" : "two", 3);
        *bytesReturned = outCapacity;
        return Outcome::Completed;
    case Code::ControlTransfer:
        return control(device, in, inLength, out, outCapacity, bytesReturned);
    case Code::BufferedTransfer:
    case Code::DirectTransfer:
        return dataTransfer(device, code == Code::DirectTransfer, in, inLength, out, outCapacity, bytesReturned,
                            pending);
    case Code::AbortPipe: {
        if (!in || inLength < 1)
            return Outcome::Failed;
        // Matches on handle and endpoint address, so the same endpoint on another handle keeps
        // waiting. Silent transfers are passed over, yet the abort itself still completes.
        for (const auto& waiting : outstanding) {
            if (!waiting->done && waiting->handle == handle && waiting->address == in[0]
                && waiting->pipe == FakeUsbDevice::Pipe::CompletesAfterAbort)
                finish(*waiting, false);
        }
        // Also drops transfers that a wait has ended. Their pending requests keep the shared state
        // alive, so result still works.
        outstanding.erase(std::remove_if(outstanding.begin(), outstanding.end(),
                                         [](const std::shared_ptr<FakeUsbPending>& p) { return p->done; }),
                          outstanding.end());
        return Outcome::Completed;
    }
    default:
        return Outcome::Failed;
    }
}

Outcome FakeUsbDriver::control(FakeUsbDevice& device, const uchar* in, quint32 inLength, uchar* out,
                               quint32 outCapacity, quint32* bytesReturned)
{
    if (!in || !out || inLength < RequestBlock::Size || outCapacity < RequestBlock::Size)
        return Outcome::Failed;
    // Read before anything is written, since in and out may be the same buffer; the copy below is
    // skipped then, as memcpy must not be given overlapping ranges.
    const RequestBlock block = RequestBlock::read(in);
    if (out != in)
        std::memcpy(out, in, RequestBlock::Size);
    // The payload follows the block in out. With a block.length of 255 and 64 bytes behind the
    // block, room is 64; an 18-byte descriptor then gives n = 18, and a deliveredLimit of 8 cuts
    // it to 8, reported as Size + 8.
    const quint32 room = std::min<quint32>(block.length, outCapacity - RequestBlock::Size);
    if (block.requestType == 0x80 && block.request == 6) {
        // The value holds the type in its high byte and the index in its low byte, the layout
        // descriptorKey builds: type 1, index 0 gives 0x0100.
        const quint16 key = block.value;
        if (!device.descriptors.contains(key))
            return Outcome::Failed;
        const QByteArray& descriptor = device.descriptors[key];
        quint32 n = std::min<quint32>(room, static_cast<quint32>(descriptor.size()));
        if (device.deliveredLimit.contains(key))
            n = std::min<quint32>(n, static_cast<quint32>(std::max(0, device.deliveredLimit[key])));
        std::memcpy(out + RequestBlock::Size, descriptor.constData(), n);
        *bytesReturned = RequestBlock::Size + n;
        return Outcome::Completed;
    }
    // Any other control request is taken as it comes; an IN one reads zeros.
    if (block.requestType & 0x80)
        std::memset(out + RequestBlock::Size, 0, room);
    *bytesReturned = RequestBlock::Size + room;
    return Outcome::Completed;
}

Outcome FakeUsbDriver::dataTransfer(FakeUsbDevice& device, bool direct, const uchar* in, quint32 inLength, uchar* out,
                                    quint32 outCapacity, quint32* bytesReturned, std::unique_ptr<PendingRequest>* pending)
{
    if (!in || inLength < RequestBlock::Size)
        return Outcome::Failed;
    const RequestBlock block = RequestBlock::read(in);
    auto state = std::make_shared<FakeUsbPending>();
    state->driver = this;
    state->address = block.endpointAddress;
    state->pipe = device.pipes.value(block.endpointAddress, FakeUsbDevice::Pipe::Answers);
    // The caller passes the device, not the handle, so the handle that an abort must match is
    // looked up in open_.
    for (auto it = open_.cbegin(); it != open_.cend(); ++it) {
        if (devices[size_t(it.value())].get() == &device) {
            state->handle = it.key();
            state->device = it.value();
        }
    }
    if (direct) {
        state->data = out;
        state->length = outCapacity;
    } else {
        // A buffered transfer works in place: block and data share one buffer. The sum is taken in
        // 64 bits, as 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the check.
        if (!out || out != in || block.dataOffset < RequestBlock::Size
            || quint64(block.dataOffset) + block.dataLength > inLength)
            return Outcome::Failed;
        state->block = out;
        state->data = out + block.dataOffset;
        state->length = block.dataLength;
        state->dataOffset = block.dataOffset;
    }
    switch (state->pipe) {
    case FakeUsbDevice::Pipe::Fails:
        return Outcome::Failed;
    case FakeUsbDevice::Pipe::Answers:
        finish(*state, true);
        *bytesReturned = state->bytes;
        return Outcome::Completed;
    default:
        outstanding.push_back(state);
        *pending = std::make_unique<FakePendingRequest>(state);
        return Outcome::Pending;
    }
}

void FakeUsbDriver::finish(FakeUsbPending& pending, bool succeeded)
{
    pending.done = true;
    pending.succeeded = succeeded;
    quint32 moved = 0;
    FakeUsbDevice& device = *devices[size_t(pending.device)];
    if (succeeded && pending.data) {
        if (pending.address & 0x80) {
            QByteArray& queued = device.inData[pending.address];
            // Takes what fits and leaves the rest queued: 10 queued bytes and a length of 4 move 4
            // and keep 6. An empty queue moves 0 bytes and still succeeds.
            moved = std::min<quint32>(pending.length, static_cast<quint32>(queued.size()));
            std::memcpy(pending.data, queued.constData(), moved);
            queued.remove(0, static_cast<int>(moved));
        } else {
            const QByteArray bytes(reinterpret_cast<const char*>(pending.data), static_cast<int>(pending.length));
            if (device.onWrite)
                device.onWrite(pending.address, bytes);
            else
                device.written[pending.address].append(bytes);
            moved = pending.length;
        }
    }
    // A buffered count includes everything before the data: 6 bytes moved at offset 40 report 46,
    // while a direct transfer reports 6. A scripted reportedBytes replaces the count of failed
    // transfers too.
    pending.bytes = device.reportedBytes >= 0 ? static_cast<quint32>(device.reportedBytes) : pending.dataOffset + moved;
    if (pending.block && succeeded)
        writeLe32(pending.block + RequestBlock::FirstStatusAt, device.firstStatus);
}

} // namespace Testing
} // namespace Verdalo
