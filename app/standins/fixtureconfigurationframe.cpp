/*
 * Shows the notice page and keeps frameActive in step with entering and leaving the frame, while
 * its other operations do nothing or give empty answers.
 */
#include "fixtureconfigurationframe.h"

#include "standinnotice.h"

FixtureConfigurationFrame::FixtureConfigurationFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
    , frameActive(false)
{
    showStandInNotice(this, tr("Fixture Configuration"));
}

QString FixtureConfigurationFrame::startMessage()
{
    return tr("Starting Fixture Configuration");
}

void FixtureConfigurationFrame::prepareFrame(bool, bool)
{
    // Both arguments are ignored: the frame becomes active whatever the focus or the supply
    // choice.
    frameActive = true;
}

void FixtureConfigurationFrame::leaveFrame()
{
    frameActive = false;
}

void FixtureConfigurationFrame::clearSerialCombo()
{
}

bool FixtureConfigurationFrame::isWaitDialogShown() const
{
    return false;
}

void FixtureConfigurationFrame::closeWaitDialog()
{
}

QList<quint64> FixtureConfigurationFrame::fixedModeSerials() const
{
    return {};
}

void FixtureConfigurationFrame::lightUpVMQPort(int, int, int, bool)
{
}

void FixtureConfigurationFrame::lightUpVMQPort(int uid, int mode)
{
    // Goes through the four-argument overload with port 0 and all ports chosen.
    lightUpVMQPort(uid, mode, 0, true);
}
