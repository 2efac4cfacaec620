#include "messagecapture.h"

namespace Verdalo {
namespace Testing {

namespace {
MessageCapture* activeCapture = nullptr;
}

MessageCapture::MessageCapture()
    : previousHandler(qInstallMessageHandler(&MessageCapture::handle))
    , outer(activeCapture)
{
    // Lines that are not captured go to the handler in place before the
    // outermost capture, never back into a capture.
    if (previousHandler == &MessageCapture::handle && outer)
        previousHandler = outer->previousHandler;
    activeCapture = this;
}

MessageCapture::~MessageCapture()
{
    activeCapture = outer;
    qInstallMessageHandler(outer ? &MessageCapture::handle : previousHandler);
}

QStringList MessageCapture::linesStartingWith(const QString& prefix) const
{
    QStringList matching;
    for (const QString& line : captured) {
        if (line.startsWith(prefix))
            matching.append(line);
    }
    return matching;
}

// Every debug line, and the program's own lines of any level: failures in
// the verdalo.* categories are warnings. Qt's own warnings pass on.
bool MessageCapture::captures(QtMsgType type, const QMessageLogContext& context)
{
    if (type == QtDebugMsg)
        return true;
    return (type == QtInfoMsg || type == QtWarningMsg) && context.category
        && QLatin1String(context.category).startsWith(QLatin1String("verdalo."));
}

void MessageCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (activeCapture && captures(type, context)) {
        activeCapture->captured.append(message);
        return;
    }
    if (activeCapture && activeCapture->previousHandler)
        activeCapture->previousHandler(type, context, message);
}

} // namespace Testing
} // namespace Verdalo
