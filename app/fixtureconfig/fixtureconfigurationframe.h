#ifndef VERDALO_FIXTURECONFIGURATIONFRAME_H
#define VERDALO_FIXTURECONFIGURATIONFRAME_H

#include "common/baseframe.h"
#include "fixtureconfig/fixtureconfigsettings.h"
#include "ui_fixtureconfigurationframe.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>

class QEvent;
class QObject;
class QProgressDialog;
class QTimer;

// The centre frame in which the installer names one fixture by its serial
// number (typed, searched byte by byte, or picked from a discovery on the
// selected controller) and reads or programs it. The lower tab widget offers
// the tabs and the family page that apply to the named fixture, or to the
// controller itself for the Pellis supplies and the Flarion HXT.
class FixtureConfigurationFrame : public BaseFrame
{
    Q_OBJECT

public:
    // Indexes of the form's tab widgets and pages.
    enum SerialTab { ManualTab = 0, SearchTab = 1, DiscoverTab = 2 };
    enum AddressingTab { DmxAddressTab = 0, LightNumberTab = 1, ResolutionTab = 2, FixturePageTab = 3, RdmTab = 4 };
    enum FixturePage {
        TalvoPage = 0,
        BeamoraHxtPage = 1,
        BeamoraG2Page = 2,
        PellisKordanePage = 3,
        FlarionHxtPage = 4,
        LorvanRzPage = 5,
        NqPellisKordanePage = 6,
        BeamoraG3Page = 7,
        PivellaPage = 8,
        OrvellePage = 9
    };

    FixtureConfigurationFrame(DeviceManager* deviceManager, QWidget* parent);
    ~FixtureConfigurationFrame() override;

    QString startMessage() override;
    void prepareFrame(bool takeFocus, bool is_allSupplies) override;
    void leaveFrame() override;
    void handleNewControllerSelected(bool is_allSupplies) override;
    void loadLastSettings() override;
    void loadDefaultSettings() override;
    void saveLastSettings() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The serial number of the current selection; false without one.
    bool getSelectedSerial(quint64& sn);
    void focusSerialEntry();
    // Puts the fixtures on the selected output(s) into advanced mode before
    // a programming, unless only RDM fixtures are concerned.
    bool enterAdvancedModeIfNeeded();
    // Three resets in a row; the result of the first.
    bool resetFixtureThreeTimes(quint64 sn);

    // What the main window calls.
    void clearSerialCombo();
    bool isWaitDialogShown() const;
    void closeWaitDialog();
    QList<quint64> fixedModeSerials() const;
    bool isFixedModeSerial(quint64 sn) const;

    // The two decimal digits after the first "V" of a version text; 0 when
    // there is no such "V", it is the first character, or the two
    // characters are not both digits.
    static int firmwareMajorVersion(const QVariant& versionText);

    // ": " and the text form of the serial number, appended to text.
    static void appendSerialNumber(QString& text, quint64 sn);

    // The frame reacts to the controller manager's fixture news only while
    // this is set; the main window clears it while the address map is open.
    bool frameActive;

public Q_SLOTS:
    void lightUpVMQPort(int uid, int mode, int port, bool allPorts);
    void lightUpVMQPort(int uid, int mode);
    // Asks every listed fixture for its firmware version; the answers
    // arrive as replies.
    void queryFirmwareVersion();

Q_SIGNALS:
    void newSerialNumberMapping(QString serialNumber, QString dmxValue, QString supplyName, QString fixtureName,
                                QString ipAddress);
    void logMessage(QString msg);
    void clearMapperList(bool clear);
    void enableDMXtabs(bool enable);
    void clearFlarionHXTFixedColorValues();

private Q_SLOTS:
    void on_saveButton_clicked();
    void on_refreshFixturesButton_clicked();
    void on_serialNumberTab_currentChanged(int inNewTabIndex);
    void on_serialCombo_currentIndexChanged(int index);
    void on_SN_lineEdit_textChanged(QString text);
    void on_s3_checkBox_stateChanged(int state);
    void on_s2_checkBox_stateChanged(int state);
    void on_s1_checkBox_stateChanged(int state);
    void handleProgressHasBeenMade();
    void handleDiscoveredFixture(quint64 sn);
    void handleUpdatedDevice(int uid, QString propertyName, QVariant propertyValue);
    void handleUpdatedNodeCount(int uID, int portNumber, int count);
    void handleUpdatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName,
                              QVariant propertyValue);
    void closeWaitDlg();
    void computeSearchSerialNumber();
    void makeCurrentValuesUnknown();
    void clearMirelFlarionValues();
    void flarionHXTreadTimerTimeOut();

    // Addressing, resolution, modes and RDM personality.
    void on_readDmxAddressButton_clicked();
    void on_readLightNumberButton_clicked();
    void on_programDmxAddressButton_clicked();
    void on_programLightNumberButton_clicked();
    void on_incrementDmxCheckBox_stateChanged(int state);
    void on_RDM_PersonalitySet_Button_clicked();
    void on_readResolutionButton_clicked();
    void on_readTalvoModeButton_clicked();
    void on_readTemperatureModeButton_clicked();
    void on_programResolutionButton_clicked();
    void on_programTalvoModeButton_clicked();
    void on_programTemperatureModeButton_clicked();

