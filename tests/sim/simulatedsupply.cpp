/*
 * Plays one lighting supply on the network: it takes datagrams, hands each to the recorder and
 * then answers or obeys it according to its configuration. Requests that set something change that
 * same configuration, so later replies and scans report the new state. Replies are built on a
 * common 12-byte header and go back to the address and port the request came from. Sending works
 * either from the supply's own socket or, when a shared listener is set, through that listener
 * with the supply's address as the source. Malformed or unknown requests are dropped in silence.
 */
#include "simulatedsupply.h"

#include "advancedmodeline.h"
#include "readbackids.h"

#include <QNetworkDatagram>
#include <QtEndian>

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Verdalo {
namespace Testing {

namespace {

const quint16 RaylinkPort = 6038;
const quint32 Magic = 0x4ADC0104u;

enum Type : quint16 {
    Discover = 0x0001,
    DiscoverResponse = 0x0002,
    SetIP = 0x0003,
    SetUniverse = 0x0005,
    SetName = 0x0006,
    DiscoverPorts = 0x000A,
    DiscoverPortsResponse = 0x000B,
    DmxOut = 0x0101,
    PortOut = 0x0108,
    SetValue = 0x0103,
    GetValue = 0x0105,
    DeviceVariableReply = 0x0106,
    BlinkScan = 0x0201,
    BlinkScanResponse = 0x0202,
    BlinkEERead = 0x0203,
    BlinkEEReadResponse = 0x0204,
    BlinkScan2 = 0x0207,
    BlinkScan2Response = 0x0208,
};

// What a supply puts into one BlinkScan2Response before it starts another.
const int MaxScan2Datagram = 1400;
const int MaxValuesPerEntry = 63; // the list length is one byte

void appendU16(QByteArray& out, quint16 v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    out.append(bytes, 2);
}

void appendU32(QByteArray& out, quint32 v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

// Addresses are the one field written in network order: 0x0A010301 goes out as 0A 01 03 01, where
// appendU32 would write 01 03 01 0A.
void appendAddress(QByteArray& out, quint32 hostOrder)
{
    char bytes[4];
    qToBigEndian(hostOrder, bytes);
    out.append(bytes, 4);
}

} // namespace

// Only connects the signal; the supply's own socket receives nothing until bind() has succeeded.
// The recorder may be empty, as readPending() tests it before the call.
SimulatedSupply::SimulatedSupply(int index, const SupplyConfig& config, Recorder recorder, QObject* parent)
    : QObject(parent)
    , supplyIndex(index)
    , settings(config)
    , record(std::move(recorder))
{
    connect(&socket, &QUdpSocket::readyRead, this, &SimulatedSupply::readPending);
}

bool SimulatedSupply::bind()
{
    return socket.bind(settings.address, RaylinkPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
}

void SimulatedSupply::readPending()
{
    ReceivedDatagram::takeAll(socket, supplyIndex, [this](ReceivedDatagram& datagram) {
        // Recorded before it is answered, so the recorder sees a request before any change that
        // the request makes to the settings.
        if (record)
            record(datagram);
        answer(datagram);
    });
}

bool SimulatedSupply::sendDatagram(const QByteArray& data, const QHostAddress& to, quint16 port)
{
    // The own socket is bound to the supply's address, so its datagrams carry the right source
    // without further help.
    if (!shared)
        return socket.writeDatagram(data, to, port) == data.size();
    // From the listener, yet from the supply's own address, as a real
    // supply sends: the source goes in IP_PKTINFO's ipi_spec_dst, which is
    // the field Linux takes it from (a sender set on a QNetworkDatagram goes
    // elsewhere and the system would pick the source by the route).
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(to.toIPv4Address());
    iovec payload = {const_cast<char*>(data.constData()), size_t(data.size())};
    // The buffer needs the alignment of cmsghdr because CMSG_FIRSTHDR treats its start as one.
    // CMSG_SPACE counts the trailing padding and sizes the buffer; CMSG_LEN below leaves it out
    // and goes into the header.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message = {};
    message.msg_name = &target;
    message.msg_namelen = sizeof target;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info = {};
    info.ipi_spec_dst.s_addr = htonl(settings.address.toIPv4Address());
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    // sendmsg gives -1 on an error, which differs from any size, so one comparison covers both
    // failure and a short send.
    return ::sendmsg(int(shared->socketDescriptor()), &message, 0) == data.size();
}

void SimulatedSupply::reply(const ReceivedDatagram& request, const QByteArray& data)
{
    sendDatagram(data, request.sender, request.senderPort);
}

// Twelve bytes: the magic number at 0, the version 1 at 4, the type at 6 and the supply's address
// at 8. The payload of each response therefore starts at byte 12. The address is read from the
// settings at each call, so it follows a SetIP.
QByteArray SimulatedSupply::replyHeader(quint16 type) const
{
    QByteArray out;
    appendU32(out, Magic);
    appendU16(out, 1);
    appendU16(out, type);
    appendAddress(out, settings.address.toIPv4Address());
    return out;
}

void SimulatedSupply::answer(const ReceivedDatagram& request)
{
    // Twelve bytes are the common header; each handler checks for itself the length its own fields
    // need.
    if (request.data.size() < 12 || request.u32At(0) != Magic)
        return;
    switch (request.type()) {
    case Discover:
        if (settings.answersDiscovery)
            reply(request, discoverResponse());
        break;
    case DiscoverPorts:
        // Only supplies of protocol version 2 know about outputs; older ones
        // stay silent, which is how the library tells them apart.
        if (settings.protocolVersion >= 2)
            reply(request, discoverPortsResponse());
        break;
    case BlinkScan:
        for (const QByteArray& response : blinkScanResponses())
            reply(request, response);
        break;
    case BlinkScan2:
        for (const QByteArray& response : blinkScan2Responses())
            reply(request, response);
        break;
    case BlinkEERead:
        answerEERead(request);
        break;
    case GetValue:
        answerGetValue(request);
        break;
    case SetValue:
        obeySetValue(request);
        break;
    case SetIP:
        obeySetIP(request);
        break;
    case SetName:
        obeySetName(request);
        break;
    case SetUniverse:
        obeySetUniverse(request);
        break;
    case DmxOut:
    case PortOut:
        putOnOutputs(request);
        break;
    default:
        break;
    }
}

// After the header come the address at 12, the MAC at 16, the protocol version at 22, the serial
// at 24, the universe at 28 and the two texts from 32, each ended by a NUL. Also used without a
// request, by SimulatedRig::announce.
QByteArray SimulatedSupply::discoverResponse() const
{
    QByteArray out = replyHeader(DiscoverResponse);
    appendAddress(out, settings.address.toIPv4Address());
    // Padded or cut to exactly six bytes, since another length would shift every field behind it.
    out.append(settings.mac.leftJustified(6, '\0', true));
    appendU16(out, settings.protocolVersion);
    appendU32(out, settings.serial);
    appendU32(out, settings.universe);
    out.append(settings.versionText);
    out.append('\0');
    out.append(settings.name);
    out.append('\0');
    return out;
}

// Four bytes of count and padding follow the header, then eight bytes for each output, so two
// outputs make 12 + 4 + 16 = 32 bytes.
QByteArray SimulatedSupply::discoverPortsResponse() const
{
    QByteArray out = replyHeader(DiscoverPortsResponse);
    out.append(char(settings.ports.size()));
    out.append(3, '\0');
    for (const SimulatedPort& port : settings.ports) {
        out.append(char(port.number));
        out.append(char(port.type));
        out.append(6, '\0');
    }
    return out;
}

// One 16-byte datagram for each fixture, whatever the type of its output. A supply without
// fixtures sends nothing here, unlike blinkScan2Responses(), which gives at least one response.
QList<QByteArray> SimulatedSupply::blinkScanResponses() const
{
    QList<QByteArray> responses;
    for (const SimulatedPort& port : settings.ports) {
        for (const SimulatedFixture& fixture : port.fixtures) {
            QByteArray out = replyHeader(BlinkScanResponse);
            appendU32(out, fixture.serial);
            responses.append(out);
        }
    }
    return responses;
}

QList<QByteArray> SimulatedSupply::blinkScan2Responses() const
{
    // Serials for discoverable DMX outputs, fixture sizes for Lumavet ones,
    // each list cut into entries the one-byte length can describe.
    QList<QByteArray> entries;
    for (const SimulatedPort& port : settings.ports) {
        quint8 kind = 0;
        if (port.type == 1)
            kind = 1;
        else if (port.type == 3)
            kind = 2;
        else
            continue;
        // With 100 fixtures this makes two entries, of 63 and 37 values, both naming the same
        // output. The length byte holds 63 * 4 = 252, while 64 values would need 256. An output
        // without fixtures adds no entry.
        for (int first = 0; first < port.fixtures.size(); first += MaxValuesPerEntry) {
            const int count = qMin(MaxValuesPerEntry, int(port.fixtures.size()) - first);
            QByteArray entry;
            entry.append(char(port.number));
            entry.append(char(kind));
            entry.append(char(count * 4));
            entry.append('\0');
            for (int i = first; i < first + count; ++i)
                appendU32(entry, kind == 1 ? port.fixtures.at(i).serial : port.fixtures.at(i).sizeInNodes);
            entries.append(entry);
        }
    }

    QList<QByteArray> responses;
    int next = 0;
    // Runs at least once, so a supply with nothing to list still answers with a count of 0 and no
    // more to come.
    do {
        QByteArray body;
        int count = 0;
        // The 16 is the header plus the four bytes that precede the entries. A full entry takes 4
        // + 252 = 256 bytes, so five fit (1296) and a sixth would exceed 1400. As a single entry
        // fits into an empty body, each round takes at least one and the outer loop ends.
        while (next < entries.size() && count < 255 && 16 + body.size() + entries.at(next).size() <= MaxScan2Datagram) {
            body.append(entries.at(next++));
            ++count;
        }
        QByteArray out = replyHeader(BlinkScan2Response);
        out.append(char(count));
        out.append(char(next < entries.size() ? 1 : 0)); // more to come
        out.append(2, '\0');
        out.append(body);
        responses.append(out);
    } while (next < entries.size());
    return responses;
}

// The pointer leads into the settings and holds only while their lists of ports and fixtures stay
// unchanged.
const SimulatedFixture* SimulatedSupply::findFixture(quint32 serial) const
{
    for (const SimulatedPort& port : settings.ports) {
        for (const SimulatedFixture& fixture : port.fixtures) {
            if (fixture.serial == serial)
                return &fixture;
        }
    }
    return nullptr;
}

void SimulatedSupply::answerEERead(const ReceivedDatagram& request)
{
    if (request.data.size() < 18)
        return;
    const quint32 serial = request.u32At(12);
    const quint16 address = request.u16At(16);
    const SimulatedFixture* fixture = findFixture(serial);
    // An unknown serial or an address past the end of the EEPROM gets no reply, so the asker sees
    // a timeout rather than an error.
    if (!fixture || address >= fixture->eeprom.size())
        return;
    QByteArray out = replyHeader(BlinkEEReadResponse);
    appendU32(out, serial);
    out.append(char(address));
    out.append('\0');
    out.append(char(fixture->byte(address)));
    reply(request, out);
}

void SimulatedSupply::answerGetValue(const ReceivedDatagram& request)
{
    if (request.data.size() < 14)
        return;
    const quint16 id = request.u16At(12);
    // Tested by presence, so a variable whose value is 0 is still answered, while one the supply
    // lacks gets silence.
    if (!settings.variables.contains(id))
        return;
    QByteArray out = replyHeader(DeviceVariableReply);
    appendU16(out, id);
    out.append(2, '\0');
    appendU32(out, settings.variables.value(id));
    reply(request, out);
}

void SimulatedSupply::obeySetValue(const ReceivedDatagram& request)
{
    // A write is not acknowledged: the library learns values only from
    // GetValue replies.
    if (request.data.size() < 20)
        return;
    const quint16 id = request.u16At(12);
    const quint32 value = request.u32At(16);
    settings.variables.insert(id, value);
    // Some variables are read under another id than they are written to. The value is stored under
    // both, so a later GetValue for either one gives what was written. An id that was not there
    // before becomes readable too.
    const quint16 readId = readBackId(settings.serial, id);
    if (readId != id)
        settings.variables.insert(readId, value);
}

void SimulatedSupply::obeySetName(const ReceivedDatagram& request)
{
    // 17 bytes are the header, the guard word at 12 and at least one byte of name. A wrong guard
    // word leaves the name as it was.
    if (request.data.size() < 17 || request.u32At(12) != settings.guardWord)
        return;
    // At most 31 bytes are taken and then cut at the first NUL, so a field holding "Hall", a NUL
    // and leftovers gives "Hall". A field that starts with a NUL clears the name.
    QByteArray name = request.data.mid(16, 31);
    const int nul = name.indexOf('\0');
    if (nul >= 0)
        name.truncate(nul);
    settings.name = name;
}

void SimulatedSupply::obeySetIP(const ReceivedDatagram& request)
{
    // Broadcast to every supply: only the one with the named MAC moves.
    if (!settings.followsSetIP || request.data.size() < 28 || request.u32At(12) != settings.guardWord
        || request.data.mid(16, 6) != settings.mac.leftJustified(6, '\0', true))
        return;
    // The new address stands at byte 24, behind the six MAC bytes at 16 and two bytes that are not
    // read. It is converted to host order, which QHostAddress takes.
    const QHostAddress newAddress(qFromBigEndian<quint32>(request.data.constData() + 24));
    if (newAddress == settings.address)
        return;
    settings.address = newAddress;
    // A socket of the supply's own stays tied to the old address until it is closed and bound
    // again. With the shared listener the changed setting is enough, since sendDatagram() takes
    // the source address from it each time.
    if (!shared) {
        socket.close();
        bind();
    }
}

void SimulatedSupply::obeySetUniverse(const ReceivedDatagram& request)
{
    if (request.data.size() < 20 || request.u32At(12) != settings.guardWord)
        return;
    settings.universe = request.u32At(16);
}

void SimulatedSupply::putOnOutputs(const ReceivedDatagram& request)
{
    // A DmxOut drives every output of the supply; a PortOut only the output
    // it names.
    int startCode = 0;
    // -1 stands for all outputs and remains so for a DmxOut.
    int portNumber = -1;
    QByteArray channels;
    DmxOutFrame dmxOut;
    PortOutFrame portOut;
    if (DmxOutFrame::parse(request, &dmxOut)) {
        startCode = dmxOut.startCode;
        channels = dmxOut.channels;
    } else if (PortOutFrame::parse(request, &portOut)) {
        startCode = portOut.startCode;
        portNumber = portOut.port;
        channels = portOut.channels.left(portOut.length);
    } else {
        return;
    }
    // The fixtures of the chosen outputs form one line, in the order of the ports and then of the
    // fixtures on each. The pointers lead into the settings, so what apply() changes is what later
    // scans and EEPROM reads report. A PortOut naming an output the supply lacks gives an empty
    // line.
    QList<SimulatedFixture*> line;
    for (SimulatedPort& port : settings.ports) {
        if (portNumber >= 0 && port.number != portNumber)
            continue;
        for (SimulatedFixture& fixture : port.fixtures)
            line.append(&fixture);
    }
    AdvancedModeLine::apply(line, settings.unlockPayload, startCode, channels);
}

} // namespace Testing
} // namespace Verdalo
