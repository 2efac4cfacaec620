/*
 * Treats each chunk of bytes received as one whole command, without joining pieces, and queues
 * exactly one reply for it.
 */
#include "bootloaderpeer.h"

#include "fakeftdichip.h"

namespace Verdalo {
namespace Testing {

void BootLoaderPeer::received(FakeFtdiChip& chip, const QByteArray& bytes)
{
    received_.append(bytes);
    // A scripted reply bypasses answer(), so a reset or erase command answered this way does not
    // raise its count.
    if (!scripted.isEmpty()) {
        chip.queueReply(scripted.takeFirst());
        return;
    }
    chip.queueReply(answer(bytes));
}

QByteArray BootLoaderPeer::answer(const QByteArray& command)
{
    if (command == ":V")
        return firmware + ReplyEnd;
    if (command == ":B")
        return bootloader + ReplyEnd;
    if (command == ":Z") {
        ++resetCount;
        return QByteArray(1, ReplyEnd);
    }
    if (command.startsWith(":X") && command.mid(2) == eraseArgument) {
        ++eraseCount;
        return QByteArray(1, ReplyEnd);
    }
    return QByteArray(1, Refused);
}

} // namespace Testing
} // namespace Verdalo
