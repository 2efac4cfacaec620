#ifndef VERDALO_SERIALNUMBERTEXT_H
#define VERDALO_SERIALNUMBERTEXT_H

#include <QString>
#include <QtGlobal>

// Serial numbers as the serial-number list holds them: hexadecimal text as
// the senders pass it, without leading zeros, so a maker serial may have
// fewer than eight digits and an RDM UID fewer than twelve.
class SerialNumberText
{
public:
    // 1 to 8 hexadecimal digits (a maker serial), or 9 to 12 with an
    // optional ":" before the last eight (an RDM UID). Any other text,
    // blanks and signs included, answers false and leaves value 0.
    static bool parse(const QString& text, quint64& value);

    // A serial that names one fixture. 0 and the RDM broadcast UIDs (device
    // id FFFFFFFF) address every fixture of an output or of a maker, so
    // programming one address into them would readdress them all.
    static bool namesOneFixture(quint64 sn);

    // Hexadecimal digits and ":" only.
    static bool hasOnlySerialCharacters(const QString& text);
    // The number of hexadecimal digits, colons not counted.
    static int digitCount(const QString& text);
};

#endif
