/*
 * Declares a single shared object that starts fetches of version files and reports their outcome
 * by signals, not by return values. checkForUpdates() covers all products and getVersionInfo()
 * one; both end in fetch(), which sets proxy, host and size limit on the tool before it starts.
 * Products are addressed by their key, and an unknown key is ignored.
 */
#ifndef VERDALO_UPDATER_H
#define VERDALO_UPDATER_H

#include <QHash>
#include <QObject>
#include <QString>

namespace ZRCommonUtils {
class AutoUpdateTool;
}

// The program's one owner of the update-check tools: one per product (the
// program and five families of device firmware). It decides whether an
// automatic check is due, records when a check last succeeded and relays
// the tools' results as per-product signals.
class Updater : public QObject
{
    Q_OBJECT

public:
    static Updater* instance();

    // A user's check skips both the opt-out setting and the interval. An automatic one needs at
    // least the interval in calendar days: with 7, six days ago returns early and seven fetches.
    void checkForUpdates(bool userInitiated, bool applyStoredProxy);
    // Has no due test and leaves downloadCounter running, so its arrival counts together with
    // those of the last check.
    void getVersionInfo(const QString& product, bool applyStoredProxy);
    // Returns -1 for an unknown product. A later fetch with the stored proxy applied can replace
    // or clear what is set here.
    int setProxy(const QString& product, const QString& host, int port, const QString& user, const QString& password);
    void clearProxy(const QString& product);
    void checkForUpdate(const QString& product, uint major, uint minor, uint rev, uint build);
    // Unpacks one byte each for major, minor and build, with revision 0: 0x010203 becomes 1, 2, 0,
    // 3.
    void checkForUpdate(const QString& product, quint64 packedVersion);
    // Ignores case, unlike the other lookups by product; an unknown product gives an empty string.
    static QString versionFilePath(const QString& product);

    // The settings key of the web server that publishes the version files,
    // and its default until the real host is configured.
    static const char* const DownloadHostKey;
    static const char* const DefaultDownloadHost;

public Q_SLOTS:
    void handleVDPNoUpdateAvailable(QString version, QString url);
    void handleVDPUnableToRetrieveFile();
    void handleVDPFileDownloadSuccess();
    void handleCX3FileDownloadSuccess();
    void handleVPXFileDownloadSuccess();
    void handleLWProFileDownloadSuccess();
    void handleFlarionHXTFileDownloadSuccess();
    void handleOBXFileDownloadSuccess();

Q_SIGNALS:
    void VDPFileDownloadSuccess();
    void CX3FileDownloadSuccess();
    void VPXFileDownloadSuccess();
    void LWProFileDownloadSuccess();
    void FlarionHXTFileDownloadSuccess();
    void OBXFileDownloadSuccess();
    void VDPUpdateAvailable(QString version, QString url);
    void CX3UpdateAvailable(QString version, QString url);
    void VPXUpdateAvailable(QString version, QString url);
    void LWProUpdateAvailable(QString version, QString url);
    void FlarionHXTUpdateAvailable(QString version, QString url);
    void OBXUpdateAvailable(QString version, QString url);
    void VDPNoUpdateAvailable(QString version, QString url);
    void CX3NoUpdateAvailable(QString version, QString url);
    void VPXNoUpdateAvailable(QString version, QString url);
    void LWProNoUpdateAvailable(QString version, QString url);
    void FlarionHXTNoUpdateAvailable(QString version, QString url);
    void OBXNoUpdateAvailable(QString version, QString url);
    void VDPUnableToRetrieveFile();
    void CX3UnableToRetrieveFile();
    void VPXUnableToRetrieveFile();
    void LWProUnableToRetrieveFile();
    void FlarionHXTUnableToRetrieveFile();
    void OBXUnableToRetrieveFile();
    void updateLatestCX3Version(quint32 major, quint32 minor, quint32 rev, quint32 build);
    void updateLatestVPXVersion(quint32 major, quint32 minor, quint32 rev, quint32 build);
    void updateLatestLWProVersion(quint32 major, quint32 minor, quint32 rev, quint32 build);
    void updateLatestFlarionHXTVersion(quint32 major, quint32 minor, quint32 rev, quint32 build);
    void updateLatestOBXVersion(quint32 major, quint32 minor, quint32 rev, quint32 build);
    void updateLabelShouldReset();
    void logAppend(QString msg);

private:
    // Passed to fetch() as a pointer: null leaves the tool's proxy as it is.
    struct StoredProxy;

    Updater();
    void noteDownloadSuccess();
    void fetch(ZRCommonUtils::AutoUpdateTool* tool, const StoredProxy* proxy);

    // Set by checkForUpdates() and read when results arrive, so a late result is judged by the
    // latest call.
    bool userInitiated;
    int downloadCounter;
    QHash<QString, ZRCommonUtils::AutoUpdateTool*> tools;
};

#endif
