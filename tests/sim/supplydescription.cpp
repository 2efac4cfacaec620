/*
 * Reads the text of a --supply option and turns it into a supply configuration. parse() splits off
 * the variables, then takes the comma-separated fields, and leaves its results in the object for
 * config(), so it has to succeed first; after a failure some of them may already be replaced.
 * config() works in layers: the numbered() defaults, then the class chosen by the serial, then
 * what the text gave, so that a later layer overrides an earlier one.
 */
#include "supplydescription.h"

#include "rigcatalog.h"

#include <QRegularExpression>

namespace Verdalo {
namespace Testing {

namespace {

bool fail(QString* error, const QString& text)
{
    // The caller may pass no error string; the fixed false lets parse() return this call directly.
    if (error)
        *error = text;
    return false;
}

// Decimal, or hexadecimal after 0x, within max.
bool parseNumber(const QString& text, quint64 max, quint64* value)
{
    bool ok = false;
    const quint64 parsed = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                               ? text.mid(2).toULongLong(&ok, 16)
                               : text.toULongLong(&ok, 10);
    // The maximum itself is allowed, and *value stays untouched on failure. Digits A to F need the
    // prefix: 0x14C is 332, but 14C is refused.
    if (!ok || parsed > max)
        return false;
    *value = parsed;
    return true;
}

// The catalog class whose serials share the serial type (bits 24 to 31).
const SupplyClass& classOfSerial(quint32 serial)
{
    for (const SupplyClass& kind : RigCatalog::supplyClasses()) {
        // The plain supply is recognised by its address in the catalog, so references must be
        // handed on, not copies. It is skipped here because it is the fallback: 0x89000001 looks
        // for a class of type 0x89 and gets the plain one if there is none.
        if (&kind != &RigCatalog::plainSupply() && (kind.serialBase >> 24) == (serial >> 24))
            return kind;
    }
    return RigCatalog::plainSupply();
}

} // namespace

bool SupplyDescription::parse(const QString& text, QString* error)
{
    // The version text may hold colons of its own ("R:04"): only a tail of
    // ID=VALUE pairs after the last one is taken for variables.
    static const QRegularExpression withVariables(
        QStringLiteral("^(.*):([0-9A-Fa-fxX]+=[0-9A-Fa-fxX]+(?:,[0-9A-Fa-fxX]+=[0-9A-Fa-fxX]+)*)$"));
    // With "89000001,Stage,R:04:332=2520" the head becomes "89000001,Stage,R:04" and the tail
    // "332=2520". Without a tail of pairs the whole text stays in the head.
    QString head = text;
    QString tail;
    const QRegularExpressionMatch match = withVariables.match(text);
    if (match.hasMatch()) {
        head = match.captured(1);
        tail = match.captured(2);
    }

    const QStringList fields = head.split(QLatin1Char(','));
    QString serialText = fields.at(0).trimmed();
    if (serialText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        serialText = serialText.mid(2);
    bool ok = false;
    const quint64 parsedSerial = serialText.toULongLong(&ok, 16);
    // Parsing in 64 bits lets a serial such as 100000000 be seen as too large instead of losing
    // its top digit.
    if (serialText.isEmpty() || !ok || parsedSerial > 0xFFFFFFFFu)
        return fail(error,
                    QStringLiteral("--supply %1: the serial number must be 1 to 8 hexadecimal digits").arg(text));
    serial = quint32(parsedSerial);
    name = fields.size() > 1 ? fields.at(1).toLatin1() : QByteArray();
    // Commas from the third field on belong to the version text, so the pieces are joined again.
    versionText = fields.size() > 2 ? fields.mid(2).join(QLatin1Char(',')).toLatin1() : QByteArray();

    variables.clear();
    if (!tail.isEmpty()) {
        for (const QString& pair : tail.split(QLatin1Char(','))) {
            // The pattern guarantees an equals sign in each pair, but not valid numbers: "1F=2"
            // matches and is refused by parseNumber().
            const int equals = pair.indexOf(QLatin1Char('='));
            quint64 id = 0;
            quint64 value = 0;
            if (!parseNumber(pair.left(equals), 0xFFFF, &id)
                || !parseNumber(pair.mid(equals + 1), 0xFFFFFFFFu, &value))
                return fail(error, QStringLiteral("--supply %1: %2 is not ID=VALUE (ID up to 65535, VALUE up to "
                                                  "4294967295)")
                                       .arg(text, pair));
            variables.append({quint16(id), quint32(value)});
        }
    }
    return true;
}

SupplyConfig SupplyDescription::config(int n) const
{
    const SupplyClass& kind = classOfSerial(serial);
    // The number n still decides address, MAC and universe; the outputs start without fixtures,
    // and the serial is replaced next.
    SupplyConfig config = SupplyConfig::numbered(n, kind.protocolVersion, kind.portCount, 0);
    config.serial = serial;
    config.versionText = versionText.isEmpty() ? QByteArray(kind.versionText) : versionText;
    if (!name.isEmpty())
        config.name = name;
    else if (&kind != &RigCatalog::plainSupply())
        config.name = "Sim " + QByteArray(kind.name) + ' ' + QByteArray::number(n);
    for (const auto& variable : kind.variables)
        config.variables.insert(variable.first, variable.second);
    // A negative number means the class has no such variable.
    if (kind.protocolVariable >= 0)
        config.variables.insert(quint16(kind.protocolVariable), quint32(kind.protocolVersion));
    if (kind.portCountVariable >= 0)
        config.variables.insert(quint16(kind.portCountVariable), quint32(kind.portCount));
    // Inserted last because insert() replaces an existing value: a variable in the text wins over
    // the class's own, and the last of two equal IDs counts.
    for (const auto& variable : variables)
        config.variables.insert(variable.first, variable.second);
    return config;
}

QString SupplyDescription::syntaxHelp()
{
    return QStringLiteral(
        "A supply by its serial: SERIAL[,NAME[,VERSION]][:ID=VALUE,...], serial in hexadecimal, the device\n"
        "variables in decimal or 0x hexadecimal; the serial's type chooses the class (0x89... a Flarion HXT).\n"
        "Such supplies are numbered after the others, e.g.\n"
        "  --supply \"0x89000001,Stage,Flarion HXT #:FHX V16.02:332=2520\"\n");
}

} // namespace Testing
} // namespace Verdalo
