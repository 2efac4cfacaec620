/*
 * Gives the members bodies that keep the object valid without doing any work. Only
 * checkForUpdates() changes state, and no signal is emitted, so a caller must not wait for a
 * result.
 */
#include "updater.h"

// This first form holds no update-check tools yet: a check fetches nothing
// and every per-product operation finds no tool for its key.

Updater* Updater::instance()
{
    // The static is initialised once, on the first call, and the object is never deleted, so the
    // pointer stays valid until the process ends.
    static Updater* const theUpdater = new Updater();
    return theUpdater;
}

Updater::Updater()
    : QObject(nullptr)
    , userInitiated(false)
    , downloadCounter(0)
{
}

void Updater::checkForUpdates(bool initiatedByUser, bool applyStoredProxy)
{
    Q_UNUSED(applyStoredProxy)
    userInitiated = initiatedByUser;
    downloadCounter = 0;
}

void Updater::getVersionInfo(const QString&, bool) {}
int Updater::setProxy(const QString&, const QString&, int, const QString&, const QString&) { return -1; }
void Updater::clearProxy(const QString&) {}
void Updater::checkForUpdate(const QString&, uint, uint, uint, uint) {}
void Updater::checkForUpdate(const QString&, quint64) {}
QString Updater::versionFilePath(const QString&) { return QString(); }

// The slots need bodies even when empty: the code moc generates calls them by name and would not
// link without them.
void Updater::handleVDPNoUpdateAvailable(QString, QString) {}
void Updater::handleVDPUnableToRetrieveFile() {}
void Updater::handleVDPFileDownloadSuccess() {}
void Updater::handleCX3FileDownloadSuccess() {}
void Updater::handleVPXFileDownloadSuccess() {}
void Updater::handleLWProFileDownloadSuccess() {}
void Updater::handleFlarionHXTFileDownloadSuccess() {}
void Updater::handleOBXFileDownloadSuccess() {}
void Updater::noteDownloadSuccess() {}
