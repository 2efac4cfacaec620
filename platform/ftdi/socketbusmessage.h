#ifndef VERDALO_SOCKETBUSMESSAGE_H
#define VERDALO_SOCKETBUSMESSAGE_H

#include "ftdieeprom.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// The messages between the layer and a simulated chip served on a Unix stream
// socket of the VERDALO_FTDI_BUS folder, defined once for both ends. Every
// message is a type byte, a 16-bit little-endian payload length and the
// payload. Simulators written in other languages speak the same form.
namespace Verdalo {
namespace Ftdi {
namespace SocketBusMessage {

// Host to chip.
constexpr char Identity = 'I';       // answered IdentityReply + JSON (identity keys below)
constexpr char Open = 'O';           // answered OpenReply + 0 ok or 1 busy
constexpr char Close = 'C';
constexpr char Write = 'W';          // the bytes written
constexpr char Purge = 'P';          // 1 byte: bit 0 receive, bit 1 transmit
constexpr char Latency = 'T';        // 1 byte, milliseconds
constexpr char UserAreaWrite = 'U';  // the user area's new bytes from its start; answered UserAreaReply
constexpr char Program = 'E';        // JSON of the EEPROM fields (program keys below); answered ProgramReply
// Chip to host.
constexpr char IdentityReply = 'i';
constexpr char OpenReply = 'o';
constexpr char UserAreaReply = 'u';
constexpr char ProgramReply = 'e';
constexpr char Read = 'R';           // bytes for the host to read, at any time while open

constexpr char Ok = 0;
constexpr char Failed = 1;  // also "busy" in the open reply

constexpr int HeaderSize = 3;
constexpr int MaxPayload = 0xFFFF;

// Identity keys.
constexpr const char* DescriptionKey = "description";
constexpr const char* SerialKey = "serial";
constexpr const char* ManufacturerKey = "manufacturer";
constexpr const char* ManufacturerIdKey = "manufacturer_id";
constexpr const char* UserAreaSizeKey = "ua_size";
constexpr const char* UserAreaKey = "ua";  // hexadecimal

// Program keys besides the identity's texts; "serial" is null when the chip
// keeps its own.
constexpr const char* VendorIdKey = "vendor_id";
constexpr const char* ProductIdKey = "product_id";
constexpr const char* MaxPowerKey = "max_power";
constexpr const char* PnpKey = "pnp";
constexpr const char* SelfPoweredKey = "self_powered";
constexpr const char* RemoteWakeupKey = "remote_wakeup";
constexpr const char* UsbVersionKey = "usb_version";
constexpr const char* EndpointSizeKey = "endpoint_size";
constexpr const char* SerNumEnableKey = "ser_num_enable_r";
constexpr const char* CbusKey = "cbus";  // array of 5

inline QByteArray encode(char type, const QByteArray& payload)
{
    const int length = qMin(payload.size(), MaxPayload);
    QByteArray message;
    message.reserve(HeaderSize + length);
    message.append(type);
    message.append(char(length & 0xFF));
    message.append(char((length >> 8) & 0xFF));
    message.append(payload.constData(), length);
    return message;
}

// Takes bytes as they arrive and hands out whole messages.
class Reader
{
public:
    void append(const char* data, int length) { pending.append(data, length); }

