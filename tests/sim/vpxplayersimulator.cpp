/*
 * Answers a serial client from a worker thread behind a pseudo-terminal. run() waits, reads and
 * frames; each whole packet goes to handlePacket(), which checks and records it, has the state
 * form an answer and applies at most one fault. deliver() then sends the packets at once or puts
 * them on a schedule that sendDue() works off before each wait. The mutex guards what callers and
 * the worker share: settings, faults, records and state. The schedule and drip times are the
 * worker's own. start() comes first, and stop() joins the worker before closing the descriptors.
 */
#include "vpxplayersimulator.h"

#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace Verdalo {
namespace Testing {

namespace {

const int HeaderSize = 8;
// A full packet is the 8-byte header and 1024 bytes of body, the size responsePackets() cuts to.
const int MaxPacket = 1032;

quint16 word(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes[offset]) | (quint8(bytes[offset + 1]) << 8));
}

void setWord(QByteArray& bytes, int offset, quint16 value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

} // namespace

VpxPlayerSimulator::VpxPlayerSimulator() = default;

VpxPlayerSimulator::~VpxPlayerSimulator()
{
    stop();
}

// A ones' complement sum over little-endian words, with the checksum field taken as zero and
// carries folded back in. A last odd byte counts as the high byte of its word. An empty packet of
// kind 0 sums to 0 + 80 + 8 = 0x58 and gives 0xFFA7.
quint16 VpxPlayerSimulator::checksum(const QByteArray& packet)
{
    QByteArray copy = packet;
    if (copy.size() >= HeaderSize)
        setWord(copy, 6, 0);
    quint32 sum = 0;
    for (int i = 0; i < copy.size(); i += 2)
        sum += i + 1 < copy.size() ? word(copy, i) : quint32(quint8(copy[i])) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

QByteArray VpxPlayerSimulator::packet(quint16 kind, const QByteArray& body)
{
    QByteArray bytes(HeaderSize, '\0');
    setWord(bytes, 0, kind);
    setWord(bytes, 2, 80);
    setWord(bytes, 4, quint16(HeaderSize + body.size()));
    bytes.append(body);
    // Comes last because the checksum covers the fields and body set before it.
    setWord(bytes, 6, checksum(bytes));
    return bytes;
}

bool VpxPlayerSimulator::start()
{
    // Written without blocking, so that stop() ends a write into a full
    // terminal.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return false;
    path = QString::fromLocal8Bit(ptsname(master));
    // The simulator holds the terminal's own end open too, so the master
    // never sees a hang-up while the device closes and reopens its port.
    slave = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (slave < 0)
        return false;
    termios raw{};
    tcgetattr(slave, &raw);
    // Without raw mode the terminal would echo the simulator's packets back to it and translate
    // bytes such as carriage returns.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    if (pipe(wake) != 0)
        return false;
    // The worker reads the clock on its first pass, so the clock starts before the thread.
    clock.start();
    worker = std::thread([this] { run(); });
    return true;
}

void VpxPlayerSimulator::stop()
{
    if (worker.joinable()) {
        // Nothing reads this byte back, so later waits end too: a blocked send() returns, and then
        // run() does. Joining first keeps the worker off the descriptors closed below.
        const char byte = 0;
        (void)!::write(wake[1], &byte, 1);
        worker.join();
    }
    for (int* fd : {&master, &slave, &wake[0], &wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void VpxPlayerSimulator::injectFaults(const QList<Fault>& list)
{
    QMutexLocker lock(&mutex);
    faults = list;
}

void VpxPlayerSimulator::setSplitResponses(bool on)
{
    QMutexLocker lock(&mutex);
    split = on;
}

void VpxPlayerSimulator::setNamedAnswers(bool on)
{
    QMutexLocker lock(&mutex);
    named = on;
}

void VpxPlayerSimulator::setPacing(const Pacing& value)
{
    QMutexLocker lock(&mutex);
    pacing = value;
}

int VpxPlayerSimulator::dripPackets() const
{
    QMutexLocker lock(&mutex);
    return drips;
}

QList<QByteArray> VpxPlayerSimulator::receivedPackets() const
{
    QMutexLocker lock(&mutex);
    return packets;
}

QList<QByteArray> VpxPlayerSimulator::receivedRequests() const
{
    QMutexLocker lock(&mutex);
    return requests;
}

int VpxPlayerSimulator::checksumErrors() const
{
    QMutexLocker lock(&mutex);
    return badChecksums;
}

QList<QByteArray> VpxPlayerSimulator::passedFrames() const
{
    QMutexLocker lock(&mutex);
    return state.passedFrames();
}

QByteArray VpxPlayerSimulator::resource(const QString& name) const
{
    QMutexLocker lock(&mutex);
    return state.resource(name);
}

void VpxPlayerSimulator::setResource(const QString& name, const QByteArray& json)
{
    QMutexLocker lock(&mutex);
    state.setResource(name, json);
}

int VpxPlayerSimulator::waitForTerminal(short events, int timeoutMs)
{
    for (;;) {
        pollfd fds[2] = {{master, events, 0}, {wake[0], POLLIN, 0}};
        if (poll(fds, 2, timeoutMs) < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // The wake pipe wins over the terminal, so stop() is obeyed even while requests keep
        // coming.
        return fds[1].revents ? -1 : fds[0].revents;
    }
}

void VpxPlayerSimulator::run()
{
    char buffer[4096];
    for (;;) {
        const int ready = waitForTerminal(POLLIN, sendDue());
        if (ready < 0)
            return;
        // A wait that ran out brings the loop back to sendDue() for the packet now due.
        if (!(ready & POLLIN))
            continue;
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count <= 0)
            continue;
        pending.append(buffer, int(count));
        while (pending.size() >= HeaderSize) {
            const int length = word(pending, 4);
            if (length < HeaderSize || length > MaxPacket) {
                // Nothing can be framed after a length no packet has.
                pending.clear();
                break;
            }
            if (pending.size() < length)
                break;
            handlePacket(pending.left(length));
            pending.remove(0, length);
        }
    }
}

QList<QByteArray> VpxPlayerSimulator::responsePackets(const QByteArray& text) const
{
    QList<QByteArray> out;
    if (split) {
        // Rounded up so that three parts hold the whole text: 100 bytes go out as 34, 34 and 32.
        const int third = (text.size() + 2) / 3;
        for (int part = 0; part < 3; ++part)
            out.append(packet(quint16(part + 1), text.mid(part * third, third)));
        return out;
    }
    // 2500 bytes become two packets of 1024 with kind 1 and one of 452 with kind 0, which ends the
    // response. An empty text still makes one packet.
    for (int offset = 0; offset < text.size() || out.isEmpty(); offset += 1024) {
        const bool last = offset + 1024 >= text.size();
        out.append(packet(last ? 0 : 1, text.mid(offset, 1024)));
    }
    return out;
}

void VpxPlayerSimulator::handlePacket(const QByteArray& received)
{
    Fault fault;
    QList<QByteArray> response;
    {
        // The lock ends before anything is sent: send() can block on a full terminal, and callers
        // must still be able to read the records meanwhile.
        QMutexLocker lock(&mutex);
        packets.append(received);
        const quint16 sent = word(received, 6);
        // A packet with a bad checksum gets no answer and uses up no fault.
        if (checksum(received) != sent) {
            ++badChecksums;
            return;
        }
        const QByteArray body = received.mid(HeaderSize);
        requests.append(body);
        if (!faults.isEmpty())
            fault = faults.takeFirst();
        if (fault.kind == Fault::Silence)
            return;
        const VpxPlayerState::Request request = VpxPlayerState::parse(body);
        QByteArray text = state.answer(request);
        if (named) {
            const QByteArray path = request.requestLine.split(' ').value(1);
            text.insert(text.indexOf("\r\n") + 2, "Content-Location: " + path + "\r\n");
        }
        response = responsePackets(text);
    }

    // A refused request is answered by an error, after the refusal.
    const QByteArray refused = packet(0, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
    QByteArray ack = packet(0, QByteArray(4, '\0'));
    // Cases that return send at once, past the pacing; those that break go on to deliver().
    switch (fault.kind) {
    case Fault::BadAckBody:
        send(packet(0, QByteArray::fromHex("00000001")) + refused);
        return;
    case Fault::BadAckChecksum:
        // Flips one bit in each byte, so the result cannot match.
        setWord(ack, 6, quint16(word(ack, 6) ^ 0x0101));
        send(ack + refused);
        return;
    case Fault::CutAckHeader:
        send(ack.left(fault.value));
        return;
    case Fault::AckLength:
        setWord(ack, 4, quint16(fault.value));
        // Made anew so that only the length is wrong.
        setWord(ack, 6, checksum(ack));
        send(ack + refused);
        return;
    case Fault::CutResponseHeader:
        send(ack + response.first().left(fault.value));
        return;
    case Fault::ResponseLength:
        setWord(response.first(), 4, quint16(fault.value));
        response = {response.first()};
        break;
    case Fault::Repeat: {
        const QList<QByteArray> once = response;
        response.append(ack);
        response += once;
        break;
    }
    case Fault::OversizedBody:
        response = {packet(0, QByteArray(fault.value, 'x'))};
        break;
    default:
        break;
    }
    deliver(QList<QByteArray>{ack} + response);
}

void VpxPlayerSimulator::deliver(const QList<QByteArray>& packets)
{
    Pacing pace;
    {
        QMutexLocker lock(&mutex);
        pace = pacing;
    }
    // A new request ends the drip of the one before.
    nextDripMs = -1;
    const qint64 now = clock.elapsed();
    // A drip takes the place of the answer: only the acknowledgement is scheduled, and the
    // response packets are dropped.
    if (pace.dripMs > 0) {
        scheduled.append({now + pace.ackDelayMs, packets.first()});
        dripIntervalMs = pace.dripMs;
        nextDripMs = now + pace.ackDelayMs + pace.dripMs;
        return;
    }
    // Packets still scheduled must leave first, so sending directly also needs an empty schedule.
    if (pace.ackDelayMs == 0 && pace.responseDelayMs == 0 && pace.packetGapMs == 0 && scheduled.isEmpty()) {
        send(packets.join());
        return;
    }
    // The delays add up: 10 before the acknowledgement, 20 after it and a gap of 5 put the
    // acknowledgement at 10 ms and two responses at 35 and 40.
    qint64 due = now + pace.ackDelayMs;
    scheduled.append({due, packets.first()});
    due += pace.responseDelayMs;
    for (int i = 1; i < packets.size(); ++i) {
        due += pace.packetGapMs;
        scheduled.append({due, packets.at(i)});
    }
}

int VpxPlayerSimulator::sendDue()
{
    const qint64 now = clock.elapsed();
    QByteArray due;
    while (!scheduled.isEmpty() && scheduled.first().dueMs <= now)
        due.append(scheduled.takeFirst().bytes);
    // An empty schedule means the acknowledgement has been taken, so no drip overtakes it.
    if (nextDripMs >= 0 && nextDripMs <= now && scheduled.isEmpty()) {
        due.append(packet(1, QByteArray()));
        nextDripMs = now + dripIntervalMs;
        QMutexLocker lock(&mutex);
        ++drips;
    }
    if (!due.isEmpty())
        send(due);
    qint64 next = scheduled.isEmpty() ? nextDripMs : scheduled.first().dueMs;
    if (next < 0)
        return -1;
    // A time already past becomes 0, since poll() takes a negative timeout as no limit.
    return int(qMax<qint64>(0, next - clock.elapsed()));
}

void VpxPlayerSimulator::send(const QByteArray& bytes)
{
    // The terminal may be full while nobody reads it: the write waits for
    // room or for stop().
    int offset = 0;
    while (offset < bytes.size()) {
        if (waitForTerminal(POLLOUT) < 0)
            return;
        const ssize_t written = ::write(master, bytes.constData() + offset, size_t(bytes.size() - offset));
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        // A write may take only part of the bytes; the rest follows after the next wait.
        offset += int(written);
    }
}

} // namespace Testing
} // namespace Verdalo
