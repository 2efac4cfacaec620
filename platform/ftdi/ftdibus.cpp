/*
 * Decides which bus serves the process, afresh on each call of active(), so installing a bus or
 * changing the environment takes effect at the next call.
 */
#include "ftdibus.h"

#include "libftdibus.h"
#include "socketfolderbus.h"

#include <QString>
#include <QtGlobal>

namespace Verdalo {
namespace Ftdi {

namespace {
FtdiBus* installedBus = nullptr;
}

FtdiChannel::~FtdiChannel() = default;

FtdiBus::~FtdiBus()
{
    // Keeps active() from returning a destroyed bus.
    if (installedBus == this)
        installedBus = nullptr;
}

void FtdiBus::startDiscovery() {}

FtdiBus* FtdiBus::install(FtdiBus* bus)
{
    FtdiBus* previous = installedBus;
    installedBus = bus;
    return previous;
}

FtdiBus& FtdiBus::active()
{
    if (installedBus)
        return *installedBus;
    const QString folder = qEnvironmentVariable("VERDALO_FTDI_BUS");
    if (!folder.isEmpty()) {
        static std::unique_ptr<SocketFolderBus> socketBus;
        // A changed folder destroys the former socket bus, ending references obtained from earlier
        // calls.
        if (!socketBus || socketBus->folder() != folder)
            socketBus.reset(new SocketFolderBus(folder));
        return *socketBus;
    }
    static LibFtdiBus usbBus;
    return usbBus;
}

} // namespace Ftdi
} // namespace Verdalo
