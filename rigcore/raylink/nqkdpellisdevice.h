#ifndef ZRRIGCORE_NQKDPELLISDEVICE_H
#define ZRRIGCORE_NQKDPELLISDEVICE_H

#include "rigcoreexport.h"

#include "raylink/kdpellisdevice.h"

namespace ZRRigcore {

// The newer Pellis supply: everything of the Pellis supply, and the
// start-up colour of its pixels as properties that can be written.
class RIGCORE_EXPORT NQKDPellisDevice : public KDPellisDevice
{
    Q_OBJECT
    Q_PROPERTY(qlonglong startup_red READ startupRed WRITE setStartupRed)
    Q_PROPERTY(qlonglong startup_green READ startupGreen WRITE setStartupGreen)
    Q_PROPERTY(qlonglong startup_blue READ startupBlue WRITE setStartupBlue)

public:
    static const quint32 DeviceType = 3;

    explicit NQKDPellisDevice(QObject* parent = nullptr);

    qlonglong startupRed() const;
    bool setStartupRed(qlonglong value);
    qlonglong startupGreen() const;
    bool setStartupGreen(qlonglong value);
    qlonglong startupBlue() const;
    bool setStartupBlue(qlonglong value);

public Q_SLOTS:
    QString toString() override;
};

} // namespace ZRRigcore

#endif
