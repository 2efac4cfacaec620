#ifndef VERDALO_BASEFRAME_H
#define VERDALO_BASEFRAME_H

#include <QScriptable>
#include <QString>
#include <QWidget>

class DeviceManager;
class Effect;

// The common base of every page that can drive the selected controller:
// the centre frames of the main window and the DMX address map window. The
// main window knows its frames only through these operations; each frame
// overrides what it needs, and the defaults do nothing.
class BaseFrame : public QWidget, public QScriptable
{
    Q_OBJECT

public:
    BaseFrame(DeviceManager* deviceManager, QWidget* parent);
    ~BaseFrame() override;

    // Called on the current frame once per effect tick with a zeroed
    // 512-byte buffer; answers the number of bytes to send. Without an
    // effect nothing is sent and the buffer is left alone.
    virtual int fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                           bool reducedFrame);
    // The log line written when the frame becomes current.
    virtual QString startMessage();
    virtual void prepareFrame(bool takeFocus, bool is_allSupplies);
    virtual void leaveFrame();
    virtual void handleNewDmxRange(int startDMX, int endDMX);
    virtual void handleNewControllerSelected(bool is_allSupplies);
    virtual void loadLastSettings();
    virtual void loadDefaultSettings();
    virtual void saveLastSettings();

protected:
    // The effect that fills the buffer; null unless the frame sets it.
    Effect* effect;
    // Where a frame parks its effect while it must not run; never read here.
    Effect* parkedEffect;
    // The controller manager, for the frame's whole life; never owned.
    DeviceManager* deviceManager;
};

#endif
