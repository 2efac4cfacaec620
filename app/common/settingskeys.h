#ifndef VERDALO_SETTINGSKEYS_H
#define VERDALO_SETTINGSKEYS_H

#include <QString>

// Every key the program keeps in the platform settings store, with its
// default, one block per area. The stored strings are what existing
// settings files hold: never change one. A key that several areas read
// lives in the block of the area that writes it.

// The main window: its geometry, the chosen test, the effect tick and the
// folder of the last script.
namespace MainWindowKeys {

const QString WindowGeometry = QStringLiteral("window_geometry");
const QString ButtonIndex = QStringLiteral("BUTTON_INDEX");
const QString BeforeAppClose = QStringLiteral("BEFORE_APP_CLOSE");
const QString TimerInterval = QStringLiteral("timer_interval");
const int DefaultTimerInterval = 50;
const QString DmxFullRange = QStringLiteral("dmx_full_range");
const bool DefaultDmxFullRange = true;
const QString FilePath = QStringLiteral("filepath");
const QString ScriptsMajor = QStringLiteral("ScriptsMajor");
const QString ScriptsMinor = QStringLiteral("ScriptsMinor");
const QString ScriptsBuild = QStringLiteral("ScriptsBuild");
// The largest file a script may read whole, in bytes.
const QString ScriptFileSizeLimit = QStringLiteral("script_file_size_limit");
const qint64 DefaultScriptFileSizeLimit = qint64(64) * 1024 * 1024;

} // namespace MainWindowKeys

// The controller manager: the supply and output last chosen, the DMX range,
// and the network interface the library binds.
namespace DeviceManagerKeys {

const QString PortIndex = QStringLiteral("PORT_INDEX");
// What a supply's output list starts at when no output was stored.
const int DefaultPortIndex = 1;
const QString StartDmx = QStringLiteral("START_DMX");
const int DefaultStartDmx = 0;
const QString EndDmx = QStringLiteral("END_DMX");
const int DefaultEndDmx = 511;
const QString LastSupplyIp = QStringLiteral("last_supply_ip");
const QString LastSupplySn = QStringLiteral("last_supply_sn");
const QString LastSupplyInterface = QStringLiteral("last_supply_interface");
const QString Cx3Major = QStringLiteral("cx3_major");
const QString Cx3Minor = QStringLiteral("cx3_minor");
const QString Cx3Build = QStringLiteral("cx3_build");
const QString Cx3Url = QStringLiteral("cx3_url");
const QString SendBlackWhenChangingSupplies = QStringLiteral("send_black_when_changing_supplies");
const bool DefaultSendBlackWhenChangingSupplies = false;
const QString SortByIp = QStringLiteral("SORT_BY_IP");
const bool DefaultSortByIp = false;
const QString NetworkInterfaceDefault = QStringLiteral("network_interface/default");
const bool DefaultNetworkInterfaceDefault = true;
const QString NetworkInterfaceIp = QStringLiteral("network_interface/ip");

} // namespace DeviceManagerKeys

// The update check and the proxy it goes through (the proxy's password is
// kept by the credential store, never here).
namespace UpdaterKeys {

// Stored true when the automatic check is switched off.
const QString CheckUpdates = QStringLiteral("check_updates_vdp");
const bool DefaultCheckUpdates = true;
const QString UpdateInterval = QStringLiteral("update_interval");
const int DefaultUpdateInterval = 14;
const QString LastCheck = QStringLiteral("last_check");
const QString UseProxy = QStringLiteral("use_proxy");
const QString ProxyHost = QStringLiteral("proxy_host");
const QString ProxyPort = QStringLiteral("proxy_port");
const int DefaultProxyPort = 8080;
const QString ProxyUser = QStringLiteral("proxy_user");
// The largest version file the check reads, in bytes.
const QString VersionFileSizeLimit = QStringLiteral("version_file_size_limit");
const qint64 DefaultVersionFileSizeLimit = 1024 * 1024;

} // namespace UpdaterKeys

