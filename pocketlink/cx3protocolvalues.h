#ifndef CX3PROTOCOLVALUES_H
#define CX3PROTOCOLVALUES_H

#include "pocketlinkexport.h"

#include <QByteArray>

// The two firmware values by which show players are recognised and their boot
// loader erases its flash. The library keeps no settings of its own: whoever
// uses it hands these in before listing or programming show players, and
// until then the firmware's defaults hold.
class POCKETLINK_EXPORT Cx3ProtocolValues
{
public:
    static constexpr char DefaultIdentityPrefix[] = "QL";
    static constexpr char DefaultBootloaderEraseArgument[] = "0000FFFF";

    // Two printable characters that open a show player's manufacturer id.
    static QByteArray identityPrefix();
    static void setIdentityPrefix(const QByteArray& prefix);

    // Eight hexadecimal digits sent after the erase command.
    static QByteArray bootloaderEraseArgument();
    static void setBootloaderEraseArgument(const QByteArray& argument);
};

#endif
