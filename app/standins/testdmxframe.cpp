/*
 * Creates the channel test's effect in the member inherited from BaseFrame and shows the notice
 * page.
 */
#include "testdmxframe.h"

#include "testdmx.h"
#include "standinnotice.h"

TestDmxFrame::TestDmxFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
{
    effect = new TestDmx(this);
    showStandInNotice(this, tr("Test Channels"));
}

QString TestDmxFrame::startMessage()
{
    return tr("Starting Test Channels");
}
