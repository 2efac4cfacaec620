#ifndef ZRRIGCORE_LINKWELLG2DEVICE_H
#define ZRRIGCORE_LINKWELLG2DEVICE_H

#include "rigcoreexport.h"

#include "raylink/devicevariables.h"
#include "raylink/raylinkdevice.h"

namespace ZRRigcore {

// The second-generation Linkwell controller. Its power mode, DMX mode, power
// time and Raylink version are device variables; the Raylink version also
// decides which protocol the controller's DMX output speaks. The flags that
// tell whether a value has been read are numbers (1.0 or 0.0), as the
// configuration frame reads them.
class RIGCORE_EXPORT LinkwellG2Device : public RaylinkDevice
{
    Q_OBJECT
    Q_PROPERTY(qreal powerMode READ powerMode WRITE setPowerMode)
    Q_PROPERTY(qreal powerModeQueried READ powerModeQueried)
    Q_PROPERTY(qreal dmxMode READ dmxMode WRITE setDmxMode)
    Q_PROPERTY(qreal dmxModeQueried READ dmxModeQueried)
    Q_PROPERTY(qlonglong powerTime READ powerTime WRITE setPowerTime)
    Q_PROPERTY(qreal powerTimeQueried READ powerTimeQueried)
    Q_PROPERTY(qreal raylinkVersion READ raylinkVersion WRITE setRaylinkVersion)
    Q_PROPERTY(qreal raylinkVersionQueried READ raylinkVersionQueried)

public:
    static const quint32 DeviceType = 9;

    explicit LinkwellG2Device(QObject* parent = nullptr);

    qreal powerMode() const;
    qreal powerModeQueried() const;
    bool setPowerMode(qreal value);
    qreal dmxMode() const;
    qreal dmxModeQueried() const;
    bool setDmxMode(qreal value);
    qlonglong powerTime() const;
    qreal powerTimeQueried() const;
    bool setPowerTime(qlonglong value);
    qreal raylinkVersion() const;
    qreal raylinkVersionQueried() const;
    // Also switches the DMX output to the protocol of the new version at
    // once, without waiting for the controller to confirm it.
    bool setRaylinkVersion(qreal value);

public Q_SLOTS:
    void handleGetValueReply(quint16 valueID, quint32 value) override;
    QString toString() override;

private:
    qreal queriedFlag(int index) const;
    void followRaylinkVersion(qint64 version);

    DeviceVariables variables;
};

} // namespace ZRRigcore

#endif
