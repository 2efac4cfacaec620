#ifndef VERDALO_FIRMWAREFAMILY_H
#define VERDALO_FIRMWAREFAMILY_H

#include <QString>
#include <QtGlobal>

// One family of controller firmware whose newest release the program learns
// from a version file: which controllers belong to it, under which key the
// updater fetches its file, the settings that keep what the newest release
// said, and the texts the controller manager shows for it. A controller
// connected later is judged against the stored values without a new fetch.
class FirmwareFamily
{
public:
    enum Id { Cuebox3, VivraPlayer, LinkwellPro, FlarionHXT, Omnibridge };

    struct Version
    {
        uint major;
        uint minor;
        uint build;
    };

    static const FirmwareFamily& get(Id id);
    // Null for a device type that belongs to no family.
    static const FirmwareFamily* forDeviceType(int deviceType);

    Id id() const { return familyId; }
    int deviceType() const { return type; }
    // The product key of the updater and the application name in the
    // version file.
    QString updaterKey() const { return QLatin1String(key); }
    // The name shown to the user ("Cuebox 3").
    QString productName() const;
    // Ethernet controllers report a revision inside their version text
    // instead of a packed firmware version.
    bool usesEthernetRevision() const { return ethernetRevision; }
    // What the firmware label shows in front of a USB controller's
    // version ("Cuebox 3 v"); empty for the Ethernet families, whose label
    // is the version text itself.
    QString labelPrefix() const;

    // The newest release as stored. The Omnibridge keeps its revision
    // alone, as the major number.
    Version storedLatest() const;
    // Whether a version file has put a non-zero release into the store.
    bool hasStoredLatest() const;
    void storeLatest(quint32 major, quint32 minor, quint32 rev, quint32 build) const;
    // The newest release as the update question offers it.
    Version offeredLatest() const;
    QString urlKey() const;
    QString storedUrl() const;
    void storeUrl(const QString& url) const;

    // The log lines of a finished check, of a newer release for the
    // controller and of a controller that is up to date, translated.
    QString finishedLine() const;
    QString newerLine() const;
    QString latestLine() const;

private:
    FirmwareFamily(Id id, int deviceType, const char* key, const char* prefix, const char* name,
                   const char* labelPrefix, bool ethernetRevision, bool revisionOnly, bool offersMajorOnly,
                   const char* finished, const char* newer, const char* latest);
    QString settingsKey(const char* field) const;

    Id familyId;
    int type;
    const char* key;
    const char* settingsPrefix;
    const char* name;
    const char* shownPrefix;
    bool ethernetRevision;
    bool revisionOnly;
    bool offersMajorOnly;
    const char* finished;
    const char* newer;
    const char* latest;
};

#endif
