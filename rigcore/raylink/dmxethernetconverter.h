#ifndef ZRRIGCORE_DMXETHERNETCONVERTER_H
#define ZRRIGCORE_DMXETHERNETCONVERTER_H

#include "rigcoreexport.h"

#include "raylink/devicevariables.h"
#include "raylink/raylinkdevice.h"

namespace ZRRigcore {

// The protocol converter between Raylink and DMX. Its light count, output
// count, DMX offset and Raylink version are device variables; scripts reach
// each through a getter, a setter, the read flag's getter and an operation
// that clears the flag. The converter's Raylink version is only a setting
// of the converter: it does not change how this library talks to it.
class RIGCORE_EXPORT DMXEthernetConverter : public RaylinkDevice
{
    Q_OBJECT
    Q_PROPERTY(qreal numLights READ getNumlights WRITE setNumlights)
    Q_PROPERTY(bool numLightsQueried READ getNumlightsQueried)
    Q_PROPERTY(qreal num_ports READ getNumPorts WRITE setNumPorts)
    Q_PROPERTY(bool num_portsQueried READ getNumPortsQueried)
    Q_PROPERTY(qreal dmx_offset READ getDMXOffset WRITE setDMXOffset)
    Q_PROPERTY(bool dmxOffsetQueried READ getDMXOffsetQueried)
    Q_PROPERTY(qreal raylink_version READ getRaylinkVersion WRITE setRaylinkVersion)
    Q_PROPERTY(bool raylink_version_Queried READ getRaylinkVersionQueried)

public:
    static const quint32 DeviceType = 11;

    explicit DMXEthernetConverter(QObject* parent = nullptr);

public Q_SLOTS:
    qreal getNumlights() const;
    bool setNumlights(qreal value);
    bool getNumlightsQueried() const;
    void clearNumlightsQueried();
    qreal getNumPorts() const;
    bool setNumPorts(qreal value);
    bool getNumPortsQueried() const;
    void clearNumPortsQueried();
    qreal getDMXOffset() const;
    bool setDMXOffset(qreal value);
    bool getDMXOffsetQueried() const;
    void clearDMXOffsetQueried();
    qreal getRaylinkVersion() const;
    bool setRaylinkVersion(qreal value);
    bool getRaylinkVersionQueried() const;
    void clearRaylinkVersionQueried();

    void handleGetValueReply(quint16 valueID, quint32 value) override;
    QString toString() override;

private:
    DeviceVariables variables;
};

} // namespace ZRRigcore

#endif
