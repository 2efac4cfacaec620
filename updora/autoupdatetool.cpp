#include "autoupdatetool.h"

#include "appvers.h"
#include "rlsvers.h"
#include "xmlnestingcheck.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <tuple>

namespace ZRCommonUtils {

namespace {

// Request ids are unique across every tool of the process, so a line in the
// diagnostic output names one request without doubt.
int nextRequestId()
{
    static std::atomic<int> counter{1};
    return counter++;
}

Q_LOGGING_CATEGORY(lcUpdater, "verdalo.updater")

const qint64 ReadBufferSize = 64 * 1024;

void writeLine(const QString& line)
{
    qCDebug(lcUpdater).noquote() << line;
}

} // namespace

AutoUpdateTool::AutoUpdateTool(QObject* parent)
    : QObject(parent)
    , http(new QNetworkAccessManager(this))
    , busyTimer(new QTimer(this))
{
    busyTimer->setSingleShot(true);
    connect(busyTimer, &QTimer::timeout, this, &AutoUpdateTool::checkBusy);
}

AutoUpdateTool::~AutoUpdateTool()
{
    // The reply goes with the access manager; it must not call back into a
    // tool that is half destroyed.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
    }
}

void AutoUpdateTool::setHost(const QString& value)
{
    host = value;
}

QString AutoUpdateTool::Host() const
{
    return host;
}

void AutoUpdateTool::setUpdateFile(QString file)
{
    updateFile = file;
}

QString AutoUpdateTool::UpdateFile() const
{
    return updateFile;
}

int AutoUpdateTool::setProxy(const QString& proxyHost, int port, const QString& user, const QString& password)
{
    http->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxyHost, quint16(port), user, password));
    // The password stays out of the diagnostic output.
    const int id = nextRequestId();
    writeLine(QStringLiteral("AUT:setProxy - returned %1").arg(id));
    return id;
}

int AutoUpdateTool::setProxy(const QString& proxyHost)
{
    http->setProxy(QNetworkProxy(QNetworkProxy::HttpCachingProxy, proxyHost));
    const int id = nextRequestId();
    writeLine(QStringLiteral("AUT:setProxy - returned %1").arg(id));
    return id;
}

int AutoUpdateTool::clearProxy()
{
    http->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    const int id = nextRequestId();
    writeLine(QStringLiteral("AUT:clearProxy - returned %1").arg(id));
    return id;
}

void AutoUpdateTool::setMaxFileSize(qint64 bytes)
{
    sizeLimit = qMax<qint64>(0, bytes);
}

qint64 AutoUpdateTool::maxFileSize() const
{
    return sizeLimit;
}

void AutoUpdateTool::getVersionInfo()
{
    if (busy) {
        writeLine(QStringLiteral("AUT: getVersionInfo - already busy, returning"));
        return;
    }
    cleanup();
    downloadFile = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/updora-XXXXXX.xml"), this);
    if (!downloadFile->open()) {
        cleanup();
        writeLine(QStringLiteral("AUT: getVersionInfo - failed to open tempfile"));
        return;
    }
    busy = true;
    startRequest();
    busyTimer->start(busyTimeoutMs);
}

void AutoUpdateTool::startRequest()
{
    // Naming the host and the GET each count as a request, so the diagnostic
    // line names two ids, as it always has.
    const int hostId = nextRequestId();
    requestId = nextRequestId();
    statusAccepted = false;
    bodyLost = false;
    tooLarge = false;
    bodyReceived = 0;
    httpErrorText.clear();

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(80);
    url.setPath(updateFile);
    QNetworkRequest request(url);
    // A version file is only ever taken from where it was asked for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* started = http->get(request);
    reply = started;
    // Whatever the server sends, the access manager holds no more than this
    // ahead of what is read here, and the time-out is never stuck behind it.
    started->setReadBufferSize(ReadBufferSize);
    connect(started, &QNetworkReply::metaDataChanged, this, [this, started] {
        if (started != reply)
            return;
        const QVariant status = started->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            handleReadResponseHeader(status.toInt());
        bool announced = false;
        const qint64 length = started->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
        if (announced && length > sizeLimit && statusAccepted)
            refuseTooLarge(length);
    });
    connect(started, &QNetworkReply::readyRead, this, [this, started] {
        if (started != reply)
            return;
        storeBody(started);
        if (bodyLost || tooLarge)
            abortRequest();
    });
    connect(started, &QNetworkReply::finished, this, [this, started] { handleReplyFinished(started); });

    writeLine(QStringLiteral("AUT: Get version info, ids: %1 %2").arg(hostId).arg(requestId));
}

void AutoUpdateTool::abortRequest()
{
    // Aborting finishes the reply at once; handleReplyFinished then reports.
    // From inside one of the reply's own signals the abort waits for the
    // signal to return, as the access manager cannot end a transfer that is
    // handing over data at that moment.
    if (!reply)
        return;
    const QPointer<QNetworkReply> running(reply);
    QMetaObject::invokeMethod(
        this, [this, running] {
            if (running && running == reply)
                running->abort();
        },
        Qt::QueuedConnection);
}

void AutoUpdateTool::refuseTooLarge(qint64 size)
{
    if (tooLarge)
        return;
    tooLarge = true;
    writeLine(QStringLiteral("AUT: version file of %1 bytes or more is over the limit of %2 bytes, not read")
                  .arg(size)
                  .arg(sizeLimit));
    abortRequest();
}

void AutoUpdateTool::storeBody(QNetworkReply* source)
{
    // The body of a refused response is no version file; it is only drained.
    // Neither is one past the size limit: from then on nothing is kept.
    const QByteArray data = source->readAll();
    if (data.isEmpty() || !downloadFile || !statusAccepted || tooLarge)
        return;
    bodyReceived += data.size();
    if (bodyReceived > sizeLimit) {
        refuseTooLarge(bodyReceived);
        return;
    }
    if (downloadFile->write(data) != data.size())
        bodyLost = true;
}

