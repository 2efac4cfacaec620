#include "common/settingskeys.h"
#include "update/updater.h"

#include "autoupdatetool.h"
#include "proxypassword.h"

#include <QDate>
#include <QDateTime>
#include <QSettings>

using ZRCommonUtils::AutoUpdateTool;

const char* const Updater::DownloadHostKey = "update_host";
const char* const Updater::DefaultDownloadHost = "updates.lumivex.example";

// The proxy settings as stored, read once for all the fetches of a check.
struct Updater::StoredProxy
{
    bool use = false;
    QString host;
    int port = 8080;
    QString user;
    QString password;

    static StoredProxy read()
    {
        QSettings settings;
        StoredProxy proxy;
        proxy.use = settings.value(UpdaterKeys::UseProxy, false).toBool();
        proxy.host = settings.value(UpdaterKeys::ProxyHost, QString()).toString();
        proxy.port = settings.value(UpdaterKeys::ProxyPort, UpdaterKeys::DefaultProxyPort).toInt();
        proxy.user = settings.value(UpdaterKeys::ProxyUser, QString()).toString();
        // Only a proxy that is actually applied needs its password; asking
        // the keyring otherwise could make the desktop prompt for nothing.
        if (proxy.use && !proxy.host.isEmpty())
            proxy.password = Verdalo::ProxyPassword::read();
        return proxy;
    }
};

