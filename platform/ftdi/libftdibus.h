#ifndef VERDALO_LIBFTDIBUS_H
#define VERDALO_LIBFTDIBUS_H

#include "ftdibus.h"

namespace Verdalo {
namespace Ftdi {

// The FTDI chips on USB through libftdi1: every chip of vendor 0x0403, in bus
// order (bus number, then port path). While a chip is open the kernel's
// serial driver is detached from it; closing gives it back.
class LibFtdiBus : public FtdiBus
{
public:
    FT_STATUS count(DWORD* count) override;
    FT_STATUS identity(DWORD index, FtdiEeprom* eeprom) override;
    FT_STATUS open(DWORD index, std::unique_ptr<FtdiChannel>* channel) override;
    DWORD libraryVersion() const override;

    static const int VendorId = 0x0403;
};

} // namespace Ftdi
} // namespace Verdalo

#endif
