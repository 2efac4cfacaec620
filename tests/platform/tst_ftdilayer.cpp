// The FTDI layer's calls on an in-process bus of simulated chips: the status
// of every call on a null, closed or failing handle and on a busy chip, short
// reads, purge masks, and texts that do not fit their buffers.

#include "fakeftdibus.h"
#include "ftdid2xx.h"
#include "testenvironment.h"

#include <QtTest>

#include <functional>

using namespace Verdalo::Testing;
using namespace Verdalo::Ftdi;

namespace {

// One call on a handle, with arguments that are valid for an open chip.
struct HandleCall {
    const char* name;
    // The chip call that callStatuses arms to fail in its failing-call rows. It must be the one
    // that run ends up making, otherwise the injected error would not reach the status being
    // compared.
    FakeFtdiChip::Call failing;
    // Returns the status of the FT call, or FT_OTHER_ERROR when the call failed but left its
    // output count non-zero. No row expects FT_OTHER_ERROR, so a broken output rule shows up as a
    // status mismatch.
    std::function<FT_STATUS(FT_HANDLE)> run;
};

// Built once on first use and shared by callStatuses_data and callStatuses. The rows carry only an
// index into this list, so both must see the same order. A new entry gets all six conditions
// without further changes.
const QList<HandleCall>& handleCalls()
{
    static const QList<HandleCall> calls{
        {"SetTimeouts", FakeFtdiChip::SetTimeouts, [](FT_HANDLE h) { return FT_SetTimeouts(h, 100, 100); }},
        {"SetLatencyTimer", FakeFtdiChip::SetLatencyTimer, [](FT_HANDLE h) { return FT_SetLatencyTimer(h, 2); }},
        {"Purge", FakeFtdiChip::Purge, [](FT_HANDLE h) { return FT_Purge(h, FT_PURGE_RX | FT_PURGE_TX); }},
        {"Write", FakeFtdiChip::Write,
         [](FT_HANDLE h) {
             // 99 is a value the layer would not write by itself: on a null handle the call must
             // both return FT_INVALID_HANDLE and set the count to 0. If the count stayed at 99,
             // the lambda would return FT_OTHER_ERROR and the row would fail. The other lambdas
             // with a 99 work the same way.
             DWORD written = 99;
             const FT_STATUS status = FT_Write(h, "ab", 2, &written);
             return status == FT_OK || written == 0 ? status : FT_OTHER_ERROR;
         }},
        {"Read", FakeFtdiChip::Read,
         [](FT_HANDLE h) {
             UCHAR buffer[4];
             DWORD got = 99;
             const FT_STATUS status = FT_Read(h, buffer, 4, &got);
             return status == FT_OK || got == 0 ? status : FT_OTHER_ERROR;
         }},
        {"GetQueueStatus", FakeFtdiChip::QueueStatus,
         [](FT_HANDLE h) {
             DWORD queued = 99;
             const FT_STATUS status = FT_GetQueueStatus(h, &queued);
             return status == FT_OK || queued == 0 ? status : FT_OTHER_ERROR;
         }},
        {"EE_Read", FakeFtdiChip::EepromRead,
         [](FT_HANDLE h) {
             char text[FT_DESCRIPTION_SIZE];
             // Only the description gets a buffer here, since this entry checks the status alone;
             // textsAreCutAndTerminated reads all four texts.
             FT_PROGRAM_DATA data;
             data.Description = text;
             return FT_EE_Read(h, &data);
         }},
        {"EE_Program", FakeFtdiChip::EepromProgram,
         [](FT_HANDLE h) {
             FT_PROGRAM_DATA data;
             return FT_EE_Program(h, &data);
         }},
        {"EE_UASize", FakeFtdiChip::UserAreaSize,
         [](FT_HANDLE h) {
             DWORD size = 99;
             const FT_STATUS status = FT_EE_UASize(h, &size);
             return status == FT_OK || size == 0 ? status : FT_OTHER_ERROR;
         }},
        {"EE_UARead", FakeFtdiChip::UserAreaRead,
         [](FT_HANDLE h) {
             UCHAR buffer[4];
             DWORD got = 99;
             const FT_STATUS status = FT_EE_UARead(h, buffer, 4, &got);
             return status == FT_OK || got == 0 ? status : FT_OTHER_ERROR;
         }},
        {"EE_UAWrite", FakeFtdiChip::UserAreaWrite,
         [](FT_HANDLE h) {
             // Two bytes to write, and four to read in the entry above, stay within the 8-byte
             // user area that callStatuses sets up.
             const UCHAR bytes[2] = {1, 2};
             return FT_EE_UAWrite(h, bytes, 2);
         }},
        {"GetDriverVersion", FakeFtdiChip::DriverVersion,
         [](FT_HANDLE h) {
             DWORD version = 99;
             const FT_STATUS status = FT_GetDriverVersion(h, &version);
             return status == FT_OK || version == 0 ? status : FT_OTHER_ERROR;
         }},
    };
    return calls;
}

// The state of the handle or chip when the call is made. The first four leave no usable handle,
// FailingCall has an open handle whose call reports an error, and OpenChip is the plain success.
// Rows store the values as int, because the test data column is declared as int.
enum Condition { NullHandle, ClosedHandle, MadeUpHandle, BusyChip, FailingCall, OpenChip };

QByteArray filledWith(int size, char value)
{
    return QByteArray(size, value);
}

} // namespace

