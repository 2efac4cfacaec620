/*
 * Sets up the placeholder for an unconnected Cuebox 3, under uid -2 instead of the base's -1.
 */
#include "fakecx3.h"

#include "productresourcelibrary.h"

FakeCX3::FakeCX3(QObject* parent)
    : DisplayDevice(parent)
{
    deviceUid = -2;
    deviceName = tr("Cuebox 3 (Not Connected)");
    product = ProductResourceLibrary::Cuebox3Code;
    type = 5;
    busType = 2;
    fake = true;
    discovered = false;
}
