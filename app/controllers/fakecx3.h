#ifndef VERDALO_FAKECX3_H
#define VERDALO_FAKECX3_H

#include "controllers/displaydevice.h"

// The controller list's entry for a Cuebox 3 that is not plugged in.
class FakeCX3 : public DisplayDevice
{
    Q_OBJECT

public:
    explicit FakeCX3(QObject* parent = nullptr);
};

#endif
