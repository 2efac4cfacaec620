#ifndef ZRRIGCORE_KDPELLISDEVICE_H
#define ZRRIGCORE_KDPELLISDEVICE_H

#include "rigcoreexport.h"

#include "raylink/devicevariables.h"
#include "raylink/fixedanswersupply.h"

namespace ZRRigcore {

// The Pellis pixel supply. Its pixel size, base light number and the
// temperature limits are device variables that it reads under other ids
// than it takes them. It also reports the start-up colour of its pixels;
// this model keeps and announces it, the newer one (NQKDPellisDevice) also
// lets it be written.
class RIGCORE_EXPORT KDPellisDevice : public FixedAnswerSupply
{
    Q_OBJECT
    Q_PROPERTY(qlonglong pixel_size READ pixelSize WRITE setPixelSize)
    Q_PROPERTY(bool pixel_size_queried READ pixelSizeQueried)
    Q_PROPERTY(qlonglong base_light_number READ baseLightNumber WRITE setBaseLightNumber)
    Q_PROPERTY(bool base_light_number_queried READ baseLightNumberQueried)
    Q_PROPERTY(qlonglong temp_lower READ tempLower WRITE setTempLower)
    Q_PROPERTY(bool temp_lower_queried READ tempLowerQueried)
    Q_PROPERTY(qlonglong temp_upper READ tempUpper WRITE setTempUpper)
    Q_PROPERTY(bool temp_upper_queried READ tempUpperQueried)

public:
    static const quint32 DeviceType = 2;

    explicit KDPellisDevice(QObject* parent = nullptr);

    qlonglong pixelSize() const;
    bool pixelSizeQueried() const;
    bool setPixelSize(qlonglong value);
    qlonglong baseLightNumber() const;
    bool baseLightNumberQueried() const;
    bool setBaseLightNumber(qlonglong value);
    qlonglong tempLower() const;
    bool tempLowerQueried() const;
    bool setTempLower(qlonglong value);
    qlonglong tempUpper() const;
    bool tempUpperQueried() const;
    bool setTempUpper(qlonglong value);

public Q_SLOTS:
    void handleGetValueReply(quint16 valueID, quint32 value) override;
    QString toString() override;

protected:
    enum Variable { PixelSize, BaseLightNumber, TempLower, TempUpper, StartupRed, StartupGreen, StartupBlue };

    qlonglong stored(Variable variable) const;
    bool write(Variable variable, qlonglong value);

private:
    DeviceVariables variables;
};

} // namespace ZRRigcore

#endif
