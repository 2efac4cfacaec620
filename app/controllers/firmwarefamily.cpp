/*
 * Holds a constant row for each firmware family and turns it into settings keys, stored versions
 * and translated log lines. Callers fetch a row by id or by device type. The rows contain no
 * release numbers: version queries read QSettings again, so they see what storeLatest wrote last.
 * Writing and reading share one layout, in which a family that counts by revision uses the major
 * key alone, so storeLatest and storedLatest must change together.
 */
#include "controllers/firmwarefamily.h"

#include "controllers/devicecodes.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

// The context has to match the one in the QT_TRANSLATE_NOOP marks of the table below. With another
// context no translation is found and the English source text comes back.
QString translated(const char* text)
{
    return QCoreApplication::translate("DeviceManager", text);
}

} // namespace

// Keeps the pointers without copying the texts, so whatever is passed in must outlive the object,
// as string literals do. labelText may be null, which labelPrefix() turns into an empty string.
FirmwareFamily::FirmwareFamily(Id id, int deviceType, const char* updaterKey, const char* prefix, const char* product,
                               const char* labelText, bool revision, bool onlyRevision, bool offerMajorOnly,
                               const char* finishedText, const char* newerText, const char* latestText)
    : familyId(id)
    , type(deviceType)
    , key(updaterKey)
    , settingsPrefix(prefix)
    , name(product)
    , shownPrefix(labelText)
    , ethernetRevision(revision)
    , revisionOnly(onlyRevision)
    , offersMajorOnly(offerMajorOnly)
    , finished(finishedText)
    , newer(newerText)
    , latest(latestText)
{
}

// Rows are found by position, so they must stand in the order of the Id enum: Cuebox3 is 0 and
// picks the first row, Omnibridge is 4 and picks the last. A new family needs an enum value, a row
// at the same place and an entry in the list of forDeviceType.
const FirmwareFamily& FirmwareFamily::get(Id id)
{
    // Built on the first call and kept until the process exits, so references handed out stay
    // valid. The texts are only marked here and translated when asked for. The three flags of a
    // row are ethernetRevision, revisionOnly and offersMajorOnly, in that order.
    static const FirmwareFamily families[] = {
        {Cuebox3, int(DeviceType::Cuebox3), "Cuebox3 Firmware", "cx3", QT_TRANSLATE_NOOP("DeviceManager", "Cuebox 3"),
         QT_TRANSLATE_NOOP("DeviceManager", "Cuebox 3 v"), false, false, false,
         QT_TRANSLATE_NOOP("DeviceManager", "** Finished checking for Cuebox 3 firmware update."),
         QT_TRANSLATE_NOOP("DeviceManager", "** New Cuebox3 firmware version %1 available"),
         QT_TRANSLATE_NOOP("DeviceManager", "** You have the latest Cuebox3 firmware version")},
        {VivraPlayer, int(DeviceType::VivraPlayer), "Vivra Player Firmware", "vpx",
         QT_TRANSLATE_NOOP("DeviceManager", "Vivra Player"), QT_TRANSLATE_NOOP("DeviceManager", "Vivra Player v"), false,
         false, false, QT_TRANSLATE_NOOP("DeviceManager", "** Finished checking for Vivra Player firmware update."),
         QT_TRANSLATE_NOOP("DeviceManager", "** New Vivra Player firmware version %1 available"),
         QT_TRANSLATE_NOOP("DeviceManager", "** You have the latest Vivra Player firmware version")},
        {LinkwellPro, int(DeviceType::LinkwellPro), "Linkwell Pro Firmware", "lwPro",
         QT_TRANSLATE_NOOP("DeviceManager", "Linkwell Pro"), nullptr, true, false, false,
         QT_TRANSLATE_NOOP("DeviceManager", "** Finished checking for Linkwell Pro firmware update."),
         QT_TRANSLATE_NOOP("DeviceManager", "** New Linkwell Pro firmware version V%1 available"),
         QT_TRANSLATE_NOOP("DeviceManager", "** You have the latest Linkwell Pro firmware version")},
        {FlarionHXT, int(DeviceType::FlarionHXT), "Flarion HXT Firmware", "flarionHxt",
         QT_TRANSLATE_NOOP("DeviceManager", "Flarion HXT"), nullptr, true, false, true,
         QT_TRANSLATE_NOOP("DeviceManager", "** Finished checking for Flarion HXT firmware update."),
         QT_TRANSLATE_NOOP("DeviceManager", "** New Flarion HXT firmware version V%1 available"),
         QT_TRANSLATE_NOOP("DeviceManager", "** You have the latest Flarion HXT firmware version")},
        {Omnibridge, int(DeviceType::Omnibridge), "Omnibridge Firmware", "obx",
         QT_TRANSLATE_NOOP("DeviceManager", "Omnibridge"), nullptr, true, true, true,
         QT_TRANSLATE_NOOP("DeviceManager", "** Finished checking for Omnibridge firmware update."),
         QT_TRANSLATE_NOOP("DeviceManager", "** New Omnibridge firmware version V%1 available"),
         QT_TRANSLATE_NOOP("DeviceManager", "** You have the latest Omnibridge firmware version")},
    };
    return families[id];
}