// The fixture configuration frame: the last values entered in its editors,
// with the value each takes when the key is missing or unreadable. Combo
// boxes store their index, spin boxes their value, check boxes whether they
// are ticked.
namespace FixtureConfigKeys {

const QString DmxNumber = QStringLiteral("DMX_NUMBER");
const int DefaultDmxNumber = 1;
const QString AutoIncrement = QStringLiteral("AUTO_INCREMENT");
const bool DefaultAutoIncrement = false;
const QString IncrementNumber = QStringLiteral("INCREMENT_NUMBER");
const int DefaultIncrementNumber = 3;
const QString LightNumber = QStringLiteral("LIGHT_NUMBER");
const int DefaultLightNumber = 1;
const QString AutoIncrementLightNumber = QStringLiteral("AUTO_INCREMENT_LIGHT_NUMBER");
const bool DefaultAutoIncrementLightNumber = false;
const QString BitDepthIndex = QStringLiteral("BIT_DEPTH_INDEX");
const int DefaultBitDepthIndex = 0;
const QString NumberChannelsIndex = QStringLiteral("NUMBER_CHANNELS_INDEX");
const int DefaultNumberChannelsIndex = 0;
const QString HxtLedMode = QStringLiteral("HXT_LED_MODE");
const int DefaultHxtLedMode = 0;
const QString HxtCurve = QStringLiteral("HXT_CURVE");
const int DefaultHxtCurve = 0;
const QString HxtSpeed = QStringLiteral("HXT_SPEED");
const int DefaultHxtSpeed = 0;
const QString HxtResolution = QStringLiteral("HXT_RESOLUTION");
const int DefaultHxtResolution = 0;
// Kept by the reset to defaults: only a missing key falls back to this.
const QString HxtUnlockTime = QStringLiteral("HXT_UNLOCK_TIME");
const int DefaultHxtUnlockTime = 0;
const QString G2LedSpeed = QStringLiteral("G2_LED_SPEED");
const int DefaultG2LedSpeed = 0;
const QString G2Curve = QStringLiteral("G2_CURVE");
const int DefaultG2Curve = 0;
// Written by the reset to defaults for earlier versions' sake; nothing
// reads them.
const QString BeamoraLedSpeed = QStringLiteral("BEAMORA_LED_SPEED");
const int DefaultBeamoraLedSpeed = 0;
const QString BeamoraCurve = QStringLiteral("BEAMORA_CURVE");
const int DefaultBeamoraCurve = 0;
const QString BeamoraFanSpeed = QStringLiteral("BEAMORA_FAN_SPEED");
const int DefaultBeamoraFanSpeed = 0;
const QString BeamoraPixelSize = QStringLiteral("BEAMORA_PIXEL_SIZE");
const int DefaultBeamoraPixelSize = 1;
const QString PellisBaseLight = QStringLiteral("PELLIS_BASE_LIGHT");
const int DefaultPellisBaseLight = 1;
const QString PellisResolution = QStringLiteral("PELLIS_RESOLUTION");
const int DefaultPellisResolution = 1;
const QString NqPellisBaseLight = QStringLiteral("NQ_PELLIS_BASE_LIGHT");
const int DefaultNqPellisBaseLight = 1;
const QString NqPellisResolution = QStringLiteral("NQ_PELLIS_RESOLUTION");
const int DefaultNqPellisResolution = 1;
const QString NqPellisBrightness = QStringLiteral("NQ_PELLIS_BRIGHTNESS");
const int DefaultNqPellisBrightness = 100;

} // namespace FixtureConfigKeys

// The supply configuration frame's two VMQ-24xb tabs: the values to program
// through a DMX interface (COMBO_) and through a plain DMX output (VMQ_).
namespace SupplyConfigKeys {

const QString VmqOutput1 = QStringLiteral("VMQ_OUTPUT_1");
const QString VmqOutput2 = QStringLiteral("VMQ_OUTPUT_2");
const QString VmqBaseAddress = QStringLiteral("VMQ_BASE_ADDRESS");
const QString VmqRed = QStringLiteral("VMQ_RED");
const QString VmqGreen = QStringLiteral("VMQ_GREEN");
const QString VmqBlue = QStringLiteral("VMQ_BLUE");
const QString VmqSameAddress = QStringLiteral("VMQ_SAME_ADDRESS");
const QString ComboOutput1 = QStringLiteral("COMBO_OUTPUT_1");
const QString ComboOutput2 = QStringLiteral("COMBO_OUTPUT_2");
const QString ComboBaseAddress = QStringLiteral("COMBO_BASE_ADDRESS");
const QString ComboRed = QStringLiteral("COMBO_RED");
const QString ComboGreen = QStringLiteral("COMBO_GREEN");
const QString ComboBlue = QStringLiteral("COMBO_BLUE");
const QString ComboSameAddress = QStringLiteral("COMBO_SAME_ADDRESS");

const int DefaultNodeCount = 72;
const int DefaultBaseAddress = 1;
const int DefaultStartColor = 25;
const bool DefaultSameAddress = false;

// The two characters that open every VMQ-24xb programming frame; the
// supply's firmware fixes them. A placeholder until set for real supplies.
const QString VmqCommandGuard = QStringLiteral("supplyconfig/vmq_command_guard");
const QString DefaultVmqCommandGuard = QStringLiteral("VQ");

} // namespace SupplyConfigKeys

// The channel test: zoom and grouping as indexes of their lists, and the
// test value.
namespace TestDmxKeys {

const QString Zoom = QStringLiteral("ZOOM");
const int DefaultZoom = 2;
const QString TestValue = QStringLiteral("TEST_VALUE");
const int DefaultTestValue = 255;
const QString FixtureChannels = QStringLiteral("FIXTURE_CHANNELS");
const int DefaultFixtureChannels = 0;

} // namespace TestDmxKeys

#endif
