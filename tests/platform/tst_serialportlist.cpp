// The serial ports a device family sees: the system's, or exactly those of
// VERDALO_SERIAL_PORTS, so that a pseudo-terminal stands for a USB device.

#include "serialportlist.h"
#include "testenvironment.h"

#include <QtTest>

using Verdalo::SerialPortEntry;
using Verdalo::SerialPortList;

class TestSerialPortList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, so an override set by one test never
    // reaches the next, even when a comparison fails and returns early.
    void cleanup() { qunsetenv(SerialPortList::OverrideVariable); }
    void parse_data();
    void parse();
    void overrideReplacesTheSystemList();
};

void TestSerialPortList::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("ports");

    QTest::newRow("one") << QByteArray("/dev/pts/4,ffff,2124") << QStringList{"/dev/pts/4 ffff 2124"};
    // The blank after the semicolon goes, while the blank inside "/tmp/p 1" belongs to the path
    // and stays. Upper-case ids compare equal because parse() prints them in lower case.
    QTest::newRow("two, upper case, blanks")
        << QByteArray("/dev/pts/4,FFFF,2124; /tmp/p 1,1d6b,2")
        << QStringList{"/dev/pts/4 ffff 2124", "/tmp/p 1 1d6b 2"};
    QTest::newRow("trailing separator") << QByteArray("/dev/pts/4,ffff,2124;") << QStringList{"/dev/pts/4 ffff 2124"};
    // A bad entry drops only itself: the one after the semicolon still comes through.
    QTest::newRow("missing pid left out") << QByteArray("/dev/pts/4,ffff;/dev/pts/5,1,2")
                                          << QStringList{"/dev/pts/5 1 2"};
    QTest::newRow("id not hex left out") << QByteArray("/dev/pts/4,zz,2124") << QStringList{};
    // Hex 10000 is 65536, one more than a quint16 id can hold, so the entry goes rather than being
    // cut to 0.
    QTest::newRow("id above 16 bits left out") << QByteArray("/dev/pts/4,10000,2124") << QStringList{};
    QTest::newRow("empty path left out") << QByteArray(",ffff,2124") << QStringList{};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestSerialPortList::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, ports);

    QStringList seen;
    for (const SerialPortEntry& port : SerialPortList::parseOverride(text)) {
        QVERIFY(port.hasUsbIds);
        // Base 16 without a width prints no leading zeros, so id 2 reads "2" in the expected
        // lists.
        seen << QStringLiteral("%1 %2 %3").arg(port.portName).arg(port.vendorId, 0, 16).arg(port.productId, 0, 16);
    }
    QCOMPARE(seen, ports);
}

void TestSerialPortList::overrideReplacesTheSystemList()
{
    qputenv(SerialPortList::OverrideVariable, "/dev/pts/9,abcd,2124");
    const QList<SerialPortEntry> ports = SerialPortList::available();
    // A failed comparison returns here, which keeps first() from being called on an empty list.
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports.first().portName, QStringLiteral("/dev/pts/9"));
    QCOMPARE(ports.first().vendorId, quint16(0xabcd));
    QCOMPARE(ports.first().productId, quint16(0x2124));

    // Set but empty: no ports at all, whatever the system has.
    qputenv(SerialPortList::OverrideVariable, "");
    QVERIFY(SerialPortList::available().isEmpty());
}

VERDALO_TEST_MAIN(TestSerialPortList)
#include "tst_serialportlist.moc"