    bool next(char* type, QByteArray* payload)
    {
        if (pending.size() < HeaderSize)
            return false;
        const int length = quint8(pending[1]) | (quint8(pending[2]) << 8);
        if (pending.size() < HeaderSize + length)
            return false;
        *type = pending[0];
        *payload = pending.mid(HeaderSize, length);
        pending.remove(0, HeaderSize + length);
        return true;
    }

private:
    QByteArray pending;
};

struct ChipIdentity {
    FtdiEeprom eeprom;
    int userAreaSize = 0;
    QByteArray userArea;
};

inline QByteArray encodeIdentity(const ChipIdentity& identity)
{
    QJsonObject object;
    object.insert(QLatin1String(DescriptionKey), QString::fromLatin1(identity.eeprom.description));
    object.insert(QLatin1String(SerialKey), QString::fromLatin1(identity.eeprom.serialNumber));
    object.insert(QLatin1String(ManufacturerKey), QString::fromLatin1(identity.eeprom.manufacturer));
    object.insert(QLatin1String(ManufacturerIdKey), QString::fromLatin1(identity.eeprom.manufacturerId));
    object.insert(QLatin1String(UserAreaSizeKey), identity.userAreaSize);
    object.insert(QLatin1String(UserAreaKey), QString::fromLatin1(identity.userArea.toHex()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline bool decodeIdentity(const QByteArray& json, ChipIdentity* identity)
{
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QJsonValue size = object.value(QLatin1String(UserAreaSizeKey));
    if (object.isEmpty() || !size.isDouble() || size.toInt(-1) < 0)
        return false;
    identity->eeprom.description = object.value(QLatin1String(DescriptionKey)).toString().toLatin1();
    identity->eeprom.serialNumber = object.value(QLatin1String(SerialKey)).toString().toLatin1();
    identity->eeprom.manufacturer = object.value(QLatin1String(ManufacturerKey)).toString().toLatin1();
    identity->eeprom.manufacturerId = object.value(QLatin1String(ManufacturerIdKey)).toString().toLatin1();
    identity->userAreaSize = size.toInt();
    identity->userArea = QByteArray::fromHex(object.value(QLatin1String(UserAreaKey)).toString().toLatin1());
    return true;
}

inline QByteArray encodeProgram(const FtdiEeprom& eeprom)
{
    QJsonObject object;
    object.insert(QLatin1String(VendorIdKey), eeprom.vendorId);
    object.insert(QLatin1String(ProductIdKey), eeprom.productId);
    object.insert(QLatin1String(ManufacturerKey), QString::fromLatin1(eeprom.manufacturer));
    object.insert(QLatin1String(ManufacturerIdKey), QString::fromLatin1(eeprom.manufacturerId));
    object.insert(QLatin1String(DescriptionKey), QString::fromLatin1(eeprom.description));
    object.insert(QLatin1String(SerialKey),
                  eeprom.hasSerialNumber ? QJsonValue(QString::fromLatin1(eeprom.serialNumber)) : QJsonValue());
    object.insert(QLatin1String(MaxPowerKey), eeprom.maxPower);
    object.insert(QLatin1String(PnpKey), eeprom.pnp);
    object.insert(QLatin1String(SelfPoweredKey), eeprom.selfPowered);
    object.insert(QLatin1String(RemoteWakeupKey), eeprom.remoteWakeup);
    object.insert(QLatin1String(UsbVersionKey), eeprom.usbVersion);
    object.insert(QLatin1String(EndpointSizeKey), eeprom.endpointSize);
    object.insert(QLatin1String(SerNumEnableKey), eeprom.serNumEnableR);
    QJsonArray cbus;
    for (UCHAR function : eeprom.cbus)
        cbus.append(function);
    object.insert(QLatin1String(CbusKey), cbus);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline bool decodeProgram(const QByteArray& json, FtdiEeprom* eeprom)
{
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QJsonArray cbus = object.value(QLatin1String(CbusKey)).toArray();
    if (object.isEmpty() || cbus.size() != 5)
        return false;
    const auto word = [&object](const char* key) { return WORD(object.value(QLatin1String(key)).toInt()); };
    eeprom->vendorId = word(VendorIdKey);
    eeprom->productId = word(ProductIdKey);
    eeprom->manufacturer = object.value(QLatin1String(ManufacturerKey)).toString().toLatin1();
    eeprom->manufacturerId = object.value(QLatin1String(ManufacturerIdKey)).toString().toLatin1();
    eeprom->description = object.value(QLatin1String(DescriptionKey)).toString().toLatin1();
    const QJsonValue serial = object.value(QLatin1String(SerialKey));
    eeprom->hasSerialNumber = serial.isString();
    eeprom->serialNumber = serial.toString().toLatin1();
    eeprom->maxPower = word(MaxPowerKey);
    eeprom->pnp = word(PnpKey);
    eeprom->selfPowered = word(SelfPoweredKey);
    eeprom->remoteWakeup = word(RemoteWakeupKey);
    eeprom->usbVersion = word(UsbVersionKey);
    eeprom->endpointSize = word(EndpointSizeKey);
    eeprom->serNumEnableR = UCHAR(word(SerNumEnableKey));
    for (int i = 0; i < 5; ++i)
        eeprom->cbus[i] = UCHAR(cbus.at(i).toInt());
    return true;
}

} // namespace SocketBusMessage
} // namespace Ftdi
} // namespace Verdalo

#endif
