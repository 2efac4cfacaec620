/*
 * Describes the unplugged Cuebox 3 with fixed data under uid -2, whose sign marks a placeholder.
 */
#include "controllers/fakecx3.h"

#include "controllers/devicecodes.h"
#include "controllers/productresourcelibrary.h"

FakeCX3::FakeCX3(QObject* parent)
    : DisplayDevice(parent)
{
    describePlaceholder(-2, tr("Cuebox 3 (Not Connected)"), ProductResourceLibrary::Cuebox3Code, DeviceType::Cuebox3);
}
