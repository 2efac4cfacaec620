#ifndef VERDALO_SETTINGSKEYS_H
#define VERDALO_SETTINGSKEYS_H

#include <QString>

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

} // namespace SupplyConfigKeys

#endif
