/*
 * Stands in for the FTDI bus with chips held in memory, from its construction until its destructor
 * installs the previous bus again. open() hands out a channel that shares its chip and a plugged
 * flag; the channel forwards calls to the chip while the flag is true and otherwise gives
 * FT_IO_ERROR. unplug() clears the flag for the handles opened so far, and the first open() after
 * plugIn() makes a new one, so old handles stay dead.
 */
#include "fakeftdibus.h"

namespace Verdalo {
namespace Testing {

using namespace Ftdi;

namespace {

// Sharing ownership of both chip and flag lets a channel outlive the bus that opened it.
class FakeFtdiChannel : public FtdiChannel
{
public:
    FakeFtdiChannel(std::shared_ptr<FakeFtdiChip> chip, std::shared_ptr<bool> plugged)
        : chip(std::move(chip)), plugged(std::move(plugged))
    {
    }
    ~FakeFtdiChannel() override
    {
        // An unplugged chip is already closed and may since have come back and been opened anew,
        // so a stale handle must not close it.
        if (*plugged)
            chip->closeChip();
    }

    FT_STATUS setTimeouts(DWORD readMs, DWORD writeMs) override
    {
        // Once unplugged, the chip is not reached at all: nothing is logged and no scripted
        // failure is used up.
        return *plugged ? chip->setTimeouts(readMs, writeMs) : FT_IO_ERROR;
    }
    FT_STATUS setLatencyTimer(UCHAR ms) override { return *plugged ? chip->setLatencyTimer(ms) : FT_IO_ERROR; }
    FT_STATUS purge(DWORD mask) override { return *plugged ? chip->purge(mask) : FT_IO_ERROR; }
    FT_STATUS write(const UCHAR* data, DWORD length, DWORD* written) override
    {
        return *plugged ? chip->write(data, length, written) : FT_IO_ERROR;
    }
    FT_STATUS read(UCHAR* data, DWORD length, DWORD* got) override
    {
        return *plugged ? chip->read(data, length, got) : FT_IO_ERROR;
    }
    FT_STATUS queueStatus(DWORD* rxBytes) override { return *plugged ? chip->queueStatus(rxBytes) : FT_IO_ERROR; }
    FT_STATUS readEeprom(FtdiEeprom* eeprom) override { return *plugged ? chip->readEeprom(eeprom) : FT_IO_ERROR; }
    FT_STATUS programEeprom(const FtdiEeprom& eeprom) override
    {
        return *plugged ? chip->programEeprom(eeprom) : FT_IO_ERROR;
    }
    FT_STATUS userAreaSize(DWORD* size) override { return *plugged ? chip->userAreaSize(size) : FT_IO_ERROR; }
    FT_STATUS readUserArea(UCHAR* data, DWORD length, DWORD* got) override
    {
        return *plugged ? chip->readUserArea(data, length, got) : FT_IO_ERROR;
    }
    FT_STATUS writeUserArea(const UCHAR* data, DWORD length) override
    {
        return *plugged ? chip->writeUserArea(data, length) : FT_IO_ERROR;
    }
    FT_STATUS driverVersion(DWORD* version) override { return *plugged ? chip->driverVersion(version) : FT_IO_ERROR; }

private:
    std::shared_ptr<FakeFtdiChip> chip;
    std::shared_ptr<bool> plugged;
};

} // namespace

FakeFtdiBus::FakeFtdiBus() : previous(FtdiBus::install(this)) {}

FakeFtdiBus::~FakeFtdiBus()
{
    FtdiBus::install(previous);
}

FakeFtdiChip& FakeFtdiBus::addChip()
{
    // The shared pointer keeps the returned reference valid when the list grows or the chip moves
    // to the unplugged list.
    chips.append(std::make_shared<FakeFtdiChip>());
    return *chips.last();
}

FT_STATUS FakeFtdiBus::count(DWORD* count)
{
    if (countStatus != FT_OK)
        return countStatus;
    *count = DWORD(chips.size());
    return FT_OK;
}

FT_STATUS FakeFtdiBus::identity(DWORD index, FtdiEeprom* eeprom)
{
    if (countStatus != FT_OK)
        return countStatus;
    // An index is a position in the list: after chip 0 is unplugged, the former chip 1 answers to
    // 0.
    if (index >= DWORD(chips.size()))
        return FT_DEVICE_NOT_FOUND;
    *eeprom = chips.at(int(index))->eeprom();
    return FT_OK;
}

FT_STATUS FakeFtdiBus::open(DWORD index, std::unique_ptr<FtdiChannel>* channel)
{
    if (index >= DWORD(chips.size()))
        return FT_DEVICE_NOT_FOUND;
    const std::shared_ptr<FakeFtdiChip>& chip = chips.at(int(index));
    const FT_STATUS status = chip->openChip();
    if (status == FT_OK) {
        // Handles opened during one stay on the bus share a single flag, so one unplug reaches
        // them all.
        std::shared_ptr<bool>& in = plugged[chip.get()];
        if (!in)
            in = std::make_shared<bool>(true);
        channel->reset(new FakeFtdiChannel(chip, in));
    }
    return status;
}

void FakeFtdiBus::unplug(FakeFtdiChip& chip)
{
    for (int i = 0; i < chips.size(); ++i) {
        if (chips.at(i).get() == &chip) {
            unplugged.append(chips.takeAt(i));
            break;
        }
    }
    // take() also removes the entry, which makes the next open() create a fresh flag. A chip not
    // opened since it was plugged in has no entry and gives null.
    if (const std::shared_ptr<bool> in = plugged.take(&chip))
        *in = false;
    chip.purge(FT_PURGE_RX | FT_PURGE_TX);
    chip.closeChip();
}

void FakeFtdiBus::plugIn(FakeFtdiChip& chip)
{
    for (int i = 0; i < unplugged.size(); ++i) {
        if (unplugged.at(i).get() == &chip) {
            chips.append(unplugged.takeAt(i));
            return;
        }
    }
}

} // namespace Testing
} // namespace Verdalo
