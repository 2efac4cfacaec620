/*
 * Shapes and measures traffic by running the system's tc and ip tools and reading their text
 * output. Each public function builds an argument list and passes it to run, which checks the
 * namespace first, so nothing is changed elsewhere. The functions keep no state of their own:
 * limits and neighbour entries live in the kernel until replaced or removed.
 */
#include "throttledlink.h"

#include "networkguard.h"

#include <QDebug>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace Verdalo {
namespace Testing {

bool ThrottledLink::run(const QString& tool, const QStringList& arguments, QString* output)
{
    // Never on a real network: the tools change the namespace they run in.
    if (!NetworkGuard::insidePrivateNamespace()) {
        qWarning().noquote() << "ThrottledLink: outside the private namespace," << tool << "does not run";
        return false;
    }
    QString program = QStandardPaths::findExecutable(tool);
    // The sbin folders are often absent from an ordinary user's PATH, so they are searched second.
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (program.isEmpty()) {
        qWarning().noquote() << "ThrottledLink: no" << tool << "found";
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    // Blocks for up to 10 seconds. A tool that cannot start, times out, crashes or exits with a
    // non-zero code counts as failed.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "ThrottledLink:" << program << arguments.join(QLatin1Char(' ')) << "failed:"
                             << process.errorString() << QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

// "replace" also works when a root queue is already set, so a test can change the rate without
// lifting the old limit first.
bool ThrottledLink::throttle(const QString& device, const QString& rate, const QString& queueBytes)
{
    // The burst is what the interface sends at once before the rate holds
    // it back: a few datagrams, so that a larger send meets the limit.
    return run(QStringLiteral("tc"),
               {QStringLiteral("qdisc"), QStringLiteral("replace"), QStringLiteral("dev"), device, QStringLiteral("root"),
                QStringLiteral("tbf"), QStringLiteral("rate"), rate, QStringLiteral("burst"), QStringLiteral("16kb"),
                QStringLiteral("limit"), queueBytes});
}

// Fails when no limit is in place, since tc then has nothing to delete.
bool ThrottledLink::lift(const QString& device)
{
    return run(QStringLiteral("tc"),
               {QStringLiteral("qdisc"), QStringLiteral("del"), QStringLiteral("dev"), device, QStringLiteral("root")});
}

bool ThrottledLink::routeToVeth1(const QHostAddress& address)
{
    QString link;
    // The result can be ignored: a failed run leaves the text empty, and the missing match below
    // returns false.
    run(QStringLiteral("ip"), {QStringLiteral("-o"), QStringLiteral("link"), QStringLiteral("show"), QStringLiteral("veth1")},
        &link);
    const QRegularExpressionMatch hardware = QRegularExpression(QStringLiteral("link/ether (\\S+)")).match(link);
    if (!hardware.hasMatch())
        return false;
    // A permanent entry spares the kernel from resolving the address, which nobody on the link
    // need answer for, and does not expire.
    return run(QStringLiteral("ip"), {QStringLiteral("neigh"), QStringLiteral("replace"), address.toString(),
                                      QStringLiteral("lladdr"), hardware.captured(1), QStringLiteral("dev"),
                                      QStringLiteral("veth0"), QStringLiteral("nud"), QStringLiteral("permanent")});
}

qint64 ThrottledLink::bytesReceivedByVeth1()
{
    // "RX: bytes packets ..." and the numbers on the line after it.
    QString statistics;
    run(QStringLiteral("ip"), {QStringLiteral("-s"), QStringLiteral("link"), QStringLiteral("show"), QStringLiteral("veth1")},
        &statistics);
    // The first number is bytes, the second packets: a line "1500 3" yields 1500. The counter is
    // cumulative, so measure a send as the difference of two readings.
    const QRegularExpressionMatch received =
        QRegularExpression(QStringLiteral("RX:[^\\n]*\\n\\s*(\\d+)\\s+(\\d+)")).match(statistics);
    return received.hasMatch() ? received.captured(1).toLongLong() : -1;
}

qint64 ThrottledLink::packetsDroppedBy(const QString& device)
{
    QString statistics;
    run(QStringLiteral("tc"), {QStringLiteral("-s"), QStringLiteral("qdisc"), QStringLiteral("show"), QStringLiteral("dev"), device},
        &statistics);
    // "dropped 7," yields 7. Zero means nothing was dropped, while -1 means the statistics could
    // not be read.
    const QRegularExpressionMatch dropped = QRegularExpression(QStringLiteral("dropped (\\d+)")).match(statistics);
    return dropped.hasMatch() ? dropped.captured(1).toLongLong() : -1;
}

} // namespace Testing
} // namespace Verdalo
