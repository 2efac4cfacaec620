#ifndef VERDALO_SIM_SUPPLYDESCRIPTION_H
#define VERDALO_SIM_SUPPLYDESCRIPTION_H

#include "supplyconfig.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace Verdalo {
namespace Testing {

// One supply named on raylink-sim's command line by its serial number:
//     SERIAL[,NAME[,VERSION]][:ID=VALUE,...]
// SERIAL in hexadecimal (with or without 0x), ID and VALUE the device
// variables it answers GetValue with, in decimal or 0x hexadecimal. The
// supply takes the class the device library sees in that serial (a Flarion
// HXT for 0x89..., a Pellis supply for 0x64..., plain otherwise) with that
// class's outputs, version text and variables, which the text overrides.
class SupplyDescription
{
public:
    // False, with the reason, when the text is not of that form.
    bool parse(const QString& text, QString* error);

    // The supply as number n of the rig: address 10.1.1.n.
    SupplyConfig config(int n) const;

    static QString syntaxHelp();

private:
    quint32 serial = 0;
    QByteArray name;
    QByteArray versionText;
    QList<QPair<quint16, quint32>> variables;
};

} // namespace Testing
} // namespace Verdalo

#endif
