/*
 * Turns calls such as a universe change or a DMX frame into datagrams and hands them to the one
 * socket. A typical call checks its address or data, fills a stack buffer at the offsets of the
 * request's layout, then sends it to one address or broadcasts it; a failed check sends nothing
 * and returns false. The socket is the only state used here: its local address and netmask shape
 * what a Discover announces, so the interface has to be chosen before discovery. Replies come in
 * separately, when the socket's readyRead runs checkSocket.
 */
#include "raylink/raylink.h"

#include "addresstext.h"
#include "protocolsettings.h"
#include "raylink/raylinkwire.h"
#include "raylink/rsocket.h"
#include "rigcorelogging.h"
#include "sleeper.h"

#include <cstring>

namespace ZRRigcore {

using namespace RaylinkWire;
using Verdalo::Net::AddressNone;
using Verdalo::Net::addressFromText;

namespace {

// Shared by the constructor and setInterface, so that both binds are followed by the same number
// of syncs.
const int SyncsAfterBind = 5;
const int EEReadSettleMs = 200;

namespace R = RaylinkRequestLayout;

const int DiscoverSize = R::Discover::Size;
const int SetIPSize = R::SetIP::Size;
const int SetUniverseSize = R::SetUniverse::Size;
// The name is the last field, so its offset is also the length of what goes before it.
const int SetNameHeaderSize = R::SetName::Name;
const int TargetOnlySize = 16; // DiscoverPorts, BlinkScan, BlinkScan2, PortOutSync
const int BlinkEEReadSize = R::BlinkEERead::Size;
const int GetValueSize = R::GetValue::Size;
const int SetValueSize = R::SetValue::Size;
const int MacSize = 6;

} // namespace

Raylink::Raylink()
    : QObject(nullptr)
    , socket(new RSocket(this))
{
    // Qt matches these names at run time: after a rename of checkSocket this still compiles, and
    // the connection fails with only a warning.
    connect(socket, SIGNAL(readyRead()), this, SLOT(checkSocket()));
    for (int i = 0; i < SyncsAfterBind; ++i)
        sendPortOutSync();
}

bool Raylink::sendRequest(const char* address, const uchar* request, int length)
{
    return socket->sendTo(address, reinterpret_cast<const char*>(request), length);
}

bool Raylink::broadcastRequest(const uchar* request, int length)
{
    return socket->broadcast(reinterpret_cast<const char*>(request), length);
}

bool Raylink::discover(const char* address)
{
    uchar request[DiscoverSize];
    // When the announced address cannot be formed, the && stops here and the unfilled buffer is
    // not broadcast.
    return buildDiscover(request, address) && broadcastRequest(request, DiscoverSize);
}

bool Raylink::discoverAt(const char* address, const char* target)
{
    // The target is where the datagram goes; the address is only what it announces.
    if (addressFromText(target) == AddressNone)
        return false;
    uchar request[DiscoverSize];
    return buildDiscover(request, address) && sendRequest(target, request, DiscoverSize);
}

bool Raylink::buildDiscover(uchar* request, const char* address) const
{
    // Supplies that were given an address outside the local network learn
    // from this field which address to answer on: the network part follows
    // the chosen interface, the host part is the caller's.
    const quint32 mask = socket->netmask();
    const quint32 local = socket->localAddress().toIPv4Address();
    const quint32 computed = (local & mask) | (addressFromText(address) & ~mask);
    char text[Verdalo::Net::AddressTextSize];
    Verdalo::Net::formatAddressText(computed, text);
    const quint32 announced = addressFromText(text);
    if (announced == AddressNone)
        return false;

    // The caller's buffer is uninitialised; fields not set below would otherwise go out with
    // whatever the stack held.
    std::memset(request, 0, DiscoverSize);
    putHeader(request, RaylinkPacketType::Discover, 0);
    putAddress(request + R::Discover::AnnouncedAddress, announced);
    return true;
}

// Broadcast because the MAC picks out the supply, whose present address may lie outside the local
// network. The mac pointer must lead to six readable bytes.
bool Raylink::setIP(const char* mac, const char* newAddress)
{
    const quint32 target = addressFromText(newAddress);
    if (!mac || target == AddressNone)
        return false;
    uchar request[SetIPSize] = {};
    putHeader(request, RaylinkPacketType::SetIP, 0);
    putU32(request + R::SetIP::Guard, ProtocolSettings::raylinkGuardWord());
    // Raw bytes, not text: a MAC may contain zeros, where a string copy would stop.
    std::memcpy(request + R::SetIP::Mac, mac, MacSize);
    putAddress(request + R::SetIP::NewAddress, target);
    return broadcastRequest(request, SetIPSize);
}

bool Raylink::setUniverse(const char* address, quint32 universe)
{
    if (addressFromText(address) == AddressNone)
        return false;
    uchar request[SetUniverseSize] = {};
    // The address word stays 0 here; the datagram's destination alone selects the supply.
    putHeader(request, RaylinkPacketType::SetUniverse, 0);
    putU32(request + R::SetUniverse::Guard, ProtocolSettings::raylinkGuardWord());
    putU32(request + R::SetUniverse::Universe, universe);
    return sendRequest(address, request, SetUniverseSize);
}

bool Raylink::setName(const char* address, const char* name)
{
    if (addressFromText(address) == AddressNone)
        return false;
    uchar request[LargeRequestSize];
    putHeader(request, RaylinkPacketType::SetName, 0);
    putU32(request + R::SetName::Guard, ProtocolSettings::raylinkGuardWord());
    int nameLength = 0;
    // Stops at the NUL or after MaxNameLength characters, whichever comes first, so a longer name
    // is cut. A null name counts as an empty one.
    while (name && nameLength < MaxNameLength && name[nameLength] != '\0')
        ++nameLength;
    if (nameLength > 0)
        std::memcpy(request + SetNameHeaderSize, name, size_t(nameLength));
    // The NUL is sent too: for "Stage" nameLength is 5 and the datagram has SetNameHeaderSize + 6
    // bytes. It is set by hand because this buffer is not cleared beforehand.
    request[SetNameHeaderSize + nameLength] = 0;
    return sendRequest(address, request, SetNameHeaderSize + nameLength + 1);
}

namespace {

// DiscoverPorts, BlinkScan, BlinkScan2 and PortOutSync: the header with the
// target (or 0) in the address word, and four reserved bytes.
int buildTargetOnly(uchar* request, RaylinkPacketType type, quint32 target)
{
    std::memset(request, 0, TargetOnlySize);
    putHeader(request, type, target);
    return TargetOnlySize;
}

} // namespace

bool Raylink::sendTargetOnly(const char* address, RaylinkPacketType type)
{
    // The address serves twice, as the destination and as the number in the request's address
    // word, so it must be readable before anything is built.
    const quint32 target = addressFromText(address);
    if (target == AddressNone)
        return false;
    uchar request[TargetOnlySize];
    // buildTargetOnly runs while the arguments are evaluated, so the buffer is filled before
    // sendRequest reads it.
    return sendRequest(address, request, buildTargetOnly(request, type, target));
}

bool Raylink::discoverPorts(const char* address)
{
    return sendTargetOnly(address, RaylinkPacketType::DiscoverPorts);
}

bool Raylink::blinkScan(const char* address)
{
    return sendTargetOnly(address, RaylinkPacketType::BlinkScan);
}

bool Raylink::blinkScan2(const char* address)
{
    return sendTargetOnly(address, RaylinkPacketType::BlinkScan2);
}

bool Raylink::blinkEERead(const char* address, quint32 serial, quint8 eepromAddress)
{
    // Padded to fixed widths: serial 0x1A2B and EEPROM address 5 are logged as 00001A2B and 05.
    qCDebug(lcRaylink).noquote() << QStringLiteral("Requesting data from SN:%1  EEPROM address:%2")
                              .arg(QString::number(serial, 16).toUpper().rightJustified(8, QLatin1Char('0')),
                                   QString::number(eepromAddress, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    uchar request[BlinkEEReadSize] = {};
    putHeader(request, RaylinkPacketType::BlinkEERead, 0);
    putU32(request + R::BlinkEERead::Serial, serial);
    putU16(request + R::BlinkEERead::EepromAddress, eepromAddress);
    // The result is kept across the wait, which follows a failed send as well. Reading 256 bytes
    // one by one therefore takes at least 51 seconds.
    const bool sent = sendRequest(address, request, BlinkEEReadSize);
    // The supply needs this long to fetch the byte from the fixture before
    // it takes the next request.
    Verdalo::Sleeper::wait(EEReadSettleMs);
    return sent;
}

bool Raylink::getValue(const char* address, quint16 valueID)
{
    uchar request[GetValueSize] = {};
    putHeader(request, RaylinkPacketType::GetValue, 0);
    putU16(request + R::GetValue::ValueId, valueID);
    return sendRequest(address, request, GetValueSize);
}

bool Raylink::setValue(const char* address, quint16 valueID, quint32 value)
{
    const quint32 target = addressFromText(address);
    if (target == AddressNone)
        return false;
    uchar request[SetValueSize] = {};
    // SetValue names its target in the address word, while GetValue leaves that word 0.
    putHeader(request, RaylinkPacketType::SetValue, target);
    putU16(request + R::SetValue::ValueId, valueID);
    putU32(request + R::SetValue::Value, value);
    return sendRequest(address, request, SetValueSize);
}

int Raylink::buildDmxOut(uchar* request, quint8 startCode, quint16 value, const uchar* data, int length)
{
    // The length is signed, so a negative one must be refused before the cast to size_t makes it
    // huge. Zero is valid, even with null data: the result is then DmxOutHeaderSize, a header
    // alone.
    if (length < 0 || length > MaxDmxOutData || (length > 0 && !data)) {
        qCDebug(lcRaylink).nospace() << "Raylink: refused a DmxOut of " << length << " bytes";
        return -1;
    }
    putHeader(request, RaylinkPacketType::DmxOut, 0);
    request[R::DmxOut::Port] = 0;
    request[R::DmxOut::Flags] = 0;
    putU16(request + R::DmxOut::Value, value);
    putU32(request + R::DmxOut::Universe, 0xFFFFFFFFu);
    request[R::DmxOut::StartCode] = startCode;
    if (length > 0)
        std::memcpy(request + DmxOutHeaderSize, data, size_t(length));
    return DmxOutHeaderSize + length;
}

int Raylink::buildPortOut(uchar* request, quint32 universe, quint8 portNumber, quint16 flags, quint16 length,
                          quint16 startCode, const uchar* data)
{
    // The length is unsigned here, so only the upper bound needs a test. The copy below relies on
    // it to stay within the caller's LargeRequestSize bytes.
    if (length > MaxPortOutData || (length > 0 && !data)) {
        qCDebug(lcRaylink).nospace() << "Raylink: refused a PortOut of " << length << " bytes";
        return -1;
    }
    putPortOutHeader(request, universe, portNumber, flags, length, startCode);
    if (length > 0)
        std::memcpy(request + PortOutHeaderSize, data, length);
    return PortOutHeaderSize + length;
}

void Raylink::putPortOutHeader(uchar* header, quint32 universe, quint8 portNumber, quint16 flags, quint16 length,
                               quint16 startCode)
{
    putHeader(header, RaylinkPacketType::PortOut, 0);
    putU32(header + R::PortOut::Universe, universe);
    header[R::PortOut::PortNumber] = portNumber;
    // Set explicitly, as the send methods pass in buffers they have not cleared.
    header[R::PortOut::Unused] = 0;
    putU16(header + R::PortOut::Flags, flags);
    // Counts the channel data only; the whole datagram is PortOutHeaderSize bytes longer.
    putU16(header + R::PortOut::Length, length);
    putU16(header + R::PortOut::StartCode, startCode);
}

bool Raylink::dmxOut(const char* address, quint8 startCode, quint16 value, const uchar* data, int length)
{
    uchar request[LargeRequestSize];
    const int size = buildDmxOut(request, startCode, value, data, length);
    // A refused frame gives -1 while an empty one still has its header, hence the test for >= 0.
    // The && keeps a refused size from the socket.
    return size >= 0 && sendRequest(address, request, size);
}

bool Raylink::dmxOut(quint32 address, quint8 startCode, quint16 value, const uchar* data, int length)
{
    uchar request[LargeRequestSize];
    const int size = buildDmxOut(request, startCode, value, data, length);
    return size >= 0 && socket->sendTo(address, reinterpret_cast<const char*>(request), size);
}

bool Raylink::portOut(const char* address, quint32 universe, quint8 portNumber, quint16 flags, quint16 length,
                      quint16 startCode, const uchar* data)
{
    uchar request[LargeRequestSize];
    const int size = buildPortOut(request, universe, portNumber, flags, length, startCode, data);
    return size >= 0 && sendRequest(address, request, size);
}

bool Raylink::portOut(quint32 address, quint32 universe, quint8 portNumber, quint16 flags, quint16 length,
                      quint16 startCode, const uchar* data)
{
    uchar request[LargeRequestSize];
    const int size = buildPortOut(request, universe, portNumber, flags, length, startCode, data);
    // Goes straight to the socket, since sendRequest takes only address texts.
    return size >= 0 && socket->sendTo(address, reinterpret_cast<const char*>(request), size);
}

bool Raylink::sendPortOutSync()
{
    uchar request[TargetOnlySize];
    // The address word is 0 because a broadcast names no single supply.
    return broadcastRequest(request, buildTargetOnly(request, RaylinkPacketType::PortOutSync, 0));
}

bool Raylink::setInterface(QNetworkAddressEntry& entry)
{
    if (!socket)
        return false;
    const bool bound = socket->bindToInterface(entry);
    // Sent after the bind, so that they leave through the new interface once it has taken effect.
    for (int i = 0; i < SyncsAfterBind; ++i)
        sendPortOutSync();
    return bound;
}

void Raylink::getInterface(QHostAddress& ip, quint32& netmask, QHostAddress& broadcast)
{
    // Without a socket the three outputs keep the values the caller gave them.
    if (!socket)
        return;
    ip = socket->localAddress();
    netmask = socket->netmask();
    broadcast = socket->broadcastAddress();
}

} // namespace ZRRigcore