void AutoUpdateTool::handleReplyFinished(QNetworkReply* finished)
{
    if (finished != reply)
        return;
    reply = nullptr;
    finished->disconnect(this);
    finished->deleteLater();

    bool error = finished->error() != QNetworkReply::NoError;
    httpErrorText = finished->errorString();
    if (!error) {
        storeBody(finished);
        // A refused response that ended before its abort came round, or a
        // body that could not be kept whole, ends as the abort would have.
        if (!statusAccepted || bodyLost || tooLarge) {
            error = true;
            httpErrorText = tr("Operation canceled");
        }
    }
    handleHttpRequestFinished(requestId, error);
    handleDone(error);
}

void AutoUpdateTool::checkBusy()
{
    if (!busy)
        return;
    writeLine(QStringLiteral("AUT: Busy Timer fired - emitting unable to retrieve file signal."));
    // Not from inside a signal of the reply: it can end at once, however
    // much data is still arriving.
    if (reply)
        reply->abort();
}

void AutoUpdateTool::handleReadResponseHeader(int statusCode)
{
    statusAccepted = statusCode == 200;
    if (statusAccepted)
        return;
    writeLine(QStringLiteral("AUT:handleReadResponseHeader - error got status code: %1").arg(statusCode));
    abortRequest();
}

void AutoUpdateTool::handleHttpRequestFinished(int /*requestId*/, bool error)
{
    // Nothing else is ever queued behind the one GET, so there is nothing to
    // drop here.
    if (error)
        writeLine(QStringLiteral("AUT:handleHttpRequestFinished - error: %1").arg(httpErrorText));
}

void AutoUpdateTool::handleDone(bool error)
{
    busy = false;
    // Everything is settled before the signal: a listener may start the next
    // fetch from inside it.
    if (error) {
        cleanup();
        writeLine(QStringLiteral("AUT:handleDone - had error code, emitting unable to retrieve file signal"));
        emit unableToRetrieveFile();
        return;
    }
    parseAppVersFile();
    cleanup();
    writeLine(QStringLiteral("AUT:handleDone - no errors, emitting fileDownloadSuccess"));
    emit fileDownloadSuccess();
}

void AutoUpdateTool::cleanup()
{
    busy = false;
    busyTimer->stop();
    delete downloadFile;
    downloadFile = nullptr;
    requestId = -1;
}

void AutoUpdateTool::parseAppVersFile()
{
    if (!downloadFile)
        return;
    downloadFile->close();
    if (!downloadFile->open())
        return;
    const QByteArray content = downloadFile->readAll();
    downloadFile->close();
    // A file with more attributes on an element than the stream reader can
    // look over in time, or nested too deep for the DOM reader, counts as
    // one that is not well-formed: nothing of it is read.
    if (!XmlNestingCheck::passes(content))
        return;
    QDomDocument document(QStringLiteral("mydocument"));
    if (!document.setContent(content))
        return;

    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("Application"))
        return;
    const QString name = root.attribute(QStringLiteral("name"));
    // The newest check's file holds: what an earlier one said is dropped.
    delete applications.take(name);
    auto* application = new AppVers(this);
    application->setAppName(name);
    applications.insert(name, application);
    for (QDomElement os = root.firstChildElement(QStringLiteral("OS")); !os.isNull();
         os = os.nextSiblingElement(QStringLiteral("OS")))
        application->parseOs(os);
}

void AutoUpdateTool::checkForUpdate(QString appName, uint releaseType, uint major, uint minor, uint rev, uint build)
{
    const AppVers* application = applications.value(appName);
    if (!application) {
        writeLine(QStringLiteral("AUT::checkForUpdate() No version information for application named %1").arg(appName));
        return;
    }
    RlsVers newest;
    uint newestType = 0;
    if (!application->findNewestRelease(releaseType, newest, newestType)) {
        writeLine(QStringLiteral("AUT::checkForUpdate() No version information for this release and/or OS type."));
        return;
    }

    emit updateLatestVersion(newest.majorNumber(), newest.minorNumber(), newest.revNumber(), newest.buildNumber());

    // The release types take no part: only the four numbers are compared.
    const bool newer = std::make_tuple(newest.majorNumber(), newest.minorNumber(), newest.revNumber(), newest.buildNumber())
        > std::make_tuple(quint32(major), quint32(minor), quint32(rev), quint32(build));
    if (newer) {
        emit updateAvailable(versionText(newest.majorNumber(), newest.minorNumber(), newest.revNumber(),
                                         newest.buildNumber(), newestType),
                             newest.urlString());
    } else {
        emit noUpdateAvailable(versionText(major, minor, rev, build, releaseType), newest.urlString());
    }
}

QString AutoUpdateTool::releaseTypeToString(uint releaseType)
{
    switch (releaseType) {
    case Alpha:
        return tr("a");
    case Beta:
        return tr("b");
    case RC:
        return tr("rc");
    case Gold:
        return tr("");
    default:
        return tr("Unknown");
    }
}

QString AutoUpdateTool::versionText(uint major, uint minor, uint rev, uint build, uint releaseType)
{
    return tr("%1.%2.%3 build %4%5")
        .arg(QString::number(major), QString::number(minor), QString::number(rev), QString::number(build),
             releaseTypeToString(releaseType));
}

QString AutoUpdateTool::getToolVersion()
{
    return QStringLiteral("%1.%2.%3").arg(0).arg(1).arg(1);
}

} // namespace ZRCommonUtils