// The result points into the static table, so the caller must not delete it.
const FirmwareFamily* FirmwareFamily::forDeviceType(int deviceType)
{
    for (const Id id : {Cuebox3, VivraPlayer, LinkwellPro, FlarionHXT, Omnibridge}) {
        if (get(id).deviceType() == deviceType)
            return &get(id);
    }
    return nullptr;
}

QString FirmwareFamily::productName() const
{
    return translated(name);
}

QString FirmwareFamily::labelPrefix() const
{
    return shownPrefix ? translated(shownPrefix) : QString();
}

// Joins prefix and field with an underscore: "cx3" and "major" give "cx3_major". A changed prefix
// would no longer find the values stored under the old one.
QString FirmwareFamily::settingsKey(const char* field) const
{
    return QLatin1String(settingsPrefix) + QLatin1Char('_') + QLatin1String(field);
}

FirmwareFamily::Version FirmwareFamily::storedLatest() const
{
    QSettings settings;
    // A missing or non-numeric entry reads as 0, so an empty store gives 0.0.0, which
    // hasStoredLatest takes as nothing stored.
    const uint major = settings.value(settingsKey("major"), 0u).toUInt();
    if (revisionOnly)
        return {major, 0, 0};
    return {major, settings.value(settingsKey("minor"), 0u).toUInt(), settings.value(settingsKey("build"), 0u).toUInt()};
}

bool FirmwareFamily::hasStoredLatest() const
{
    const Version stored = storedLatest();
    return stored.major != 0 || stored.minor != 0 || stored.build != 0;
}

// Which arguments count depends on the family. For 1, 2, 7, 30 the Cuebox 3 stores major 1, minor
// 2 and build 30 and drops the revision, while the Omnibridge stores just the 7, under its major
// key.
void FirmwareFamily::storeLatest(quint32 major, quint32 minor, quint32 rev, quint32 build) const
{
    QSettings settings;
    // The Omnibridge's releases differ in their revision only: it is kept
    // where the others keep their major number.
    if (revisionOnly) {
        settings.setValue(settingsKey("major"), rev);
        return;
    }
    settings.setValue(settingsKey("major"), major);
    settings.setValue(settingsKey("minor"), minor);
    settings.setValue(settingsKey("build"), build);
}

// Cuts the numbers for the offer without touching the store: for the Flarion HXT a stored 5.1.2 is
// offered as 5.0.0.
FirmwareFamily::Version FirmwareFamily::offeredLatest() const
{
    const Version stored = storedLatest();
    if (offersMajorOnly)
        return {stored.major, 0, 0};
    return stored;
}

QString FirmwareFamily::urlKey() const
{
    return settingsKey("url");
}

QString FirmwareFamily::storedUrl() const
{
    return QSettings().value(urlKey(), QString()).toString();
}

void FirmwareFamily::storeUrl(const QString& url) const
{
    QSettings().setValue(urlKey(), url);
}

QString FirmwareFamily::finishedLine() const
{
    return translated(finished);
}

// Fills the %1 of the text with one number or with three: a stored 2.4.9 reads "2.4.9" for the
// Cuebox 3 but "2" for the Flarion HXT, whose text brings its own V.
QString FirmwareFamily::newerLine() const
{
    const Version stored = storedLatest();
    // The Ethernet families number their releases by revision alone.
    const QString version = ethernetRevision ? QString::number(stored.major)
                                             : QStringLiteral("%1.%2.%3").arg(stored.major).arg(stored.minor).arg(stored.build);
    return translated(newer).arg(version);
}

QString FirmwareFamily::latestLine() const
{
    return translated(latest);
}
