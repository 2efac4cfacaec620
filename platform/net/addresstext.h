#ifndef VERDALO_ADDRESSTEXT_H
#define VERDALO_ADDRESSTEXT_H

#include <QtGlobal>

namespace Verdalo {
namespace Net {

// Conversions between IPv4 address texts and 32-bit values, written to behave
// like the classic socket-library text conversion that the Raylink protocol
// was defined with. Values are in host order: the first octet of the text is
// the most significant byte, the form QHostAddress takes and gives.
//
// Accepted texts: one to four parts separated by dots, each part decimal,
// octal (leading 0) or hexadecimal (leading 0x or 0X); the last part fills
// the bytes that the earlier parts leave ("10.1" is 10.0.0.1). The text ends
// at its NUL or at the first white space; anything else makes it invalid.

// The value that the classic conversion returns for a text it cannot read.
// It is also what "255.255.255.255" gives, so callers cannot tell the two
// apart; the Raylink requests rely on exactly that.
const quint32 AddressNone = 0xFFFFFFFFu;

// The classic conversion: the address, or AddressNone when the text is not
// an address (a null pointer included).
quint32 addressFromText(const char* text);

// The same grammar, but telling failure apart from the limited broadcast
// address: true and the value in *address when the text is an address.
bool parseAddressText(const char* text, quint32* address);

// Writes the dotted decimal form of a host-order address with its NUL into
// text, which must hold at least AddressTextSize bytes; returns its length.
const int AddressTextSize = 16;
int formatAddressText(quint32 address, char* text);

} // namespace Net
} // namespace Verdalo

#endif
