#ifndef POCKETLINK_CX3USBTYPES_H
#define POCKETLINK_CX3USBTYPES_H

#include <QByteArray>
#include <QtGlobal>

enum Cx3USB_State {
    Cx3USB_Disconnected = 0,
    Cx3USB_Connected = 1,
};

// The result of every show-player request.
enum Cx3USB_Error {
    Cx3USB_Ok = 0,
    Cx3USB_NotConnected = 1,
    Cx3USB_BadFileName = 2,
    Cx3USB_NoAck = 3,
    Cx3USB_OpenFailed = 8,
    Cx3USB_ReadFailed = 10,
    Cx3USB_WriteTooLong = 11,
    Cx3USB_TriggerFileError = 14,
    Cx3USB_AlarmFileError = 15,
    Cx3USB_DateTimeFailed = 16,
    Cx3USB_FirmwareVersionFailed = 17,
    Cx3USB_ButtonDataFailed = 18,
    Cx3USB_ButtonCalFailed = 19,
    Cx3USB_ExpansionPortFailed = 20,
    Cx3USB_PrefFailed = 21,
    Cx3USB_MemoryInfoFailed = 22,
};

// The two values of the memory-information reply, in its order.
struct Cx3USB_MemoryInfo {
    quint32 first = 0;
    quint32 second = 0;
};

struct Cx3USB_FileInfo {
    QByteArray name;  // NAME.EXT
    quint32 size = 0;
};

// The schedule files' records, moved as opaque bytes.
struct engine_state {
    uchar bytes[64];
};
struct engine_alarm {
    uchar bytes[12];
};
struct engine_alarmEx {
    uchar bytes[18];
};
struct show_hdr {
    uchar bytes[64];
};

#endif
