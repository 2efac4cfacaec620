#ifndef VERDALO_FTDIBUS_H
#define VERDALO_FTDIBUS_H

#include "ftdichannel.h"
#include "ftdid2xx.h"
#include "ftdieeprom.h"

#include <memory>

namespace Verdalo {
namespace Ftdi {

// The chips the layer can see, by index. The bus in place is, in order: one a
// test installed; the simulated chips on the Unix sockets of the folder named
// by VERDALO_FTDI_BUS (USB is then never touched); the chips on USB.
class VERDALO_FTDI_EXPORT FtdiBus
{
public:
    virtual ~FtdiBus();

    virtual FT_STATUS count(DWORD* count) = 0;
    // The EEPROM texts of a chip that need not be opened by the caller.
    virtual FT_STATUS identity(DWORD index, FtdiEeprom* eeprom) = 0;
    virtual FT_STATUS open(DWORD index, std::unique_ptr<FtdiChannel>* channel) = 0;
    virtual DWORD libraryVersion() const = 0;

    // A search for devices begins. Within one search a bus may stop asking a
    // chip that left a request of the bus unanswered; the next search asks
    // it again.
    virtual void startDiscovery();

    // Puts a bus in place for the whole process and returns the one it
    // replaces; null goes back to the environment's choice. The caller keeps
    // ownership; channels it handed out must stay usable after it goes.
    static FtdiBus* install(FtdiBus* bus);
    static FtdiBus& active();
};

} // namespace Ftdi
} // namespace Verdalo

#endif
