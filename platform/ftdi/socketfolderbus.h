#ifndef VERDALO_SOCKETFOLDERBUS_H
#define VERDALO_SOCKETFOLDERBUS_H

#include "ftdibus.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace Verdalo {
namespace Ftdi {

// The simulated chips served on the Unix stream sockets "<folder>/*.sock",
// one chip per socket, in name order (messages in socketbusmessage.h). Lets
// simulators run as programs beside the real program; USB is never touched.
// A chip that leaves one of the bus's requests unanswered (or never takes in
// the connection) is not asked again until the next discovery starts, so a
// silent chip costs one time-out per discovery, not one per question.
class SocketFolderBus : public FtdiBus
{
public:
    explicit SocketFolderBus(const QString& folder);

    QString folder() const { return folderPath; }

    FT_STATUS count(DWORD* count) override;
    FT_STATUS identity(DWORD index, FtdiEeprom* eeprom) override;
    FT_STATUS open(DWORD index, std::unique_ptr<FtdiChannel>* channel) override;
    DWORD libraryVersion() const override;
    void startDiscovery() override;

    // The bus's requests that ran out of time, since the bus was made.
    int timeOuts() const { return timedOut; }

    // The version both the library and the "driver" of this bus report.
    static const DWORD Version = 0x00010000;
    // How long the bus waits for a chip to answer a request of its own.
    static const int ReplyTimeoutMs = 1000;

private:
    QStringList socketPaths() const;
    // Remembers a chip that let a request of the bus run out of time.
    void fellSilent(const QString& path);

    QString folderPath;
    QSet<QString> silentChips;
    int timedOut = 0;
};

} // namespace Ftdi
} // namespace Verdalo

#endif
