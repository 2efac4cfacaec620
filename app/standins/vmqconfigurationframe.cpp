/*
 * Shows a titled notice in place of configuration controls, supplies the start message and lets
 * closeNodeCountTable do nothing.
 */
#include "vmqconfigurationframe.h"

#include "standinnotice.h"

VMQConfigurationFrame::VMQConfigurationFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
{
    showStandInNotice(this, tr("VMQ Configuration"));
}

QString VMQConfigurationFrame::startMessage()
{
    return tr("Starting VMQ Configuration");
}

void VMQConfigurationFrame::closeNodeCountTable()
{
}