private:
    friend class FixtureConfigurationFrameTestAccess;

    // The controller's codes as the device library reports them.
    int currentDeviceType();
    int currentInterfaceType();
    bool isUsbController();
    // The Pellis supplies and the Flarion HXT are configured as devices in
    // their own right, on a page of their own: no fixture is selected on
    // them, and the fixtures their reads find are only counted.
    static bool isDevicePageType(int deviceType);
    // The listed controllers of a device type, last listed first: the order
    // in which every "all" operation on them walks.
    QList<int> devicesLastFirst(quint32 deviceType);

    // Enabling rules.
    void enableReadButtons(quint64 sn, bool canRead);
    void setButtonsEnabled(bool program, bool read);
    void setDiscoverEnabled(bool enabled);
    void setProgramAllEnabled(bool enabled);

    // Choice of tabs and page.
    void updatePagesForSelection(bool haveSelection, bool restoreTab);
    void setAddressingTabs(bool resolution, bool fixturePage, bool rdm);
    void selectFixturePage(bool& found);
    void checkFirmwareForResolution(quint64 sn);
    void applyNoPageSettings();
    // Only the DMX address and light number tabs, no family page.
    void offerAddressTabsOnly();
    void rememberAddressingTab();
    void showFixturePageIfFound(bool found);
    void showDevicePage(int page);
    void showPellisKordanePage();
    void showNQPellisKordanePage();
    void showFlarionHXTPage();

    // Selection.
    void resetSerialEntries(bool clearManual, bool clearSearch, bool clearDiscover);
    // Unfixes search byte first (1 or 2) and every later one.
    void releaseSearchBytes(int first);
    void focusHexBox(int byteIndex);
    void showPreferredAddressingTab();
    void sendSearchLightUp(quint64 sn, bool mask1, bool mask2, bool mask3, bool mask4);

    // Discovery and its wait.
    void discoverFixtures();
    void forgetDiscoveredFixtures();
    void openWaitDialog();
    // Steps the wait dialog; true when the user cancelled it.
    bool stepWaitDialog();
    void dismissWaitDialog();
    void rearmDiscoveryTimer();
    void relabelRdmFixtures();

    // The fixture's current values (filled by the reading code).
    void readCurrentValues(quint64 sn);
    // Shows the stored value when the library holds one; otherwise shows
    // it unknown, then sends the read (with a serial), processes events and
    // waits.
    void askFixture(quint64 sn, const QString& property, const std::function<void(bool, const QVariant&)>& show,
                    const std::function<void()>& read, int waitMs);
    // What a refresh started on; it stops once any of it changed.
    struct RefreshStamp
    {
        int uid;
        quint64 selected;
        bool active;
        bool operator==(const RefreshStamp& other) const
        {
            return uid == other.uid && selected == other.selected && active == other.active;
        }
    };
    RefreshStamp refreshStamp();
    // An RDM fixture behind a USB interface answers within the call.
    void readRdmValuesWithinCalls(quint64 sn);
    void readFamilyValues(quint64 sn, const RefreshStamp& stamp);
    void showCurrentDmxAddress(bool known, quint16 address);
    void showCurrentResolution(bool known, bool sixteenBit);
    void showCurrentMultiChMode(bool known, bool halfFixture);
    void showCurrentTemperatureMode(bool known, int mode);
    void showRdmInfo(quint64 sn);

    // Addressing: one programming in the order the fixtures need it.
    void readDmxAddress();
    // The channels the fixture occupies, by its product table or its modes
    // as last read.
    int channelCount(quint64 sn);
    // False when the fixture would run past channel 512 and the user
    // declines.
    bool confirmChannelLimit(quint64 sn, quint16 address);
    void programOneAddress(quint64 sn, quint16 address, bool dmxMode, bool* ok, QString fixtureName);
    void autoIncrementAddress();
    void programAddress(quint16 address, bool dmxMode);
    void programAllToAddress(quint16 address, bool dmxMode);
    // A Flarion HXT controller's own "dmx_offset", or every such device's.
    void programFlarionOffsets(quint16 address, bool dmxMode, bool all);

    // Resolution, multi-channel and temperature modes.
    void setFixture16BitMode(quint64 sn, bool sixteenBit);
    void setFixtureMultiChMode(quint64 sn, bool halfFixture);
    void setFixtureTemperatureMode(quint64 sn, int mode);
    void settleResetAndIdentify(quint64 sn, int resets);
    void programOneResolution(bool sixteenBit);
    void programAllResolutions(bool sixteenBit);
    void programOneTalvoMode(bool halfFixture);
    void programAllTalvoModes(bool halfFixture);
    void programOneTemperatureMode(int mode);
    void programAllTemperatureModes(int mode);

    // The fixture list file.
    QStringList supplyFieldsForExport();

    Ui::FixtureConfigurationFrameClass ui;
    // Made once the form's widgets exist: it holds them.
    std::unique_ptr<FixtureConfigSettings> settings;

    QTimer* discoveryTimer;
    QPointer<QProgressDialog> waitDialog;
    // Steps of the wait dialog under way (they nest through the event loop)
    // and the dialogs that ended meanwhile, deleted when the last returns.
    int stepsUnderWay;
    QList<QPointer<QProgressDialog>> endedWaitDialogs;
    QObjectList serialTabChildren;
    QObjectList addressingTabChildren;
    QList<quint64> discoveredSerials;
    // The same serials, for the repeat test of every report.
    QSet<quint64> discoveredSerialSet;
    QPixmap snValidPixmap;
    QPixmap snInvalidPixmap;
    quint16 fixtureFirmwareVersion;
    bool retryDiscovery;
    bool rgbawPickerRequested;
    bool controllerChanged;
    bool rgbawReadPending;
    int savedAddressingTab;
    bool frameLeft;
    float readStartupRed;
    float readStartupGreen;
    float readStartupBlue;
    QList<quint64> fixedModeList;
    QStringList segmentSizeItems;
    QStringList flarionHXTPropertyKeys;
    QStringList flarionHXTPropertyCaptions;
    bool showLightDataWarning;
    QTimer* flarionHXTReadTimer;

    // Family pages: Beamora HXT with its fixed colours, Beamora G2, tK
    // Beamora G3, Pivella and Orvelle (one source file each).
