#ifndef VERDALO_FTDIEEPROM_H
#define VERDALO_FTDIEEPROM_H

#include "ftdid2xx.h"

#include <QByteArray>

namespace Verdalo {
namespace Ftdi {

// A chip's EEPROM record as the buses exchange it: the texts held by value,
// so no bus ever writes into a caller's buffer.
struct FtdiEeprom {
    WORD vendorId = 0;
    WORD productId = 0;
    QByteArray manufacturer;
    QByteArray manufacturerId;
    QByteArray description;
    QByteArray serialNumber;
    // False when programming leaves the chip's own serial number in place.
    bool hasSerialNumber = true;
    WORD maxPower = 0;
    WORD pnp = 0;
    WORD selfPowered = 0;
    WORD remoteWakeup = 0;
    WORD usbVersion = 0;
    WORD endpointSize = 0;
    UCHAR serNumEnableR = 0;
    UCHAR cbus[5] = {0, 0, 0, 0, 0};

    static FtdiEeprom fromProgramData(const FT_PROGRAM_DATA& data);
    // Copies the texts into the record's buffers, bounded and terminated.
    void toProgramData(FT_PROGRAM_DATA* data) const;
};

// Copies text into a buffer of the given capacity: at most capacity - 1
// characters, always terminated; nothing when buffer is null or capacity 0.
void copyBoundedText(const QByteArray& text, char* buffer, DWORD capacity);

} // namespace Ftdi
} // namespace Verdalo

#endif
