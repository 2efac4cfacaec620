// The FTDI layer on USB through libftdi1. Machines that run the tests have no
// FTDI chip attached: the layer counts none and fails every open cleanly. A
// machine with a chip attached skips the test rather than touch the chip.

#include "ftdid2xx.h"
#include "testenvironment.h"

#include <QtTest>

using namespace Verdalo::Ftdi;

class TestLibFtdiBus : public QObject
{
    Q_OBJECT

private slots:
    void noChipsAttached()
    {
        qunsetenv("VERDALO_FTDI_BUS");
        DWORD count = 99;
        QCOMPARE(FT_CreateDeviceInfoList(&count), FT_STATUS(FT_OK));
        if (count > 0)
            QSKIP("an FTDI chip is attached to this machine; not touching it");
        QCOMPARE(count, DWORD(0));

        for (int index = 0; index < 4; ++index) {
            FT_HANDLE handle = reinterpret_cast<FT_HANDLE>(quintptr(1));
            QCOMPARE(FT_Open(index, &handle), FT_STATUS(FT_DEVICE_NOT_FOUND));
            QVERIFY(!handle);
            char description[FT_DESCRIPTION_SIZE] = "untouched";
            QCOMPARE(FT_ListDevices(DWORD(index), description, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION),
                     FT_STATUS(FT_DEVICE_NOT_FOUND));
            QCOMPARE(description[0], '\0');
        }
        DWORD version = 0;
        QCOMPARE(FT_GetLibraryVersion(&version), FT_STATUS(FT_OK));
        QVERIFY2(version >= 0x00010000, "libftdi1 reports a version from 1.0 up");
    }
};

VERDALO_TEST_MAIN(TestLibFtdiBus)
#include "tst_libftdibus.moc"
