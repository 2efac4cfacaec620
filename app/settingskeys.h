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

} // namespace UpdaterKeys

#endif
