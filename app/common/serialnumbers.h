#ifndef VERDALO_SERIALNUMBERS_H
#define VERDALO_SERIALNUMBERS_H

#include <QString>
#include <QtGlobal>

class QLineEdit;
class QSpinBox;

// The text forms of a fixture's 64-bit serial number. The maker's fixtures
// carry a 32-bit serial (upper half 0), written as eight hexadecimal digits;
// RDM fixtures carry a 48-bit UID, written as the manufacturer id, a colon
// and the device id ("1234:000000AB").

// Eight upper-case hexadecimal digits when the upper half is 0; otherwise
// the upper half (at least four digits), ":" and the lower half (eight).
QString serialNumberToString(quint64 sn);

// Reads the two accepted forms: four hexadecimal digits, ":" and eight
// hexadecimal digits (an RDM UID), or exactly eight hexadecimal digits (a
// maker serial). Any other text answers false. out is set to 0 first and
// keeps 0 on failure.
bool serialFromText(quint64& out, const QString& text);

// serialFromText on the edit's text. The fixture configuration frame and the
// fixture entry dialog read their serial number fields with it.
bool serialFromLineEdit(quint64& out, QLineEdit* edit);

// The four hexadecimal byte editors of a serial-number search, most
// significant byte first: out = byte3 × 2^24 + byte2 × 2^16 + byte1 × 2^8 +
// byte0 (upper half 0). Always true.
bool serialFromHexSpinBoxes(quint64& out, QSpinBox* byte3, QSpinBox* byte2, QSpinBox* byte1, QSpinBox* byte0);

#endif