namespace {

// One product: its key (also the application name its version file
// carries), where its version file lies, and where each of its tool's
// signals goes. The program's own no-update and failure results pass through
// slots that know whether the user is waiting for them.
struct Product
{
    const char* key;
    const char* versionFile;
    void (Updater::*updateAvailable)(QString, QString);
    void (Updater::*noUpdateAvailable)(QString, QString);
    void (Updater::*unableToRetrieveFile)();
    void (Updater::*fileDownloadSuccess)();
    void (Updater::*latestVersion)(quint32, quint32, quint32, quint32);
};

const Product products[] = {
    {"VerdaloPro", "/software/VerdaloProVersions.xml", &Updater::VDPUpdateAvailable,
     &Updater::handleVDPNoUpdateAvailable, &Updater::handleVDPUnableToRetrieveFile,
     &Updater::handleVDPFileDownloadSuccess, nullptr},
    {"Cuebox3 Firmware", "/software/Cuebox3Versions.xml", &Updater::CX3UpdateAvailable,
     &Updater::CX3NoUpdateAvailable, &Updater::CX3UnableToRetrieveFile, &Updater::handleCX3FileDownloadSuccess,
     &Updater::updateLatestCX3Version},
    {"Vivra Player Firmware", "/software/VivraPlayerVersions.xml", &Updater::VPXUpdateAvailable,
     &Updater::VPXNoUpdateAvailable, &Updater::VPXUnableToRetrieveFile, &Updater::handleVPXFileDownloadSuccess,
     &Updater::updateLatestVPXVersion},
    {"Linkwell Pro Firmware", "/software/LinkwellProVersions.xml", &Updater::LWProUpdateAvailable,
     &Updater::LWProNoUpdateAvailable, &Updater::LWProUnableToRetrieveFile,
     &Updater::handleLWProFileDownloadSuccess, &Updater::updateLatestLWProVersion},
    {"Flarion HXT Firmware", "/software/FlarionHXTVersions.xml", &Updater::FlarionHXTUpdateAvailable,
     &Updater::FlarionHXTNoUpdateAvailable, &Updater::FlarionHXTUnableToRetrieveFile,
     &Updater::handleFlarionHXTFileDownloadSuccess, &Updater::updateLatestFlarionHXTVersion},
    {"Omnibridge Firmware", "/software/OmnibridgeVersions.xml", &Updater::OBXUpdateAvailable,
     &Updater::OBXNoUpdateAvailable, &Updater::OBXUnableToRetrieveFile, &Updater::handleOBXFileDownloadSuccess,
     &Updater::updateLatestOBXVersion},
};

QString downloadHost()
{
    return QSettings()
        .value(QLatin1String(Updater::DownloadHostKey), QLatin1String(Updater::DefaultDownloadHost))
        .toString();
}

QDateTime epoch()
{
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

} // namespace

Updater* Updater::instance()
{
    static Updater* const theUpdater = new Updater();
    return theUpdater;
}

Updater::Updater()
    : QObject(nullptr)
    , userInitiated(false)
    , downloadCounter(0)
{
    const QString host = downloadHost();
    for (const Product& product : products) {
        const QString key = QLatin1String(product.key);
        const QString path = QLatin1String(product.versionFile);
        if (tools.contains(key) || path.isEmpty())
            continue;
        // Children of the updater, which lives as long as the process.
        auto* tool = new AutoUpdateTool(this);
        connect(tool, &AutoUpdateTool::updateAvailable, this, product.updateAvailable);
        connect(tool, &AutoUpdateTool::noUpdateAvailable, this, product.noUpdateAvailable);
        connect(tool, &AutoUpdateTool::unableToRetrieveFile, this, product.unableToRetrieveFile);
        connect(tool, &AutoUpdateTool::fileDownloadSuccess, this, product.fileDownloadSuccess);
        if (product.latestVersion)
            connect(tool, &AutoUpdateTool::updateLatestVersion, this, product.latestVersion);
        tool->setHost(host);
        tool->setUpdateFile(path);
        tools.insert(key, tool);
    }
}

void Updater::checkForUpdates(bool initiatedByUser, bool applyStoredProxy)
{
    userInitiated = initiatedByUser;
    downloadCounter = 0;

    QSettings settings;
    QDateTime lastCheck = settings.value(UpdaterKeys::LastCheck, epoch()).toDateTime();
    // A damaged value must not count as "checked today" for ever.
    if (!lastCheck.isValid())
        lastCheck = epoch();
    const int interval = settings.value(UpdaterKeys::UpdateInterval, UpdaterKeys::DefaultUpdateInterval).toInt();
    const bool noAutomaticCheck = settings.value(UpdaterKeys::CheckUpdates, UpdaterKeys::DefaultCheckUpdates).toBool();

    if (noAutomaticCheck && !userInitiated)
        return;
    // Calendar days, so a check made late yesterday counts as a day ago; a
    // date in the future gives a negative count.
    const qint64 daysSinceLastCheck = lastCheck.toLocalTime().date().daysTo(QDate::currentDate());
    if (daysSinceLastCheck < interval && !userInitiated)
        return;

    StoredProxy proxy;
    if (applyStoredProxy)
        proxy = StoredProxy::read();
    for (AutoUpdateTool* tool : qAsConst(tools))
        fetch(tool, applyStoredProxy ? &proxy : nullptr);
}

void Updater::getVersionInfo(const QString& product, bool applyStoredProxy)
{
    AutoUpdateTool* tool = tools.value(product);
    if (!tool)
        return;
    StoredProxy proxy;
    if (applyStoredProxy)
        proxy = StoredProxy::read();
    fetch(tool, applyStoredProxy ? &proxy : nullptr);
}

void Updater::fetch(AutoUpdateTool* tool, const StoredProxy* proxy)
{
    if (proxy) {
        if (!proxy->use)
            tool->clearProxy();
        else if (!proxy->host.isEmpty())
            tool->setProxy(proxy->host, proxy->port, proxy->user, proxy->password);
    }
    // The host is a setting like any other: a change applies to the next
    // fetch without a restart.
    tool->setHost(downloadHost());
    bool readable = false;
    const qint64 limit = QSettings()
                             .value(UpdaterKeys::VersionFileSizeLimit, UpdaterKeys::DefaultVersionFileSizeLimit)
                             .toLongLong(&readable);
    tool->setMaxFileSize(readable && limit > 0 ? limit : UpdaterKeys::DefaultVersionFileSizeLimit);
    tool->getVersionInfo();
}

int Updater::setProxy(const QString& product, const QString& host, int port, const QString& user,
                      const QString& password)
{
    AutoUpdateTool* tool = tools.value(product);
    return tool ? tool->setProxy(host, port, user, password) : -1;
}

void Updater::clearProxy(const QString& product)
{
    if (AutoUpdateTool* tool = tools.value(product))
        tool->clearProxy();
}

void Updater::checkForUpdate(const QString& product, uint major, uint minor, uint rev, uint build)
{
    if (AutoUpdateTool* tool = tools.value(product))
        tool->checkForUpdate(product, AutoUpdateTool::Gold, major, minor, rev, build);
}

void Updater::checkForUpdate(const QString& product, quint64 packedVersion)
{
    checkForUpdate(product, uint((packedVersion >> 16) & 0xFF), uint((packedVersion >> 8) & 0xFF), 0,
                   uint(packedVersion & 0xFF));
}

QString Updater::versionFilePath(const QString& product)
{
    for (const Product& entry : products) {
        if (product.compare(QLatin1String(entry.key), Qt::CaseInsensitive) == 0)
            return QLatin1String(entry.versionFile);
    }
    return QString();
}

void Updater::handleVDPNoUpdateAvailable(QString version, QString url)
{
    if (userInitiated)
        emit VDPNoUpdateAvailable(version, url);
    emit logAppend(QStringLiteral("** Finished checking for Verdalo Pro update. No update available."));
}

void Updater::handleVDPUnableToRetrieveFile()
{
    // An automatic check fails silently; only a user who asked is told.
    if (userInitiated)
        emit VDPUnableToRetrieveFile();
}

void Updater::handleVDPFileDownloadSuccess()
{
    noteDownloadSuccess();
    emit VDPFileDownloadSuccess();
}

void Updater::handleCX3FileDownloadSuccess()
{
    noteDownloadSuccess();
    emit CX3FileDownloadSuccess();
}

void Updater::handleVPXFileDownloadSuccess()
{
    noteDownloadSuccess();
    emit VPXFileDownloadSuccess();
}

void Updater::handleLWProFileDownloadSuccess()
{
    noteDownloadSuccess();
    emit LWProFileDownloadSuccess();
}

void Updater::handleFlarionHXTFileDownloadSuccess()
{
    noteDownloadSuccess();
    emit FlarionHXTFileDownloadSuccess();
}

void Updater::handleOBXFileDownloadSuccess()
{
    noteDownloadSuccess();
    emit OBXFileDownloadSuccess();
}

void Updater::noteDownloadSuccess()
{
    // A check counts as made once two version files have arrived; later
    // arrivals of the same check leave the time alone.
    ++downloadCounter;
    if (downloadCounter != 2)
        return;
    QSettings().setValue(UpdaterKeys::LastCheck, QDateTime::currentDateTime());
    emit updateLabelShouldReset();
}