public:
    // What the fixed-colour dialog calls; -1 leaves a colour unchanged.
    void programFixedColors(quint64 sn, int red, int green, int blue, int amber, int white);
    void programAllBeamoraHXTColors(int red, int green, int blue, int amber, int white);

public Q_SLOTS:
    void showRGBAWPicker(int fixedRed, int fixedGreen, int fixedBlue, int fixedAmber, int fixedWhite,
                         quint64 serialNum);

private Q_SLOTS:
    void on_readHXTButton_clicked();
    void on_ledModeComboBox_currentIndexChanged(int index);
    void on_rgbawColorsPushButton_clicked();
    void timeOutShowRGBAWPicker();
    void on_programHXTButton_clicked();
    void on_resetBeamoraHXTButton_clicked();
    void on_readG2Button_clicked();
    void on_programG2Button_clicked();
    void on_readTKBeamoraG3Button_clicked();
    void on_programTKBeamoraG3Button_clicked();
    void clearPivellaValues();
    void clearOrvelleValues();
    void on_pivellaReadButton_clicked();
    void on_orvelleReadButton_clicked();
    void on_pivellaProgramButton_clicked();
    void on_orvelleProgramButton_clicked();
    void programOnePivella(quint64 sn);
    void programOneOrvelle(quint64 sn);
    void programAllPivella();
    void programAllOrvelle();

