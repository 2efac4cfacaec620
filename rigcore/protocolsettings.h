#ifndef ZRRIGCORE_PROTOCOLSETTINGS_H
#define ZRRIGCORE_PROTOCOLSETTINGS_H

#include "rigcoreexport.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace ZRRigcore {

// Values by which the maker's devices and fixtures accept a command. They are
// fixed by the devices' firmware and must be obtained for the real hardware,
// so each is a setting with a placeholder default, read at each use, and
// defined here once for every packet builder that needs it.
//
// Keys (group "rigcore" of the program's settings, hexadecimal text):
//   raylink_guard_word            8 digits, default DEADBEEF (sent little-endian)
//   fixture_unlock_payload        6 bytes,  default 55 AA 5A A5 C3 3C
//   bootload_request_marker       2 bytes,  default 42 4C
//   bootloader_erase_argument     8 digits, default 0000FFFF
//   maker_usb_vendor_id           4 digits, default FFFF (the maker's USB devices)
//   showplayer_identity_prefix    2 characters as text, default QL
//   vpx_host                      the compact controller's Host line value as
//                                 text (visible ASCII, no blanks), default
//                                 vivraplayer.local
// and a bound of the library's own (decimal text):
//   rdm_discovery_max_requests    requests one RDM discovery may send,
//                                 default 8192
//   rdm_discovery_max_milliseconds
//                                 time one RDM discovery may take, default
//                                 20000
//   raylink_max_devices           Raylink devices the library keeps (replies
//                                 from further MAC addresses are dropped),
//                                 default 20000, well above the largest rig
//   raylink_move_check_asks_per_second
//                                 Discovers the checks of moved supplies may
//                                 send a second, all together (two seconds'
//                                 worth may go at once; claims beyond it are
//                                 dropped), default 20000: a
//                                 rig of 5,200 supplies that all moved needs
//                                 about 15,600
// A value that is missing or malformed falls back to the default.
class RIGCORE_EXPORT ProtocolSettings
{
public:
    static quint32 raylinkGuardWord();
    static QByteArray fixtureUnlockPayload();
    static QByteArray bootloadRequestMarker();
    static QString bootloaderEraseArgument();
    static quint16 makerUsbVendorId();
    static QByteArray showplayerIdentityPrefix();
    static QByteArray vpxHost();
    static int rdmDiscoveryMaxRequests();
    static int rdmDiscoveryMaxMilliseconds();
    static int raylinkMaxDevices();
    static int raylinkMoveCheckAsksPerSecond();

    static const char* const OrganizationName;
    static const char* const ApplicationName;
};

} // namespace ZRRigcore

#endif
