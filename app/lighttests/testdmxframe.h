#ifndef VERDALO_TESTDMXFRAME_H
#define VERDALO_TESTDMXFRAME_H

#include "common/baseframe.h"
#include "lighttests/dmxchannels.h"

#include <memory>

namespace Ui {
class TestDmxFrameClass;
}

class DmxMapScene;
class QComboBox;

// The channel test: the 512 channels as a grid of cells, selected singly or
// in groups of 2 to 12; every selected channel gets the chosen value, every
// other one 0, and the effect sends all 512 on every tick whatever the DMX
// range.
class TestDmxFrame : public BaseFrame
{
    Q_OBJECT

public:
    TestDmxFrame(DeviceManager* deviceManager, QWidget* parent);
    ~TestDmxFrame() override;

    QString startMessage() override;
    void prepareFrame(bool takeFocus, bool is_allSupplies) override;
    void loadLastSettings() override;
    void loadDefaultSettings() override;
    void saveLastSettings() override;

Q_SIGNALS:
    void bufferUpdated(const unsigned char* dmxValues, int bufferSize);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void on_allOnButton_clicked();
    void on_allOffButton_clicked();
    void on_dmxValue_slider_valueChanged(int value);
    void on_dmxValue_spinBox_valueChanged(int value);
    void on_zoomComboBox_currentIndexChanged(QString text);
    void on_channelsComboBox_currentIndexChanged(int index);
    void sendUpdate();

private:
    void recomputeAndSend();
    void selectAll(bool select);
    void applyZoom(const QString& text);

    std::unique_ptr<Ui::TestDmxFrameClass> ui;
    DmxMapScene* scene;
    bool updating = false;
    unsigned char values[LightTests::FrameChannels] = {};
};

#endif
