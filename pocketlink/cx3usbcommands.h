/*
 * Numbers the requests that the host puts in a packet's code field. Read, 4, is thus answered
 * under 0x104. The values are part of the protocol and must not be renumbered.
 */
#ifndef POCKETLINK_CX3USBCOMMANDS_H
#define POCKETLINK_CX3USBCOMMANDS_H

#include <QtGlobal>

// The show player's request commands; a reply carries the command + 0x100.
namespace Cx3USBCommand {
enum : quint16 {
    // Its reply code would be 0x101, the same as Cx3USBPacket::AckCode.
    Connect = 1,
    Open = 2,
    Seek = 3,
    Read = 4,
    Write = 5,
    Close = 6,
    LivePlay = 7,
    Disconnect = 9,
    Rm = 10,
    ButtonAutoCal = 11,
    SetDateTime = 12,
    GetDateTime = 13,
    GetFirmwareVersion = 14,
    GetButtonData = 15,
    GetButtonCal = 16,
    SetButtonCal = 17,
    SetPref = 18,
    GetPref = 19,
    GetExpansionPort = 20,
    TestSpeaker = 21,
    TestLcd = 22,
    TestLeds = 23,
    GetMemoryInfo = 24,
    SetButtonThresh = 25,
    DmxFrame = 26,
    EnterBootLoader = 0xDEAD,
};
} // namespace Cx3USBCommand

#endif
