#ifndef VERDALO_TESTS_FTDICHIPPEER_H
#define VERDALO_TESTS_FTDICHIPPEER_H

#include <QByteArray>

namespace Verdalo {
namespace Testing {

class FakeFtdiChip;

// The device behind a simulated FTDI chip: it takes the bytes the host writes
// and queues its replies on the chip at once, inside the write.
class FtdiChipPeer
{
public:
    virtual ~FtdiChipPeer() = default;
    virtual void received(FakeFtdiChip& chip, const QByteArray& bytes) = 0;
};

} // namespace Testing
} // namespace Verdalo

#endif
