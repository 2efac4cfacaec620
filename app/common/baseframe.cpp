/*
 * Gives a page its neutral behaviour: of the virtual operations only fillBuffer does work, handing
 * the tick to the effect when a subclass has set one. The rest are empty hooks, so an override
 * need not call them.
 */
#include "common/baseframe.h"

#include "common/effect.h"

BaseFrame::BaseFrame(DeviceManager* manager, QWidget* parent)
    : QWidget(parent)
    , effect(nullptr)
    , parkedEffect(nullptr)
    , deviceManager(manager)
{
}

BaseFrame::~BaseFrame() = default;

int BaseFrame::fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                          bool reducedFrame)
{
    // No effect answers 0, whereas an effect itself may answer -1 for nothing to send.
    if (!effect)
        return 0;
    return effect->fillBuffer(startCode, buffer, startDmx, endDmx, frameSize, reducedFrame);
}

QString BaseFrame::startMessage()
{
    return QString();
}

void BaseFrame::prepareFrame(bool takeFocus, bool is_allSupplies)
{
    Q_UNUSED(takeFocus)
    Q_UNUSED(is_allSupplies)
}

void BaseFrame::leaveFrame()
{
}

void BaseFrame::handleNewDmxRange(int startDMX, int endDMX)
{
    Q_UNUSED(startDMX)
    Q_UNUSED(endDMX)
}

void BaseFrame::handleNewControllerSelected(bool is_allSupplies)
{
    Q_UNUSED(is_allSupplies)
}

void BaseFrame::loadLastSettings()
{
}

void BaseFrame::loadDefaultSettings()
{
}

void BaseFrame::saveLastSettings()
{
}
