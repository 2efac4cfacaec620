#ifndef POCKETLINK_CCX3USBINTERFACE_H
#define POCKETLINK_CCX3USBINTERFACE_H

#include "cx3usbtypes.h"
#include "pocketlinkexport.h"

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

class Cx3USBRaw;

// The host side of one show player's packet protocol: every request is one
// packet, optionally followed by reply packets, and then the show player's
// acknowledgement. Copies share the transport; the last one to go deletes it.
class POCKETLINK_EXPORT CCx3USBInterface
{
public:
    CCx3USBInterface(int deviceIndex, quint32 serial);
    ~CCx3USBInterface();
    CCx3USBInterface(const CCx3USBInterface& other);
    CCx3USBInterface& operator=(const CCx3USBInterface& other);

    Cx3USB_State getState() const { return state; }
    Cx3USBRaw* getRawDevice() const;
    quint32 getSerialNumber();
    const char* getDriverVersion();
    static const char* getLibraryVersion();
    // Every show player on the FTDI chips, not connected; the caller owns them.
    static void getControllerList(std::vector<CCx3USBInterface*>& list);

    Cx3USB_Error connect();
    Cx3USB_Error disconnect();

    Cx3USB_Error livePlay(uchar port, const uchar* data, int length);
    Cx3USB_Error buttonAutoCal(uchar value);
    Cx3USB_Error setDateTime(const tm* time);
    Cx3USB_Error getDateTime(tm* time);
    Cx3USB_Error getFirmwareVersion(quint32* version);
    Cx3USB_Error getButtonData(uchar data[10]);
    Cx3USB_Error getButtonCal(uchar data[21]);
    Cx3USB_Error setButtonCal(uchar a, uchar b, uchar c);
    Cx3USB_Error setPref(uchar id, short value);
    Cx3USB_Error getPref(uchar id, short* value);
    // On entry *length is data's capacity; on success the number of bytes.
    Cx3USB_Error getExpansionPortData(uchar port, uchar* data, int* length);
    Cx3USB_Error testSpeaker();
    Cx3USB_Error testLCD(uchar value);
    Cx3USB_Error testLEDs(uchar value);
    Cx3USB_Error getMemoryInfo(Cx3USB_MemoryInfo* info);
    Cx3USB_Error setButtonThresh(uchar a, uchar b);
    Cx3USB_Error dmxFrame(uchar port, uchar startCode, const uchar* data, int length);
    Cx3USB_Error enterBootLoader();

    // The remote file system. Names are 8.3 names; dir -1 is the root.
    static bool isValidFilenameChar(char c);
    static bool verifyFileName(const uchar* name);
    Cx3USB_Error open(uchar mode, int dir, const uchar* name, int* handle);
    Cx3USB_Error seek(int handle, quint32 offset);
    // Reads up to count bytes into data, which must hold count bytes.
    Cx3USB_Error read(int handle, uint count, uchar* data, uint* got);
    Cx3USB_Error write(int handle, uint length, const uchar* data);
    Cx3USB_Error close(int handle);
    Cx3USB_Error rm(int dir, const uchar* name);
    Cx3USB_Error ls(int dir, std::vector<Cx3USB_FileInfo>& list);

    // The schedule files of fixed-size records.
    Cx3USB_Error getTrigger(uint index, engine_state* record);
    Cx3USB_Error setTrigger(uint index, const engine_state* record);
    Cx3USB_Error getAllTriggers(engine_state records[256]);
    Cx3USB_Error getAlarm(uint index, engine_alarm* record);
    Cx3USB_Error setAlarm(uint index, const engine_alarm* record);
    Cx3USB_Error getAllAlarms(engine_alarm records[16]);
    Cx3USB_Error setAlarmExtended(uint index, const engine_alarm* record);
    Cx3USB_Error getAllAlarmsExtended(engine_alarm* records, int& count);
    Cx3USB_Error getAlarm(uint index, engine_alarmEx* record);
    Cx3USB_Error setAlarm(uint index, const engine_alarmEx* record);
    Cx3USB_Error setAlarmExtended(uint index, const engine_alarmEx* record);
    Cx3USB_Error getAllAlarms(engine_alarmEx records[16]);
    Cx3USB_Error getAllAlarmsExtended(engine_alarmEx* records, int& count);
    Cx3USB_Error setDSTInfo(const engine_alarmEx* records, int count);

    Cx3USB_Error fastOpen() { return Cx3USB_Ok; }
    Cx3USB_Error fastRead() { return Cx3USB_Ok; }
    Cx3USB_Error fastWrite() { return Cx3USB_Ok; }
    Cx3USB_Error fastClose() { return Cx3USB_Ok; }
    void fixupShowHeader(show_hdr*) {}

    // The largest DMX data a frame carries.
    static const int MaxDmxData = 512;
    // The largest write: the data and 20 bytes of packet fit 8192.
    static const uint MaxWriteData = 8192 - 20;
    // Extended alarm records from this index on are refused.
    static const uint MaxExtendedAlarmIndex = 4096;
    // A listing reads no more entries than this.
    static const int MaxDirectoryEntries = 65536;

private:
    // Sends the request under the next sequence number and returns that number.
    quint32 sendRequest(quint16 command, const uchar* payload, int length);
    // Receives one packet into buffer; false when a read brings no byte or
    // the packet does not fit.
    bool getPacket(uchar* buffer, int capacity, int* received, int timeoutMs);
    Cx3USB_Error getAck(quint32 sequence, int timeoutMs);
    // A request answered by the acknowledgement alone.
    Cx3USB_Error request(quint16 command, const uchar* payload, int length, int ackTimeoutMs = DefaultTimeoutMs);
    // A request answered by one data reply of at least minimum payload bytes
    // (its first byte equal to echo when that is not negative), copied into
    // reply, then the acknowledgement.
    Cx3USB_Error dataRequest(quint16 command, const uchar* payload, int length, uchar* reply, int minimum,
                             Cx3USB_Error failure, int replyTimeoutMs = DefaultTimeoutMs, int echo = -1);
    Cx3USB_Error sendFrame(quint16 command, const uchar header[4], const uchar* data, int length);
    void fixup_engine_state() {}

    enum class FileStep { Done, Failed, FailedLeftOpen };
    // Opens a root file, runs the steps on its handle and closes it; every
    // failure gives failure.
    Cx3USB_Error withFile(const char* name, uchar mode, Cx3USB_Error failure,
                          const std::function<FileStep(int handle)>& steps);
    bool readRecord(int handle, void* record, uint size);
    bool writeRecord(int handle, const void* record, uint size);
    // The size of a root file as listed; false when the listing fails.
    bool rootFileSize(const char* name, bool* found, quint32* size);
    Cx3USB_Error expandAlarmFileFrom16To64Entries();
    Cx3USB_Error ensureSpaceForAlarmEntry(uint index);
    static bool pingCX3(Cx3USBRaw& transport);

    static const int DefaultTimeoutMs = 1000;

    int deviceIndex;
    std::shared_ptr<Cx3USBRaw> transport;
    Cx3USB_State state = Cx3USB_Disconnected;
    quint32 sequence = 0;
    quint32 serial;
};

#endif
