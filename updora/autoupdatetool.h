#ifndef ZRCOMMONUTILS_AUTOUPDATETOOL_H
#define ZRCOMMONUTILS_AUTOUPDATETOOL_H

#include "updoraglobal.h"

#include <QHash>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QTimer;

namespace ZRCommonUtils {

class AppVers;
class AutoUpdateToolTestAccess;

// Stands for one product: fetches the product's XML version file over HTTP
// (directly or through a proxy), keeps what it says, and tells a caller
// whether a newer release than the caller's own exists.
//
// Use: setHost and setUpdateFile, optionally setProxy or clearProxy, then
// getVersionInfo; after fileDownloadSuccess (or unableToRetrieveFile) call
// checkForUpdate, which only consults what has been fetched so far.
class UPDORA_EXPORT AutoUpdateTool : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString host_name READ Host WRITE setHost)
    Q_PROPERTY(QString update_file_name READ UpdateFile WRITE setUpdateFile)

public:
    // 0 Alpha, 1 Beta, 2 RC, 3 Gold: a higher number is more final.
    enum ReleaseType { Alpha = 0, Beta = 1, RC = 2, Gold = 3 };

    explicit AutoUpdateTool(QObject* parent = nullptr);
    ~AutoUpdateTool() override;

    void setHost(const QString& host);
    QString Host() const;
    void setUpdateFile(QString file);
    QString UpdateFile() const;

    // Proxy settings apply to every fetch started after the call. Each
    // returns a request id and writes it to the diagnostic output.
    int setProxy(const QString& host, int port, const QString& user, const QString& password);
    int setProxy(const QString& host);
    int clearProxy();

    // The largest version file taken, in bytes; a larger one (announced or
    // as it arrives) fails the fetch and is not read. Applies to fetches
    // started after the call.
    static constexpr qint64 DefaultMaxFileSize = 1024 * 1024;
    void setMaxFileSize(qint64 bytes);
    qint64 maxFileSize() const;

    void getVersionInfo();
    void checkForUpdate(QString appName, uint releaseType, uint major, uint minor, uint rev, uint build);

    static QString releaseTypeToString(uint releaseType);
    QString getToolVersion();

Q_SIGNALS:
    void fileDownloadSuccess();
    void unableToRetrieveFile();
    void updateAvailable(QString version, QString url);
    void noUpdateAvailable(QString version, QString url);
    void updateLatestVersion(quint32 latestMajor, quint32 latestMinor, quint32 latestRev, quint32 latestBuild);

private Q_SLOTS:
    void checkBusy();
    void handleHttpRequestFinished(int requestId, bool error);
    void handleReadResponseHeader(int statusCode);
    void handleDone(bool error);

private:
    friend class AutoUpdateToolTestAccess;

    void cleanup();
    void parseAppVersFile();
    void startRequest();
    void abortRequest();
    void refuseTooLarge(qint64 size);
    void storeBody(QNetworkReply* source);
    void handleReplyFinished(QNetworkReply* finished);
    static QString versionText(uint major, uint minor, uint rev, uint build, uint releaseType);

    QString host;
    QString updateFile;
    QHash<QString, AppVers*> applications;
    QNetworkAccessManager* http;
    QTemporaryFile* downloadFile = nullptr;
    bool busy = false;
    int requestId = -1;

    // The reply of the fetch under way; null between fetches.
    QNetworkReply* reply = nullptr;
    // The response head said 200; anything else never reaches the model.
    bool statusAccepted = false;
    // Part of the body could not be written to the download file; a partial
    // file must not be read as the whole one.
    bool bodyLost = false;
    // The body went past the size limit, or announced that it would.
    bool tooLarge = false;
    qint64 bodyReceived = 0;
    qint64 sizeLimit = DefaultMaxFileSize;
    QString httpErrorText;
    // Restarted by every fetch and stopped when it ends, so a fetch is only
    // ever timed out by its own limit.
    QTimer* busyTimer;
    int busyTimeoutMs = 10000;
};

} // namespace ZRCommonUtils

#endif
