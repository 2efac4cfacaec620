#include "fakepvpro.h"

#include "productresourcelibrary.h"

FakePVPro::FakePVPro(QObject* parent)
    : DisplayDevice(parent)
{
    deviceUid = -1;
    deviceName = tr("Portiva Pro (Not Connected)");
    product = ProductResourceLibrary::PortivaProCode;
    type = 7;
    busType = 2;
    fake = true;
    discovered = false;
}
