#ifndef VERDALO_VMQCONFIGURATIONFRAME_H
#define VERDALO_VMQCONFIGURATIONFRAME_H

#include "common/baseframe.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Ui {
class VMQConfigurationFrameClass;
}

class OverrideCursorGuard;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;
class ColorPickerDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class SolidColorEffect;

// The supply and controller configuration frame: a device box for the
// selected controller and one tab per kind of controller it configures, of
// which only those that suit the selected controller can be used. While
// current it lights every channel of the controller in a dim white, and
// full white for a moment after a device was changed, so the installer sees
// which device a change reached.
class VMQConfigurationFrame : public BaseFrame
{
    Q_OBJECT

public:
    VMQConfigurationFrame(DeviceManager* deviceManager, QWidget* parent);
    ~VMQConfigurationFrame() override;

    QString startMessage() override;
    void prepareFrame(bool takeFocus, bool is_allSupplies) override;
    void leaveFrame() override;
    void handleNewControllerSelected(bool is_allSupplies) override;
    void loadLastSettings() override;
    void loadDefaultSettings() override;
    void saveLastSettings() override;

    // Closes the node count window if it is open.
    void closeNodeCountTable();
    // Full white on every channel for three seconds; each call schedules
    // its own return to the resting colour.
    void flashSelectedDevice();

    bool eventFilter(QObject* obj, QEvent* event) override;

Q_SIGNALS:
    void useTimer(bool useIt);
    void logMessage(QString msg);
    void disableButtonsForLWg2(bool disable);

public Q_SLOTS:
    // Back to the resting colour.
    void setBufferGreen();

    // The device box.
    void on_setNameButton_clicked();
    void on_setAddressButton_clicked();
    void on_setUniverseButton_clicked();
    void ipTextChanged(QString text);
    void hasReachableDevice(bool isReachable);

    // Values read back from controllers.
    void handleUpdatedDevice(int uid, QString propertyName, QVariant propertyValue);
    void handleDiscoveredFixture(quint64 sn);
    void clearCurrentValues();

    int parseFirmwareVersion(QVariant version);

    // The VMQ-24xb tabs: through a plain DMX output and through a
    // DMX/Ethernet interface.
    void on_programButton_clicked();
    void on_comboProgramButton_clicked();

    // The Linkwell Pro tab.
    void programOneLWPro(int uid);
    void programAllLWPro();
    void on_readLWProButton_pressed();
    void on_programLWProButton_pressed();
    void on_powerModeComboBox_currentIndexChanged(int index);

    // The Omnibridge tab.
    void programOneOBX(int uid);
    void programAllOBX();
    void on_readOmnibridgeButton_clicked();
    void on_programOmnibridgeButton_clicked();

    // The Lumavet node count window.
    void on_lumavetNodeCountButton_clicked();
    void handleUpdatedNodeCount(int uid, int portNum, int nodeCount);

public:
    // The Vivra Player tab: reading the player, its effect editors and
    // programming it.
    void readVPXPlayback();

private Q_SLOTS:
    void on_readVivraPlayerButton_clicked();
    void on_vivraPlayerShow_currentIndexChanged(int index);
    void readVPXFixedColor();
    void readVPXFixedWhite();
    void readVPXRandomColor();
    void readVPXColorWash();
    void readVPXChasingRainbow();
    void readVPXCustomRainbow();

    void programOneVPX(int uid);
    void on_programVivraPlayerButton_clicked();
    void programAllVPXs();
    void on_resetVPXButton_clicked();

