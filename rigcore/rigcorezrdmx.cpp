// The facade's DMX-level programming operations: each builds one frame,
// sends it through the live output (so the live-play gate and the
// single-output rule apply) and gives the fixtures the time they need.

#include "rigcore.h"

#include "device.h"
#include "protocolsettings.h"
#include "sleeper.h"
#include "zrdmx/zrdmxadvancedmodeentry.h"
#include "zrdmx/zrdmxadvancedmodereset.h"
#include "zrdmx/zrdmxadvancedmodesavesector.h"
#include "zrdmx/zrdmxadvancedmodewrite.h"
#include "zrdmx/zrdmxbootloaddone.h"
#include "zrdmx/zrdmxbootloadstart.h"
#include "zrdmx/zrdmxbootloadwritecypresspsoc.h"
#include "zrdmx/zrdmxbootloadwriteintelhex.h"

namespace ZRRigcore {

namespace {

// The entry frame is repeated, spaced out, so that every fixture on the line
// catches one.
const int EntryRepeats = 5;
const int EntryWaitMs = 50;
// Time the fixture needs after each frame before it reads the next one.
const int WriteWaitMs = 100;
const int SaveSectorWaitMs = 200;
const int ResetWaitMs = 2000;
const int BootloadStartWaitMs = 2500;
const int BootloadWriteWaitMs = 250;

// The two bytes of the boot-load request marker go to this EEPROM address and
// the next; the fixture looks for them when it starts after the reset.
const ushort BootloadMarkerAddress = 0x30;

// The wait follows the send whatever its result: a fixture that did get the
// frame must not be handed the next one too early.
bool sendAndWait(Rigcore& facade, int uid, int portIndex, const ZRDMX& packet, int waitMs)
{
    const bool sent = facade.sendBuffer(uid, portIndex, packet.startCode(), packet.data(), packet.size());
    Verdalo::Sleeper::wait(waitMs);
    return sent;
}

// The boot-loader frames that carry nothing but the fixture's serial.
template <typename Packet>
bool sendBootLoadCommand(Rigcore& facade, int uid, int portIndex, uint sn, bool shortPacket, int waitMs)
{
    Packet packet(nullptr, shortPacket);
    packet.setSerialNumber(sn);
    packet.updateChecksum();
    return sendAndWait(facade, uid, portIndex, packet, waitMs);
}

} // namespace

bool Rigcore::zrdmxAdvancedModeEntry(int uid, int portIndex)
{
    if (!getDevice(uid))
        return false;
    const ZRDMX_AdvancedModeEntry entry;
    bool sent = false;
    for (int i = 0; i < EntryRepeats; ++i) {
        sent = sendAndWait(*this, uid, portIndex, entry, EntryWaitMs);
        if (!sent)
            break;
    }
    return sent;
}

bool Rigcore::zrdmxAdvancedModeReset(int uid, int portIndex)
{
    if (!getDevice(uid))
        return false;
    const ZRDMX_AdvancedModeReset reset;
    return sendAndWait(*this, uid, portIndex, reset, ResetWaitMs);
}

bool Rigcore::zrdmxAdvancedModeSaveSector(int uid, int portIndex, uchar sector)
{
    if (!getDevice(uid))
        return false;
    ZRDMX_AdvancedModeSaveSector save;
    save.setSector(sector);
    return sendAndWait(*this, uid, portIndex, save, SaveSectorWaitMs);
}

bool Rigcore::zrdmxAdvancedModeWrite(int uid, int portIndex, uint sn, ushort address, uchar* data, ushort length)
{
    if (!getDevice(uid))
        return false;
    ZRDMX_AdvancedModeWrite write;
    write.setAddress(address);
    write.setSerialNumber(sn);
    if (!write.setData(data, length))
        return false;
    return sendAndWait(*this, uid, portIndex, write, WriteWaitMs);
}

bool Rigcore::zrdmxEnterBootloadMode(int uid, int portIndex, uint sn)
{
    if (!getDevice(uid))
        return false;
    QByteArray marker = ProtocolSettings::bootloadRequestMarker();
    uchar* markerBytes = reinterpret_cast<uchar*>(marker.data());
    zrdmxAdvancedModeWrite(uid, portIndex, sn, BootloadMarkerAddress, markerBytes, 1);
    zrdmxAdvancedModeWrite(uid, portIndex, sn, BootloadMarkerAddress + 1, markerBytes + 1, 1);
    zrdmxAdvancedModeSaveSector(uid, portIndex, 0);
    zrdmxAdvancedModeReset(uid, portIndex);
    // Nothing comes back from the fixture, so whether it entered its boot
    // loader cannot be known here.
    return false;
}

bool Rigcore::zrdmxBootloadStart(int uid, int portIndex, uint sn, bool shortPacket)
{
    if (!getDevice(uid))
        return false;
    return sendBootLoadCommand<ZRDMX_BootloadStart>(*this, uid, portIndex, sn, shortPacket, BootloadStartWaitMs);
}

bool Rigcore::zrdmxBootloadWriteIntelHex(int uid, int portIndex, uint sn, ushort address, uchar* data, ushort length,
                                         bool shortPacket)
{
    if (!getDevice(uid))
        return false;
    ZRDMX_BootLoadWriteIntelHex write(nullptr, shortPacket);
    write.setAddress(address);
    if (!write.setData(reinterpret_cast<const char*>(data), length))
        return false;
    write.setSerialNumber(sn);
    write.updateChecksum();
    return sendAndWait(*this, uid, portIndex, write, BootloadWriteWaitMs);
}

bool Rigcore::zrdmxBootloadDone(int uid, int portIndex, uint sn, bool shortPacket)
{
    if (!getDevice(uid))
        return false;
    return sendBootLoadCommand<ZRDMX_BootloadDone>(*this, uid, portIndex, sn, shortPacket, 0);
}

bool Rigcore::zrdmxBootloadWriteCypressPSoC(int uid, int portIndex, uint sn, ushort block, QVector<uchar>& data,
                                            uchar blockPart)
{
    if (!getDevice(uid))
        return false;
    ZRDMX_BootLoadWriteCypressPSoC write;
    write.setAddress(block);
    if (!write.setData(reinterpret_cast<const char*>(data.constData()), data.size()))
        return false;
    write.setDataLength(static_cast<uchar>(data.size()));
    write.setBlockPart(blockPart);
    write.setSerialNumber(sn);
    write.updateChecksum();
    return sendAndWait(*this, uid, portIndex, write, BootloadWriteWaitMs);
}

} // namespace ZRRigcore