// Each test builds its own FakeFtdiBus before it opens anything, and FT_Open's index picks a chip
// in the order they were added. The slots ending in _data supply the rows for the slot of the same
// name, which Qt Test runs once per row.
class TestFtdiLayer : public QObject
{
    Q_OBJECT

private slots:
    // Crosses every entry of handleCalls with every condition: 12 calls times 6 conditions make 72
    // rows.
    void callStatuses_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("condition");
        QTest::addColumn<uint>("expected");
        for (int i = 0; i < handleCalls().size(); ++i) {
            const char* name = handleCalls().at(i).name;
            QTest::addRow("%s, null handle", name) << i << int(NullHandle) << uint(FT_INVALID_HANDLE);
            QTest::addRow("%s, closed handle", name) << i << int(ClosedHandle) << uint(FT_INVALID_HANDLE);
            QTest::addRow("%s, made-up handle", name) << i << int(MadeUpHandle) << uint(FT_INVALID_HANDLE);
            // The expected status is that of an invalid handle because a busy chip refuses the
            // open, so the call runs with the null handle that the failed open left behind.
            QTest::addRow("%s, busy chip", name) << i << int(BusyChip) << uint(FT_INVALID_HANDLE);
            QTest::addRow("%s, failing call", name) << i << int(FailingCall) << uint(FT_IO_ERROR);
            QTest::addRow("%s, open chip", name) << i << int(OpenChip) << uint(FT_OK);
        }
    }

    // Brings the handle into the row's condition, runs the one call on it and compares the status.
    // For invalid handles it also checks that the chip saw nothing.
    void callStatuses()
    {
        QFETCH(int, call);
        QFETCH(int, condition);
        QFETCH(uint, expected);
        const HandleCall& handleCall = handleCalls().at(call);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setUserAreaSize(8);
        FT_HANDLE handle = nullptr;
        switch (condition) {
        case NullHandle:
            break;
        case ClosedHandle:
            // The handle is passed to FT_Close by value, so the variable keeps its old value and
            // the call under test gets a stale handle, not a null one.
            QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
            QCOMPARE(FT_Close(handle), FT_STATUS(FT_OK));
            break;
        case MadeUpHandle:
            // A value that FT_Open did not return. The layer has to recognise it as unknown
            // without reading through it, as there is no object at that address.
            handle = reinterpret_cast<FT_HANDLE>(quintptr(0x1234));
            break;
        case BusyChip:
            chip.setBusy(true);
            QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_DEVICE_NOT_OPENED));
            QVERIFY(!handle);
            break;
        case FailingCall:
            // Only the call under test is made to fail, so the open that follows must still
            // succeed.
            chip.failCall(handleCall.failing, FT_IO_ERROR);
            QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
            break;
        case OpenChip:
            QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
            break;
        }
        // Taken after the set-up, so that what the open and close above may have logged is not
        // counted against the call under test.
        const int callsBefore = chip.log().size();
        QCOMPARE(handleCall.run(handle), FT_STATUS(expected));
        // An invalid handle must be refused before the call reaches a chip, so the log may not
        // grow.
        if (expected == FT_INVALID_HANDLE)
            QCOMPARE(chip.log().size(), callsBefore);
        // These are the only two conditions that still hold an open handle here. Closing must work
        // even after another call on the handle has failed.
        if (condition == FailingCall || condition == OpenChip)
            QCOMPARE(FT_Close(handle), FT_STATUS(FT_OK));
    }

    // Follows one chip through open, close, a second close and a new open, checking the chip's own
    // state as well as the returned statuses.
    void closeStatuses()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        QCOMPARE(FT_Close(nullptr), FT_STATUS(FT_INVALID_HANDLE));
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
        QVERIFY(chip.isOpen());
        QCOMPARE(FT_Close(handle), FT_STATUS(FT_OK));
        QVERIFY(!chip.isOpen());
        QCOMPARE(FT_Close(handle), FT_STATUS(FT_INVALID_HANDLE));
        // A handle is never reused, so a stale one cannot reach a later open.
        FT_HANDLE next = nullptr;
        QCOMPARE(FT_Open(0, &next), FT_STATUS(FT_OK));
        QVERIFY(next != handle);
        // Closing the stale handle again must be refused and must leave the chip open for the new
        // one, which the next check confirms.
        QCOMPARE(FT_Close(handle), FT_STATUS(FT_INVALID_HANDLE));
        QVERIFY(chip.isOpen());
        QCOMPARE(FT_Close(next), FT_STATUS(FT_OK));
    }

    // The call text selects the branch in busStatuses, so the two must match exactly. A text
    // without a branch leaves the status at FT_OTHER_ERROR, which no row expects.
    void busStatuses_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("countFails");
        QTest::addColumn<uint>("expected");
        QTest::newRow("count") << "count" << false << uint(FT_OK);
        QTest::newRow("count, failing") << "count" << true << uint(FT_IO_ERROR);
        QTest::newRow("list number") << "list number" << false << uint(FT_OK);
        QTest::newRow("list number, failing") << "list number" << true << uint(FT_IO_ERROR);
        QTest::newRow("list description") << "list description" << false << uint(FT_OK);
        QTest::newRow("list description, failing") << "list description" << true << uint(FT_IO_ERROR);
        QTest::newRow("list beyond the chips") << "list beyond" << false << uint(FT_DEVICE_NOT_FOUND);
        QTest::newRow("list with unknown flags") << "list flags" << false << uint(FT_INVALID_PARAMETER);
        QTest::newRow("open beyond the chips") << "open beyond" << false << uint(FT_DEVICE_NOT_FOUND);
        QTest::newRow("open negative index") << "open negative" << false << uint(FT_DEVICE_NOT_FOUND);
        QTest::newRow("open twice") << "open twice" << false << uint(FT_DEVICE_NOT_OPENED);
        QTest::newRow("null count") << "null count" << false << uint(FT_INVALID_PARAMETER);
    }

    void busStatuses()
    {
        QFETCH(QString, call);
        QFETCH(bool, countFails);
        QFETCH(uint, expected);
        FakeFtdiBus bus;
        // Two chips make 0 and 1 the valid indexes, so 2 is the first one beyond them. Only the
        // first chip is given a description, which the list row reads back.
        bus.addChip().setDescription("first");
        bus.addChip();
        if (countFails)
            bus.failCount(FT_IO_ERROR);
        // The count and the text start with values that no row expects, so a failing call passes
        // only if it resets them: the count to 0 and the text to empty.
        DWORD count = 99;
        char text[FT_DESCRIPTION_SIZE] = "untouched";
        FT_HANDLE handle = nullptr;
        FT_HANDLE other = nullptr;
        FT_STATUS status = FT_OTHER_ERROR;
        if (call == QLatin1String("count")) {
            status = FT_CreateDeviceInfoList(&count);
            QCOMPARE(count, countFails ? DWORD(0) : DWORD(2));
        } else if (call == QLatin1String("list number")) {
            status = FT_ListDevices(&count, FT_LIST_NUMBER_ONLY);
            QCOMPARE(count, countFails ? DWORD(0) : DWORD(2));
        } else if (call == QLatin1String("list description")) {
            status = FT_ListDevices(0, text, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION);
            QCOMPARE(QByteArray(text), countFails ? QByteArray() : QByteArray("first"));
        } else if (call == QLatin1String("list beyond")) {
            status = FT_ListDevices(2, text, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION);
            QCOMPARE(QByteArray(text), QByteArray());
        } else if (call == QLatin1String("list flags")) {
            // The flags ask for a lookup by index but do not say whether the description or the
            // serial number is wanted, so the request is refused.
            status = FT_ListDevices(0, text, FT_LIST_BY_INDEX);
        } else if (call == QLatin1String("open beyond")) {
            status = FT_Open(2, &handle);
        } else if (call == QLatin1String("open negative")) {
            status = FT_Open(-1, &handle);
        } else if (call == QLatin1String("open twice")) {
            // The first open goes to a separate variable, so that handle shows only what the
            // refused second open did: it must still be null at the end.
            QCOMPARE(FT_Open(1, &other), FT_STATUS(FT_OK));
            status = FT_Open(1, &handle);
            FT_Close(other);
        } else if (call == QLatin1String("null count")) {
            status = FT_CreateDeviceInfoList(nullptr);
        }
        QCOMPARE(status, FT_STATUS(expected));
        // This matters for the three open rows, as the other branches do not touch handle.
        if (expected != FT_OK)
            QVERIFY(!handle);
    }

    // Asks for 20 bytes when 5 are queued, then again when none are. Both reads return FT_OK, so a
    // caller has to look at the count, not the status, to notice a short read.
    void readReturnsAShortCountAtTheTimeout()
    {
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
        QCOMPARE(FT_SetTimeouts(handle, 2000, 500), FT_STATUS(FT_OK));
        chip.queueReply("hello");
        DWORD queued = 0;
        QCOMPARE(FT_GetQueueStatus(handle, &queued), FT_STATUS(FT_OK));
        QCOMPARE(queued, DWORD(5));
        UCHAR buffer[20];
        DWORD got = 0;
        QCOMPARE(FT_Read(handle, buffer, 20, &got), FT_STATUS(FT_OK));
        QCOMPARE(got, DWORD(5));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 5), QByteArray("hello"));
        // The two timeouts differ so that a swap would show: 2000 is the read timeout, passed
        // first, and 500 the write timeout.
        QCOMPARE(chip.readTimeoutMs(), DWORD(2000));
        // The count still holds 5 from the first read, so the 0 expected next proves that an empty
        // read writes it.
        QCOMPARE(FT_Read(handle, buffer, 20, &got), FT_STATUS(FT_OK));
        QCOMPARE(got, DWORD(0));
        QCOMPARE(FT_GetQueueStatus(handle, &queued), FT_STATUS(FT_OK));
        QCOMPARE(queued, DWORD(0));
        QCOMPARE(FT_GetQueueStatus(handle, nullptr), FT_STATUS(FT_INVALID_PARAMETER));
        FT_Close(handle);
    }

    // The masks are plain numbers: bit 1 is receive, bit 2 transmit, and 3 sets both. An empty
    // mask succeeds and clears nothing, while an unknown bit is refused and must leave the queued
    // reply alone.
    void purgeMasks_data()
    {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<uint>("expected");
        QTest::addColumn<bool>("receiveCleared");
        QTest::newRow("receive") << 1u << uint(FT_OK) << true;
        QTest::newRow("transmit") << 2u << uint(FT_OK) << false;
        QTest::newRow("both") << 3u << uint(FT_OK) << true;
        QTest::newRow("none") << 0u << uint(FT_OK) << false;
        QTest::newRow("unknown bit") << 4u << uint(FT_INVALID_PARAMETER) << false;
    }

    void purgeMasks()
    {
        QFETCH(uint, mask);
        QFETCH(uint, expected);
        QFETCH(bool, receiveCleared);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
        // Queued on the receive side, so only a mask containing the receive bit may empty it.
        chip.queueReply("pending");
        QCOMPARE(FT_Purge(handle, mask), FT_STATUS(expected));
        QCOMPARE(chip.pendingReply().isEmpty(), receiveCleared);
        FT_Close(handle);
    }

    void textsAreCutAndTerminated_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("fits") << 5;
        QTest::newRow("one short of every field") << 15;
        QTest::newRow("longer than every field") << 100;
    }

    // Reads the chip's texts through both FT_ListDevices and FT_EE_Read into guarded buffers, then
    // goes the other way and programs a text that has no terminator within its field.
    void textsAreCutAndTerminated()
    {
        QFETCH(int, length);
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setDescription(filledWith(length, 'd'));
        chip.setSerialNumber(filledWith(length, 's'));
        chip.setManufacturer(filledWith(length, 'm'));
        chip.setManufacturerId(filledWith(length, 'i'));

        // Each buffer is followed by guard bytes that must stay untouched.
        const int guard = 8;
        QByteArray description(FT_DESCRIPTION_SIZE + guard, '#');
        QByteArray serial(FT_SERIAL_NUMBER_SIZE + guard, '#');
        QByteArray manufacturer(FT_MANUFACTURER_SIZE + guard, '#');
        QByteArray manufacturerId(FT_MANUFACTURER_ID_SIZE + guard, '#');
        // One place of each field is kept for the terminator: with a capacity of 16, a length of 5
        // expects 5 letters, while 15 and 100 both expect 15. A failed QCOMPARE returns from this
        // lambda only, so the test goes on to the next field though it is already marked as
        // failed.
        const auto check = [&](const QByteArray& buffer, int capacity, char letter) {
            const int expected = qMin(length, capacity - 1);
            // Building a QByteArray from the bare pointer stops at the first zero byte. If the
            // terminator were missing, the text would run on into the '#' bytes and differ.
            QCOMPARE(QByteArray(buffer.constData()), filledWith(expected, letter));
            QCOMPARE(buffer.mid(capacity), filledWith(guard, '#'));
        };

        QCOMPARE(FT_ListDevices(0, description.data(), FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION), FT_STATUS(FT_OK));
        check(description, FT_DESCRIPTION_SIZE, 'd');
        QCOMPARE(FT_ListDevices(0, serial.data(), FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER), FT_STATUS(FT_OK));
        check(serial, FT_SERIAL_NUMBER_SIZE, 's');

        // Wipes what FT_ListDevices wrote, otherwise its texts could pass for the result of
        // FT_EE_Read.
        description.fill('#');
        serial.fill('#');
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
        FT_PROGRAM_DATA data;
        // The record only points at these arrays, so they must stay alive and keep their size
        // until the checks are done.
        data.Description = description.data();
        data.SerialNumber = serial.data();
        data.Manufacturer = manufacturer.data();
        data.ManufacturerId = manufacturerId.data();
        QCOMPARE(FT_EE_Read(handle, &data), FT_STATUS(FT_OK));
        check(description, FT_DESCRIPTION_SIZE, 'd');
        check(serial, FT_SERIAL_NUMBER_SIZE, 's');
        check(manufacturer, FT_MANUFACTURER_SIZE, 'm');
        check(manufacturerId, FT_MANUFACTURER_ID_SIZE, 'i');
        QCOMPARE(data.VendorId, WORD(0x0403));

        // Texts of an unterminated record are read no further than their field.
        FT_PROGRAM_DATA unterminated;
        QByteArray longDescription(FT_DESCRIPTION_SIZE + guard, 'x');
        unterminated.Description = longDescription.data();
        QCOMPARE(FT_EE_Program(handle, &unterminated), FT_STATUS(FT_OK));
        // The programmed text fills the whole field, not one less as when reading. Running on to
        // the array's own terminator would give 8 more letters.
        QCOMPARE(chip.lastProgrammed().description, filledWith(FT_DESCRIPTION_SIZE, 'x'));
        FT_Close(handle);
    }

    void writtenBytesReachThePeerAndItsReplyIsRead()
    {
        // Answers each write with the same bytes and a '!', so the reply can only be right if the
        // written bytes arrived. It is declared before the bus so that it is destroyed after it,
        // as the chip is given its address.
        struct Echo : FtdiChipPeer {
            void received(FakeFtdiChip& chip, const QByteArray& bytes) override { chip.queueReply(bytes + "!"); }
        } echo;
        FakeFtdiBus bus;
        FakeFtdiChip& chip = bus.addChip();
        chip.setPeer(&echo);
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
        DWORD written = 0;
        QCOMPARE(FT_Write(handle, "ping", 4, &written), FT_STATUS(FT_OK));
        QCOMPARE(written, DWORD(4));
        char reply[8] = {};
        DWORD got = 0;
        // Nothing runs between the write and this read, so the peer must have been called by now.
        // The buffer has room for 8 bytes, of which the 5 of "ping!" are filled and compared.
        QCOMPARE(FT_Read(handle, reply, 8, &got), FT_STATUS(FT_OK));
        QCOMPARE(QByteArray(reply, int(got)), QByteArray("ping!"));
        FT_Close(handle);
    }

    // A handle still open when its bus goes away is not treated like a closed one: reading gives
    // FT_OK with no bytes, and it can still be closed normally.
    void handlesLeftOpenOutliveTheBus()
    {
        FT_HANDLE handle = nullptr;
        {
            FakeFtdiBus bus;
            bus.addChip();
            QCOMPARE(FT_Open(0, &handle), FT_STATUS(FT_OK));
        }
        UCHAR buffer[2];
        // Starts at 9 so that the 0 checked below must have been written by the read.
        DWORD got = 9;
        QCOMPARE(FT_Read(handle, buffer, 2, &got), FT_STATUS(FT_OK));
        QCOMPARE(got, DWORD(0));
        QCOMPARE(FT_Close(handle), FT_STATUS(FT_OK));
    }
};

// The include that follows brings in moc's output for this file, needed because the Q_OBJECT class
// is defined in a .cpp; it has to come after the class.
VERDALO_TEST_MAIN(TestFtdiLayer)
#include "tst_ftdilayer.moc"
