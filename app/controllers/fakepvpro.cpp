/*
 * Describes the unplugged Portiva Pro with fixed data under uid -1, negative like other
 * placeholders.
 */
#include "controllers/fakepvpro.h"

#include "controllers/devicecodes.h"
#include "controllers/productresourcelibrary.h"

FakePVPro::FakePVPro(QObject* parent)
    : DisplayDevice(parent)
{
    describePlaceholder(-1, tr("Portiva Pro (Not Connected)"), ProductResourceLibrary::PortivaProCode, DeviceType::PortivaPro);
}
