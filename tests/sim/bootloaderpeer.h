#ifndef VERDALO_TESTS_BOOTLOADERPEER_H
#define VERDALO_TESTS_BOOTLOADERPEER_H

#include "ftdichippeer.h"

#include <QByteArray>
#include <QList>

namespace Verdalo {
namespace Testing {

// The show player's boot loader behind a simulated chip. It answers ":V" and
// ":B" with its versions in hexadecimal, ":Z" and ":X<erase argument>" with
// nothing, each reply closed by 'U'; an unknown command or a wrong erase
// argument gets 0xFF. Scripted replies (raw bytes, empty for silence) take
// the place of the next answers.
class BootLoaderPeer : public FtdiChipPeer
{
public:
    void setFirmwareVersion(const QByteArray& hex) { firmware = hex; }
    void setBootloaderVersion(const QByteArray& hex) { bootloader = hex; }
    void setEraseArgument(const QByteArray& hex) { eraseArgument = hex; }
    void scriptReplies(const QList<QByteArray>& replies) { scripted = replies; }

    QList<QByteArray> commands() const { return received_; }
    int resets() const { return resetCount; }
    int erases() const { return eraseCount; }

    void received(FakeFtdiChip& chip, const QByteArray& bytes) override;

    static const char ReplyEnd = 'U';
    static const char Refused = char(0xFF);

private:
    QByteArray answer(const QByteArray& command);

    QByteArray firmware = "0102";
    QByteArray bootloader = "0001";
    QByteArray eraseArgument = "0000FFFF";
    QList<QByteArray> scripted;
    QList<QByteArray> received_;
    int resetCount = 0;
    int eraseCount = 0;
};

} // namespace Testing
} // namespace Verdalo

#endif
