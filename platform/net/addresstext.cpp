/*
 * Reads and writes IPv4 address texts. parseAddressText collects up to four numbers through
 * readPart, checks each against the room its position leaves, and joins them; addressFromText
 * wraps it and turns failure into AddressNone. Results are stored only on success.
 */
#include "addresstext.h"

namespace Verdalo {
namespace Net {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Reads one part starting at *cursor and leaves the cursor after it.
bool readPart(const char** cursor, quint32* part)
{
    const char* p = *cursor;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        // The zero is not skipped, so a lone "0" still has a digit; "0x" with nothing after it
        // fails below.
        base = 8;
    }
    const char* digitsStart = p;
    quint64 value = 0;
    for (int digit = digitValue(*p, base); digit >= 0; digit = digitValue(*p, base)) {
        value = value * quint64(base) + quint64(digit);
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is.
        if (value > 0xFFFFFFFFull)
            return false;
        ++p;
    }
    // A digit that the base does not allow (8 or 9 in an octal part) is not a
    // terminator but an error.
    if (p == digitsStart || (*p >= '0' && *p <= '9'))
        return false;
    *part = quint32(value);
    *cursor = p;
    return true;
}

} // namespace

bool parseAddressText(const char* text, quint32* address)
{
    if (!text)
        return false;
    quint32 parts[4] = {};
    int count = 0;
    const char* p = text;
    for (;;) {
        if (count == 4 || !readPart(&p, &parts[count]))
            return false;
        ++count;
        if (*p != '.')
            break;
        ++p;
    }
    if (*p != '\0' && !isSpace(*p))
        return false;

    // Every part but the last is one byte; the last fills what is left.
    for (int i = 0; i < count - 1; ++i) {
        if (parts[i] > 0xFF)
            return false;
    }
    // Indexed by count - 1: with two parts the last fills three bytes and may reach 0xFFFFFF.
    static const quint32 lastPartLimit[4] = {0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFu, 0xFFu};
    const quint32 last = parts[count - 1];
    if (last > lastPartLimit[count - 1])
        return false;

    // For "10.1.2" this joins 2, 10 << 24 and 1 << 16 into 10.1.0.2.
    quint32 value = last;
    for (int i = 0; i < count - 1; ++i)
        value |= parts[i] << (24 - 8 * i);
    *address = value;
    return true;
}

quint32 addressFromText(const char* text)
{
    quint32 address = 0;
    return parseAddressText(text, &address) ? address : AddressNone;
}

int formatAddressText(quint32 address, char* text)
{
    int length = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned octet = (address >> shift) & 0xFFu;
        // Leading zeros are left out, as "010" would read back as octal 8.
        if (octet >= 100)
            text[length++] = char('0' + octet / 100);
        if (octet >= 10)
            text[length++] = char('0' + (octet / 10) % 10);
        text[length++] = char('0' + octet % 10);
        if (shift > 0)
            text[length++] = '.';
    }
    text[length] = '\0';
    return length;
}

} // namespace Net
} // namespace Verdalo
