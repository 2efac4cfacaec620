#ifndef VERDALO_TESTS_UPDATERPROBE_H
#define VERDALO_TESTS_UPDATERPROBE_H

#include "messagecapture.h"
#include "update/updater.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtTest>

#include <functional>

namespace Verdalo {
namespace Testing {

// Watches the updater: writes every signal it sends as one line, in the
// order they came ("CX3UpdateAvailable 2.3.0 build 4, http://...",
// "updateLatestCX3Version 2, 3, 0, 4", "VDPFileDownloadSuccess"), and runs
// the operations that fetch until every fetch they started has ended.
class UpdaterProbe
{
public:
    UpdaterProbe()
    {
        watch(&Updater::VDPFileDownloadSuccess, "VDPFileDownloadSuccess");
        watch(&Updater::CX3FileDownloadSuccess, "CX3FileDownloadSuccess");
        watch(&Updater::VPXFileDownloadSuccess, "VPXFileDownloadSuccess");
        watch(&Updater::LWProFileDownloadSuccess, "LWProFileDownloadSuccess");
        watch(&Updater::FlarionHXTFileDownloadSuccess, "FlarionHXTFileDownloadSuccess");
        watch(&Updater::OBXFileDownloadSuccess, "OBXFileDownloadSuccess");
        watch(&Updater::VDPUpdateAvailable, "VDPUpdateAvailable");
        watch(&Updater::CX3UpdateAvailable, "CX3UpdateAvailable");
        watch(&Updater::VPXUpdateAvailable, "VPXUpdateAvailable");
        watch(&Updater::LWProUpdateAvailable, "LWProUpdateAvailable");
        watch(&Updater::FlarionHXTUpdateAvailable, "FlarionHXTUpdateAvailable");
        watch(&Updater::OBXUpdateAvailable, "OBXUpdateAvailable");
        watch(&Updater::VDPNoUpdateAvailable, "VDPNoUpdateAvailable");
        watch(&Updater::CX3NoUpdateAvailable, "CX3NoUpdateAvailable");
        watch(&Updater::VPXNoUpdateAvailable, "VPXNoUpdateAvailable");
        watch(&Updater::LWProNoUpdateAvailable, "LWProNoUpdateAvailable");
        watch(&Updater::FlarionHXTNoUpdateAvailable, "FlarionHXTNoUpdateAvailable");
        watch(&Updater::OBXNoUpdateAvailable, "OBXNoUpdateAvailable");
        watch(&Updater::VDPUnableToRetrieveFile, "VDPUnableToRetrieveFile");
        watch(&Updater::CX3UnableToRetrieveFile, "CX3UnableToRetrieveFile");
        watch(&Updater::VPXUnableToRetrieveFile, "VPXUnableToRetrieveFile");
        watch(&Updater::LWProUnableToRetrieveFile, "LWProUnableToRetrieveFile");
        watch(&Updater::FlarionHXTUnableToRetrieveFile, "FlarionHXTUnableToRetrieveFile");
        watch(&Updater::OBXUnableToRetrieveFile, "OBXUnableToRetrieveFile");
        watch(&Updater::updateLatestCX3Version, "updateLatestCX3Version");
        watch(&Updater::updateLatestVPXVersion, "updateLatestVPXVersion");
        watch(&Updater::updateLatestLWProVersion, "updateLatestLWProVersion");
        watch(&Updater::updateLatestFlarionHXTVersion, "updateLatestFlarionHXTVersion");
        watch(&Updater::updateLatestOBXVersion, "updateLatestOBXVersion");
        watch(&Updater::updateLabelShouldReset, "updateLabelShouldReset");
        watch(&Updater::logAppend, "logAppend");
    }

    QStringList events() const { return recorded; }
    void clear() { recorded.clear(); }

    // The events whose signal name ends with the given text, sorted, for
    // the fetches that run side by side and end in any order.
    QStringList sortedEndingWith(const QString& suffix) const
    {
        QStringList matching;
        for (const QString& event : recorded) {
            if (event.section(QLatin1Char(' '), 0, 0).endsWith(suffix))
                matching << event;
        }
        matching.sort();
        return matching;
    }

    // Runs start, then the event loop until every version-file fetch that
    // start began has ended. Returns how many it began, -1 when they did not
    // all end. The diagnostic lines written meanwhile go to lines when given.
    static int fetchesRunBy(const std::function<void()>& start, QStringList* lines = nullptr)
    {
        MessageCapture capture;
        start();
        const int begun = capture.linesStartingWith(QStringLiteral("AUT: Get version info, ids:")).size();
        const bool ended = QTest::qWaitFor(
            [&] { return capture.linesStartingWith(QStringLiteral("AUT:handleDone - ")).size() >= begun; }, 30000);
        if (lines)
            *lines = capture.lines();
        return ended ? begun : -1;
    }

private:
    template <typename... Args>
    void watch(void (Updater::*signal)(Args...), const char* name)
    {
        QObject::connect(Updater::instance(), signal, &context, [this, name](Args... args) {
            QStringList values{QVariant::fromValue(args).toString()...};
            recorded << (values.isEmpty() ? QString::fromLatin1(name)
                                          : QString::fromLatin1(name) + QLatin1Char(' ') + values.join(QStringLiteral(", ")));
        });
    }

    QObject context;
    QStringList recorded;
};

} // namespace Testing
} // namespace Verdalo

#endif
