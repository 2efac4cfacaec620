/*
 * Sets up the placeholder shown for a Portiva Pro that is not connected.
 */
#include "fakepvpro.h"

#include "devicecodes.h"
#include "productresourcelibrary.h"

FakePVPro::FakePVPro(QObject* parent)
    : DisplayDevice(parent)
{
    describePlaceholder(-1, tr("Portiva Pro (Not Connected)"), ProductResourceLibrary::PortivaProCode, DeviceType::PortivaPro);
}
