/*
 * Converts between FT_PROGRAM_DATA, whose texts are pointers to caller buffers, and FtdiEeprom,
 * which holds them by value. Incoming texts are scanned no further than their fixed capacities,
 * and outgoing ones are cut to fit and terminated. Signature1, Signature2 and Version are carried
 * in neither direction, so toProgramData leaves them as the caller set them.
 */
#include "ftdieeprom.h"

#include <cstring>

namespace Verdalo {
namespace Ftdi {

namespace {

// Stops at the terminator or at capacity, whichever comes first, so a caller's buffer filled to
// the last byte without a terminator is not read past its end.
QByteArray boundedText(const char* text, DWORD capacity)
{
    if (!text)
        return QByteArray();
    return QByteArray(text, int(strnlen(text, capacity)));
}

} // namespace

void copyBoundedText(const QByteArray& text, char* buffer, DWORD capacity)
{
    if (!buffer || capacity == 0)
        return;
    // The guard above keeps capacity - 1 from wrapping round at 0. With capacity 16 and a text of
    // 20 characters, 15 are copied and the terminator lands at index 15.
    const DWORD length = qMin<DWORD>(DWORD(text.size()), capacity - 1);
    memcpy(buffer, text.constData(), length);
    buffer[length] = '\0';
}

FtdiEeprom FtdiEeprom::fromProgramData(const FT_PROGRAM_DATA& data)
{
    FtdiEeprom eeprom;
    eeprom.vendorId = data.VendorId;
    eeprom.productId = data.ProductId;
    eeprom.manufacturer = boundedText(data.Manufacturer, FT_MANUFACTURER_SIZE);
    eeprom.manufacturerId = boundedText(data.ManufacturerId, FT_MANUFACTURER_ID_SIZE);
    eeprom.description = boundedText(data.Description, FT_DESCRIPTION_SIZE);
    eeprom.serialNumber = boundedText(data.SerialNumber, FT_SERIAL_NUMBER_SIZE);
    // The text alone cannot tell the two cases apart, since a null pointer and an empty string
    // both give an empty array. Null means the chip keeps its serial number; an empty string
    // counts as a given one.
    eeprom.hasSerialNumber = data.SerialNumber != nullptr;
    eeprom.maxPower = data.MaxPower;
    eeprom.pnp = data.PnP;
    eeprom.selfPowered = data.SelfPowered;
    eeprom.remoteWakeup = data.RemoteWakeup;
    eeprom.usbVersion = data.USBVersion;
    eeprom.endpointSize = data.EndpointSize;
    eeprom.serNumEnableR = data.SerNumEnableR;
    eeprom.cbus[0] = data.Cbus0;
    eeprom.cbus[1] = data.Cbus1;
    eeprom.cbus[2] = data.Cbus2;
    eeprom.cbus[3] = data.Cbus3;
    eeprom.cbus[4] = data.Cbus4;
    return eeprom;
}

void FtdiEeprom::toProgramData(FT_PROGRAM_DATA* data) const
{
    data->VendorId = vendorId;
    data->ProductId = productId;
    copyBoundedText(manufacturer, data->Manufacturer, FT_MANUFACTURER_SIZE);
    copyBoundedText(manufacturerId, data->ManufacturerId, FT_MANUFACTURER_ID_SIZE);
    copyBoundedText(description, data->Description, FT_DESCRIPTION_SIZE);
    copyBoundedText(serialNumber, data->SerialNumber, FT_SERIAL_NUMBER_SIZE);
    data->MaxPower = maxPower;
    data->PnP = pnp;
    data->SelfPowered = selfPowered;
    data->RemoteWakeup = remoteWakeup;
    data->USBVersion = usbVersion;
    data->EndpointSize = endpointSize;
    data->SerNumEnableR = serNumEnableR;
    data->Cbus0 = cbus[0];
    data->Cbus1 = cbus[1];
    data->Cbus2 = cbus[2];
    data->Cbus3 = cbus[3];
    data->Cbus4 = cbus[4];
}

} // namespace Ftdi
} // namespace Verdalo
