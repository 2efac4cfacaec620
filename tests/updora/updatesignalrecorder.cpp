/*
 * Turns the tool's signals into text lines; that list is the only state, and the count of ended
 * fetches is worked out from it.
 */
#include "updatesignalrecorder.h"

#include "autoupdatetool.h"

using ZRCommonUtils::AutoUpdateTool;

namespace Verdalo {
namespace Testing {

// The tool becomes the parent and deletes the recorder with itself, so an owner of both must drop
// the recorder first.
UpdateSignalRecorder::UpdateSignalRecorder(AutoUpdateTool* tool)
    : QObject(tool)
{
    connect(tool, &AutoUpdateTool::fileDownloadSuccess, this,
            [this] { recorded.append(QStringLiteral("fileDownloadSuccess")); });
    connect(tool, &AutoUpdateTool::unableToRetrieveFile, this,
            [this] { recorded.append(QStringLiteral("unableToRetrieveFile")); });
    connect(tool, &AutoUpdateTool::updateLatestVersion, this,
            [this](quint32 major, quint32 minor, quint32 rev, quint32 build) {
                recorded.append(QStringLiteral("latest %1.%2.%3.%4").arg(major).arg(minor).arg(rev).arg(build));
            });
    // One arg call fills both places, so a %2 inside the version stays text.
    connect(tool, &AutoUpdateTool::updateAvailable, this, [this](const QString& version, const QString& url) {
        recorded.append(QStringLiteral("available %1 | %2").arg(version, url));
    });
    connect(tool, &AutoUpdateTool::noUpdateAvailable, this, [this](const QString& version, const QString& url) {
        recorded.append(QStringLiteral("none %1 | %2").arg(version, url));
    });
}

// Emptying the list with clear() also restarts this count at zero.
int UpdateSignalRecorder::fetchesEnded() const
{
    return recorded.count(QStringLiteral("fileDownloadSuccess")) + recorded.count(QStringLiteral("unableToRetrieveFile"));
}

} // namespace Testing
} // namespace Verdalo
