#ifndef VERDALO_TESTS_UPDATESIGNALRECORDER_H
#define VERDALO_TESTS_UPDATESIGNALRECORDER_H

#include <QObject>
#include <QStringList>

namespace ZRCommonUtils {
class AutoUpdateTool;
}

namespace Verdalo {
namespace Testing {

// Writes every signal of an update-check tool as one line, in the order they
// came, so a test compares a whole outcome at once:
//   "fileDownloadSuccess", "unableToRetrieveFile",
//   "latest 1.5.0.3", "available 1.5.0 build 3b | URL", "none 1.4.9 build 10 | URL".
class UpdateSignalRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UpdateSignalRecorder(ZRCommonUtils::AutoUpdateTool* tool);

    QStringList events() const { return recorded; }
    // Fetches that have ended, by success or failure.
    int fetchesEnded() const;
    void clear() { recorded.clear(); }

private:
    QStringList recorded;
};

} // namespace Testing
} // namespace Verdalo

#endif
