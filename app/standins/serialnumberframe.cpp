/*
 * Shows the notice page, ignores the mappings and controller changes it receives, and has no rows
 * to export.
 */
#include "serialnumberframe.h"

#include "standinnotice.h"

SerialNumberFrame::SerialNumberFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
{
    showStandInNotice(this, tr("Import / Export SN"));
}

QString SerialNumberFrame::startMessage()
{
    return tr("Starting Serial Number Import/Export");
}

QString SerialNumberFrame::toCsv()
{
    // SessionFiles::saveSerialNumbers() writes no file for an empty text.
    return QString();
}

void SerialNumberFrame::handleNewSerialNumberMapping(QString, QString, QString, QString, QString)
{
}

void SerialNumberFrame::handleNewControllerSelected(bool)
{
}