    void adjustProgramFixedColor();
    void adjustProgramColor1();
    void adjustProgramColor2();
    void adjustProgramColor3();
    void adjustProgramColor4();
    void adjustProgramColor5();
    void adjustProgramColor6();
    void on_fixedHueSpinBox_valueChanged(int);
    void on_fixedSatSpinBox_valueChanged(int);
    void on_fixedIntstSpinBox_valueChanged(int);
    void on_color1HueSpinBox_valueChanged(int);
    void on_color1SatSpinBox_valueChanged(int);
    void on_color1IntstSpinBox_valueChanged(int);
    void on_color2HueSpinBox_valueChanged(int);
    void on_color2SatSpinBox_valueChanged(int);
    void on_color2IntstSpinBox_valueChanged(int);
    void on_color3HueSpinBox_valueChanged(int);
    void on_color3SatSpinBox_valueChanged(int);
    void on_color3IntstSpinBox_valueChanged(int);
    void on_color4HueSpinBox_valueChanged(int);
    void on_color4SatSpinBox_valueChanged(int);
    void on_color4IntstSpinBox_valueChanged(int);
    void on_color5HueSpinBox_valueChanged(int);
    void on_color5SatSpinBox_valueChanged(int);
    void on_color5IntstSpinBox_valueChanged(int);
    void on_color6HueSpinBox_valueChanged(int);
    void on_color6SatSpinBox_valueChanged(int);
    void on_color6IntstSpinBox_valueChanged(int);
    void on_fixedColorPushButton_clicked();
    void on_pickCustomColor1Button_clicked();
    void on_pickCustomColor2Button_clicked();
    void on_pickCustomColor3Button_clicked();
    void on_pickCustomColor4Button_clicked();
    void on_pickCustomColor5Button_clicked();
    void on_pickCustomColor6Button_clicked();
    void handleHSIChanged(QString name, int hue, int saturation, int brightness);
    void on_randomHrSpinBox_valueChanged(int value);
    void on_washHrSpinBox_valueChanged(int value);
    void on_rainbowHrSpinBox_valueChanged(int value);
    void on_customRainbowHrSpinBox_valueChanged(int value);
    void on_randomMinSpinBox_valueChanged(int value);
    void on_washMinSpinBox_valueChanged(int value);
    void on_rainbowMinSpinBox_valueChanged(int value);
    void on_customRainbowMinSpinBox_valueChanged(int value);
    void on_randomSecSpinBox_valueChanged(int value);
    void on_washSecSpinBox_valueChanged(int value);
    void on_rainbowSecSpinBox_valueChanged(int value);
    void on_customRainbowSecSpinBox_valueChanged(int value);
    void on_whiteTemperatureSpinBox_valueChanged(int value);
    void on_whiteTemperatureSlider_valueChanged(int value);
    void disableReadProgramButtonsForVPX(bool disable);

private:
    struct VmqTab;
    // Programs from one VMQ-24xb tab and logs whether the frame went out.
    void programVmqTab(const VmqTab& tab, const QString& programmed);
    // Sends one programming frame; answers whether it went out, and only
    // then flashes the device.
    bool sendVMQProgramPacket(quint8 nodesOutput1, quint8 nodesOutput2, quint8 baseLight, bool sameAddress,
                              quint8 red, quint8 green, quint8 blue);
    void setColorLevel(int level);
    // Whether the Omnibridge tab's combo boxes name a value to write; logs
    // why not for the controller named.
    bool omnibridgeValuesChosen(const QString& controller);
    void deleteNodeCountTable();
    void fillDeviceInfo();
    void logDeviceMessage(const QString& text);
    // Applies one value the current controller reported.
    void showDeviceValue(const QString& propertyName, qint64 value);
    void enablePowerTime(bool enable);
    void updateLWProWarning();
    void fitNodeCountTable(int rows, int margin);
    void placeNodeCountTable();
    static QTableWidgetItem* nodeCountCell(const QString& text);

    // The Vivra Player tab's helpers.
    void setVPXBusy(bool busy);
    void adjustColorEditor(int editor);
    void openColorPicker(int editor);
    void applyHoursRule(int editor, int hours);
    void keepDurationAboveZero(int editor);
    QColor temperatureColor(int temperature);
    void showDuration(int editor, int seconds, QLabel* label);
    void selectByWord(QComboBox* box, const QString& word, QLabel* label);
    void showPercent(QSpinBox* box, int value, QLabel* label);
    bool connectOtherPlayer(int uid);
    QList<int> vivraPlayersLastFirst();

    std::unique_ptr<Ui::VMQConfigurationFrameClass> ui;
    // The frame's effect, wherever it is held: in effect while the frame
    // drives the output, in parkedEffect while All Supplies is selected. A
    // flash colours it either way. Owned by the frame as its child.
    SolidColorEffect* colorEffect;
    // The Lumavet node count window; it has no parent, the frame owns it.
    std::unique_ptr<QTableWidget> nodeCountTable;
    // The wait cursor of the node count discovery: taken back once, by the
    // first count, the window's closing or its deletion.
    std::unique_ptr<OverrideCursorGuard> discoveryCursor;
    // The tab bar of deviceTab, where the wheel must not switch tabs.
    QPointer<QTabBar> deviceTabBar;
    // The Vivra Player's effect keys, one per item of the show combo box and
    // page of the effect pages, and its white mode keys.
    QStringList effectKeys;
    QStringList whiteModeKeys;
    // The colour pickers still open; each deletes itself when it finishes.
    QList<QPointer<ColorPickerDialog>> colorPickers;
    // The white temperature scale, loaded on first use.
    QImage temperatureScale;
};

#endif