private:
    // Which displays a family value reaches: every page's (a reply), or
    // only those the refresh of one family asks for.
    enum class FamilyDisplays { All, PivellaOrvelle, BeamoraHxt };
    void showFamilyValue(FamilyDisplays displays, const QString& property, bool known, int value, quint64 sn);
    void handleFixedWhiteReply(quint64 sn, int white);

    void showCurrentHXTLedMode(bool known, int mode, quint64 sn);
    void showCurrentHXTCurve(bool known, int curve);
    void showCurrentHXTSpeed(bool known, int speed);
    void showCurrentHXTResolution(bool known, int mode);
    void showCurrentHXTUnlockTime(bool known, int seconds);
    void clearHXTValues();
    // Read is offered after a Beamora HXT program or reset only where the
    // fixture can answer and is not kept in Fixed LED mode.
    bool hxtReadAllowed(quint64 sn);
    void programOneBeamoraHXT(quint64 sn);
    // The step on every listed Beamora HXT, then the selected fixture reset
    // and identified, and the closing log line.
    void runOnAllBeamoraHXT(const std::function<void(quint64)>& step, const QString& doneLine);
    void programAllBeamoraHXT();
    void resetOneBeamoraHXT(quint64 sn);
    void resetAllBeamoraHXT();

    void showCurrentG2Curve(bool known, int curve);
    void showCurrentG2Speed(bool known, int speed);
    void showCurrentBeamoraG3Curve(bool known, int curve);
    void showCurrentBeamoraG3Speed(bool known, int speed);
    void showCurrentBeamoraG3InputMode(bool known, int mode);
    void programOneG2(quint64 sn);
    // Every listed fixture of the family, then the selected one (whose
    // model names the run) reset and identified; nothing without a
    // selection.
    void programAllOfModel(bool (*family)(quint64), const std::function<void(quint64)>& programOne);
    void programAllG2();
    void programOneBeamoraG3(quint64 sn);
    void programAllBeamoraG3();

    void showCurrentPivellaCurve(bool known, int curve);
    void showCurrentPivellaSpeed(bool known, int speed);
    void showCurrentPivellaControlMode(bool known, int mode);
    void showCurrentPivellaStartupRed(bool known, int value);
    void showCurrentPivellaStartupGreen(bool known, int value);
    void showCurrentPivellaStartupBlue(bool known, int value);
    void showCurrentOrvelleCurve(bool known, int curve);
    void showCurrentOrvelleSpeed(bool known, int speed);
    void showCurrentOrvelleControlMode(bool known, int mode);
    void showCurrentOrvelleStartupRed(bool known, int value);
    void showCurrentOrvelleStartupGreen(bool known, int value);
    void showCurrentOrvelleStartupBlue(bool known, int value);
    void showCurrentOrvelleStartupWarmWhite(bool known, int value);
    void showCurrentOrvelleStartupCoolWhite(bool known, int value);
    // The Program button of the Pivella or Orvelle page around its one- or
    // all-fixture operation.
    void runStartupPageProgram(bool pivella, QPushButton* readButton, QCheckBox* programAll, const QString& title,
                               const QString& question);

    // The device pages: the Pellis supplies and the Flarion HXT, whose
    // settings are properties of the controller itself.
public:
    // What lightUpVMQPort puts on a supply's outputs.
    enum LightUpMode { LightUpDark = 0, LightUpFull = 1, LightUpGreen = 2 };

private Q_SLOTS:
    void readCurrentDeviceProperty(QString propertyName);
    void addFlarionStoredEffectItem(bool add);
    void setCurrentDeviceProperty(bool all, QMap<QString, int> changeValues, QString programmedValues);
    void prepareFlarionHXTValues(QMap<QString, int>& changeValues, QString& programmedValues);
    void on_readMirelPushButton_clicked();
    void on_programMirelPushButton_clicked();
    void on_resetFlarionHXTButton_clicked();
    void on_configureEffectButton_clicked();
    void on_readPellisButton_clicked();
    void on_programPellisButton_clicked();
    void on_readNQPellisButton_clicked();
    void on_programNQPellisButton_clicked();

private:
    void setSegmentSizeItemCount(int count);
    // The controller's own values for the supply and Flarion HXT pages;
    // false when the controller is of none of those kinds or the refresh
    // goes on with the fixture.
    bool readDeviceValues(int deviceType, int uid);
    void programAllPellis();
    void programAllNQPellis();
    // The end of a Program All on either supply page: the supplies settle,
    // the outputs sync, the supplies go dark and the selected one green.
    void finishAllPellis(const QList<int>& supplies);
    void setNQPellisButtonsEnabled(bool enabled);
    // Flarion HXT reads and writes.
    struct FlarionDevice
    {
        int uid;
        int firmware;
    };
    // Asks the selected device for each property in turn, paced.
    void readFlarionProperties(std::initializer_list<const char*> properties);
    bool isVersionGatedKey(const QString& key) const;
    int deviceFirmwareNumber(int uid);
    // Every listed Flarion HXT (last listed first) with its firmware, each
    // darkened, then a second's wait.
    QList<FlarionDevice> darkenAllFlarionDevices();
    // The values key by key to every device that takes them, paced.
    void writeToFlarionDevices(const QMap<QString, int>& values, const QList<FlarionDevice>& devices);
    void programAllFlarion(const QMap<QString, int>& changeValues, const QString& programmedValues);
    void resetOneFlarion();
    void resetAllFlarion();
    void setFlarionButtonsEnabled(bool enabled, bool withReset);
};

#endif
