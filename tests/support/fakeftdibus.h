#ifndef VERDALO_TESTS_FAKEFTDIBUS_H
#define VERDALO_TESTS_FAKEFTDIBUS_H

#include "fakeftdichip.h"
#include "ftdibus.h"

#include <QHash>
#include <QList>
#include <memory>

namespace Verdalo {
namespace Testing {

// An in-process bus of simulated chips, in place for the whole process while
// it lives. Handles still open when it goes stay safe to use and to close.
class FakeFtdiBus : public Ftdi::FtdiBus
{
public:
    FakeFtdiBus();
    ~FakeFtdiBus() override;

    FakeFtdiChip& addChip();
    FakeFtdiChip& chip(int index) { return *chips.at(index); }
    // The chip leaves the bus as a pulled-out one does: it is no longer
    // counted nor opened, what it held to be read is gone, and every call on
    // a handle opened before fails with FT_IO_ERROR.
    void unplug(FakeFtdiChip& chip);
    // A chip unplugged comes back, last on the bus and closed; handles
    // opened before it went still fail.
    void plugIn(FakeFtdiChip& chip);
    // Counting (and listing) fails with status from now on; FT_OK restores it.
    void failCount(Ftdi::FT_STATUS status) { countStatus = status; }
    void setLibraryVersion(Ftdi::DWORD version) { library = version; }

    Ftdi::FT_STATUS count(Ftdi::DWORD* count) override;
    Ftdi::FT_STATUS identity(Ftdi::DWORD index, Ftdi::FtdiEeprom* eeprom) override;
    Ftdi::FT_STATUS open(Ftdi::DWORD index, std::unique_ptr<Ftdi::FtdiChannel>* channel) override;
    Ftdi::DWORD libraryVersion() const override { return library; }

private:
    FtdiBus* previous;
    QList<std::shared_ptr<FakeFtdiChip>> chips;
    QList<std::shared_ptr<FakeFtdiChip>> unplugged;
    // Per chip, whether the handles opened since it was last plugged in
    // still reach it.
    QHash<const FakeFtdiChip*, std::shared_ptr<bool>> plugged;
    Ftdi::FT_STATUS countStatus = Ftdi::FT_OK;
    Ftdi::DWORD library = 0x00030216;
};

} // namespace Testing
} // namespace Verdalo

#endif
