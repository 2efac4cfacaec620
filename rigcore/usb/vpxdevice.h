#ifndef ZRRIGCORE_VPXDEVICE_H
#define ZRRIGCORE_VPXDEVICE_H

#include "rigcoreexport.h"

#include "usb/awakerequirement.h"
#include "usb/usbdevice.h"
#include "usb/vpxpropertycache.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QElapsedTimer;

namespace Verdalo {
class SerialPort;
}

namespace ZRRigcore {

// The compact controller, a player reached as a serial port over USB. It
// speaks HTTP/1.1 requests carried in small checksummed packets: each
// request is acknowledged by a packet with a fixed body and answered by one
// or more response packets. Every wait polls the port without running the
// event loop, so an exchange blocks its caller; the computer is kept awake
// while the player is connected.
//
// The player's settings are named properties backed by its HTTP resources:
// a read asks the player once and keeps the answer until the property is
// written or the answers are dropped; a write posts the list as JSON.
class RIGCORE_EXPORT VpxDevice : public USBDevice
{
    Q_OBJECT
    Q_PROPERTY(QString library_version READ libraryVersion)
    Q_PROPERTY(QString driver_version READ driverVersion)
    Q_PROPERTY(QVariant vpx_playback READ playback WRITE setPlayback)
    Q_PROPERTY(QVariant vpx_status READ status)
    Q_PROPERTY(QVariant vpx_fixed_color_properties READ fixedColor WRITE setFixedColor)
    Q_PROPERTY(QVariant vpx_fixed_white_properties READ fixedWhite WRITE setFixedWhite)
    Q_PROPERTY(QVariant vpx_random_color_properties READ randomColor WRITE setRandomColor)
    Q_PROPERTY(QVariant vpx_color_wash_properties READ colorWash WRITE setColorWash)
    Q_PROPERTY(QVariant vpx_chasing_rainbow_properties READ chasingRainbow WRITE setChasingRainbow)
    Q_PROPERTY(QVariant vpx_custom_rainbow_properties READ customRainbow WRITE setCustomRainbow)

public:
    static const quint32 DeviceType = 6;
    // Raised by a port that cannot be opened and by a lost link.
    static const quint32 CommunicationFault = 51;
    // The longest a single wait for the player's bytes lasts.
    static const int WaitMs = 600;
    static const int Attempts = 3;
    static const int MaxPassthroughChannels = 512;
    // A response stops gathering here, whatever the player keeps sending.
    static const int MaxResponseSize = 64 * 1024;
    // The longest one exchange lasts, its repeats and the settling of the
    // line before it included: a player that keeps sending packets that
    // never end the answer cannot hold the caller longer.
    static const int ExchangeDeadlineMs = 5000;
    // After a wait ran out the player may still answer that request, and a
    // frame may have read an earlier request's answer for its own. Before
    // the next exchange the line is read and dropped until it has been quiet
    // this long (and for no longer than SettleLimitMs), so that an answer
    // still owed is not taken for the next request's.
    static const int LateAnswerQuietMs = 1000;
    static const int SettleLimitMs = 2000;
    static const int NodesPerOutput = 170;

    explicit VpxDevice(QObject* parent = nullptr);
    ~VpxDevice() override;

    // Creates the port object for the name; nothing is opened yet. True.
    bool setSerialPort(const QString& portName);
    // 1 when the port is open (or already was), 0 on failure or without a
    // port object.
    int USBConnect();
    // 1 when the port was closed, 0 without a port object.
    int USBDisconnect();

    // One request and its answer: the joined bodies of the response
    // packets, empty on failure. An answer that names another request's
    // path is not taken; one that names this request's comes without its
    // naming line.
    QByteArray exchange(const QString& request);
    // One DMX frame as a pass-through request; no repeat and no fault here.
    bool sendPassthrough(uchar startCode, const uchar* data, int size);
    bool waitForBytes(int n);
    void emitCommFault();

    static quint16 packetChecksum(const QByteArray& packet);
    static QString scanJsonValue(const QString& key, const QByteArray& response);

    VpxPropertyCache& propertyCache() { return cache; }
    // Whether DMX frames are refused (the player plays its own effect).
    bool isOutputBlocked() const { return outputBlocked; }
    // The name of the port this device opens; empty before setSerialPort.
    QString portName() const;

