#include "fakeftdibus.h"

namespace Verdalo {
namespace Testing {

using namespace Ftdi;

namespace {

class FakeFtdiChannel : public FtdiChannel
{
public:
    explicit FakeFtdiChannel(std::shared_ptr<FakeFtdiChip> chip) : chip(std::move(chip)) {}
    ~FakeFtdiChannel() override { chip->closeChip(); }

    FT_STATUS setTimeouts(DWORD readMs, DWORD writeMs) override { return chip->setTimeouts(readMs, writeMs); }
    FT_STATUS setLatencyTimer(UCHAR ms) override { return chip->setLatencyTimer(ms); }
    FT_STATUS purge(DWORD mask) override { return chip->purge(mask); }
    FT_STATUS write(const UCHAR* data, DWORD length, DWORD* written) override
    {
        return chip->write(data, length, written);
    }
    FT_STATUS read(UCHAR* data, DWORD length, DWORD* got) override { return chip->read(data, length, got); }
    FT_STATUS readEeprom(FtdiEeprom* eeprom) override { return chip->readEeprom(eeprom); }
    FT_STATUS programEeprom(const FtdiEeprom& eeprom) override { return chip->programEeprom(eeprom); }
    FT_STATUS userAreaSize(DWORD* size) override { return chip->userAreaSize(size); }
    FT_STATUS readUserArea(UCHAR* data, DWORD length, DWORD* got) override
    {
        return chip->readUserArea(data, length, got);
    }
    FT_STATUS writeUserArea(const UCHAR* data, DWORD length) override { return chip->writeUserArea(data, length); }
    FT_STATUS driverVersion(DWORD* version) override { return chip->driverVersion(version); }

private:
    std::shared_ptr<FakeFtdiChip> chip;
};

} // namespace

FakeFtdiBus::FakeFtdiBus() : previous(FtdiBus::install(this)) {}

FakeFtdiBus::~FakeFtdiBus()
{
    FtdiBus::install(previous);
}

FakeFtdiChip& FakeFtdiBus::addChip()
{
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
    if (status == FT_OK)
        channel->reset(new FakeFtdiChannel(chip));
    return status;
}

} // namespace Testing
} // namespace Verdalo
