#ifndef VERDALO_TESTS_MESSAGECAPTURE_H
#define VERDALO_TESTS_MESSAGECAPTURE_H

#include <QStringList>
#include <QtGlobal>

namespace Verdalo {
namespace Testing {

// Collects the diagnostic lines written through Qt's message handler while
// it lives, so a test can compare the libraries' fixed wordings. Captures
// nest: the innermost one receives the lines.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList lines() const { return captured; }
    bool contains(const QString& line) const { return captured.contains(line); }
    // Lines that start with the given text.
    QStringList linesStartingWith(const QString& prefix) const;
    void clear() { captured.clear(); }

private:
    static bool captures(QtMsgType type, const QMessageLogContext& context);
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler previousHandler;
    MessageCapture* outer;
    QStringList captured;
};

} // namespace Testing
} // namespace Verdalo

#endif