    // One descriptor request; each text is empty when the answer lacks it.
    void readDescriptor(QString& serialOut, QString& productOut, QString& productionDateOut, QString& firmwareOut);
    void setSerialText(const QString& text);
    QString serialText() const { return serial; }
    // The firmware number of a descriptor's firmware text: a letter, the
    // major number, "P", the minor number; 0 for another form.
    static quint64 firmwareNumber(const QString& text);

    QString libraryVersion() const { return library; }
    QString driverVersion() const { return driver; }

    QVariant playback();
    void setPlayback(const QVariant& value);
    QVariant status();
    QVariant fixedColor();
    void setFixedColor(const QVariant& value);
    QVariant fixedWhite();
    void setFixedWhite(const QVariant& value);
    QVariant randomColor();
    void setRandomColor(const QVariant& value);
    QVariant colorWash();
    void setColorWash(const QVariant& value);
    QVariant chasingRainbow();
    void setChasingRainbow(const QVariant& value);
    QVariant customRainbow();
    void setCustomRainbow(const QVariant& value);

    QString serialNumberString() const override;
    void discoverPorts() override;
    // The six effects back to the player's defaults and its colour wash
    // playing, frames refused. True.
    bool resetDeviceToFactorySettings() override;

    void setFirmwareVersion(quint64 version, bool emitUpdated) override;
    quint64 firmwareVersion() const override;
    QString firmwareVersionString() const override;

public Q_SLOTS:
    bool sendBufferByPortIndex(int portIndex, const unsigned char* buffer, int bufferSize) override;
    bool sendBufferByPortIndex(int portIndex, uint startCode, const unsigned char* buffer, int bufferSize) override;
    void clearReadDeviceProperty();
    QString getDeviceName() const override;
    // The player, its serial and the port it is reached on.
    QString toString() override;

private:
    // The read and write of a named property (status and playback have
    // steps of their own around these).
    QVariant readProperty(const char* name);
    void writeProperty(const char* name, const QVariant& value);
    // Exchanges the request and writes the answer as a diagnostic line.
    QByteArray exchangeLogged(const QString& request);

    // Up to n bytes: those already received, then what arrives within one
    // wait, so a packet split by the USB transfers is still read whole.
    QByteArray readBytes(int n);
    // The attempts of one exchange, within its deadline.
    QByteArray exchangeAttempts(const QByteArray& request);
    // Reads one acknowledgement and, when it is accepted, the answer packets
    // behind it; false when no acknowledgement was accepted.
    bool readAcknowledgedAnswer(QByteArray& answer, bool& ended);
    // Reads the answer packets after an accepted acknowledgement; ended
    // tells whether the last packet of the answer was read whole.
    QByteArray readResponse(bool& ended);
    // How long a wait begun at the stopwatch's start may still last: one
    // wait of the link, cut short by the end of the exchange under way.
    qint64 waitLeft(const QElapsedTimer& stopwatch) const;
    // Drops what the player sends while answers are owed, until the line
    // is quiet; nothing when no answer can still be coming.
    void settleLine();
    // Writes the line of a wait that ran out, or, when the end of the
    // exchange cut the wait short, that the exchange was given up.
    void noteTimeout(const QString& line);
    // Ends the link after a failed write: the answers cached may be stale.
    void dropLink();

    std::unique_ptr<Verdalo::SerialPort> serialPort;
    // The name the port was made for, as the port list gives it.
    QString serialPortName;
    const QByteArray okPacketBody;
    // The Host line's value for pass-through frames, read from the settings
    // once per connection: a frame goes out many times a second.
    QByteArray passthroughHost;
    AwakeRequirement awake;
    VpxPropertyCache cache;
    // DMX frames are refused until the player is switched to pass-through.
    bool outputBlocked = true;
    // Requests written, frames included, whose whole answer has not been
    // read: the player may still send that many answers, and the first to
    // come would pass for the next request's. Settling the line clears it.
    int answersOwed = 0;
    // The end of the exchange under way; never outside one.
    QDeadlineTimer exchangeDeadline{QDeadlineTimer::Forever};
    quint64 firmware = 0;
    QString playerName;
    QString serial;
    // Never filled: the player has no library or driver of its own.
    QString library;
    QString driver;
};

} // namespace ZRRigcore

#endif
