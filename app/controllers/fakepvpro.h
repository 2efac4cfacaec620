#ifndef VERDALO_FAKEPVPRO_H
#define VERDALO_FAKEPVPRO_H

#include "controllers/displaydevice.h"

// The controller list's entry for a Portiva Pro that is not plugged in. Its
// uid -1 is also the selection before any controller is chosen.
class FakePVPro : public DisplayDevice
{
    Q_OBJECT

public:
    explicit FakePVPro(QObject* parent = nullptr);
};

#endif
