#ifndef VERDALO_FTDICHANNEL_H
#define VERDALO_FTDICHANNEL_H

#include "ftdid2xx.h"
#include "ftdieeprom.h"

namespace Verdalo {
namespace Ftdi {

// One open chip of a bus. Destroying it closes the chip and frees it for the
// next open. Reads and writes honour the time-outs last set and return FT_OK
// with a short count when they pass.
class VERDALO_FTDI_EXPORT FtdiChannel
{
public:
    virtual ~FtdiChannel();

    virtual FT_STATUS setTimeouts(DWORD readMs, DWORD writeMs) = 0;
    virtual FT_STATUS setLatencyTimer(UCHAR ms) = 0;
    virtual FT_STATUS purge(DWORD mask) = 0;
    virtual FT_STATUS write(const UCHAR* data, DWORD length, DWORD* written) = 0;
    virtual FT_STATUS read(UCHAR* data, DWORD length, DWORD* got) = 0;
    // The number of received bytes a read would return at once.
    virtual FT_STATUS queueStatus(DWORD* rxBytes) = 0;
    virtual FT_STATUS readEeprom(FtdiEeprom* eeprom) = 0;
    virtual FT_STATUS programEeprom(const FtdiEeprom& eeprom) = 0;
    virtual FT_STATUS userAreaSize(DWORD* size) = 0;
    virtual FT_STATUS readUserArea(UCHAR* data, DWORD length, DWORD* got) = 0;
    virtual FT_STATUS writeUserArea(const UCHAR* data, DWORD length) = 0;
    virtual FT_STATUS driverVersion(DWORD* version) = 0;
};

} // namespace Ftdi
} // namespace Verdalo

#endif
