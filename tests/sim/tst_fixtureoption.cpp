// The --fixture option of raylink-sim: the fixture it describes, where it
// goes on the first supply, and the texts it refuses.

#include "fixtureoption.h"

#include <QtTest>

using Verdalo::Testing::FixtureOption;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SupplyConfig;

using ByteMap = QMap<int, int>;
// The macro takes one argument, so the alias hides the comma of QMap<int, int>.
Q_DECLARE_METATYPE(ByteMap)

class TestFixtureOption : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesSerialOutputAndBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<int>("port");
        QTest::addColumn<ByteMap>("bytes"); // beyond those of a fixture at address 0

        QTest::newRow("serial only") << "83000001" << quint32(0x83000001) << 1 << ByteMap();
        QTest::newRow("short serial, output 2") << "a1@2" << quint32(0xA1) << 2 << ByteMap();
        // Addresses and values are hexadecimal without a prefix, so 41=FF stores 255 at 0x41. With
        // no @ part the output is 1.
        QTest::newRow("bytes") << "76000001:6e=00,40=01,41=FF" << quint32(0x76000001) << 1
                               << ByteMap{{0x6E, 0}, {0x40, 1}, {0x41, 0xFF}};
        QTest::newRow("output and a byte") << "12010201@8:35=0" << quint32(0x12010201) << 8 << ByteMap{{0x35, 0}};
    }

    void parsesSerialOutputAndBytes()
    {
        QFETCH(QString, text);
        QFETCH(quint32, serial);
        QFETCH(int, port);
        QFETCH(ByteMap, bytes);

        FixtureOption option;
        QString error;
        QVERIFY2(FixtureOption::parse(text, &option, &error), qPrintable(error));
        QCOMPARE(option.fixture.serial, serial);
        QCOMPARE(option.port, port);
        // The expected fixture starts from the same address 0 default and gets only the listed
        // bytes. Comparing the whole EEPROM therefore also catches a parse that changes a byte the
        // text did not name.
        SimulatedFixture expected = SimulatedFixture::withAddress(serial, 0);
        for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
            expected.setByte(it.key(), quint8(it.value()));
        QCOMPARE(option.fixture.eeprom.toHex(), expected.eeprom.toHex());
    }

    void refusesMalformedText_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << "";
        QTest::newRow("nine digits") << "123456789";
        QTest::newRow("not hexadecimal") << "12G4";
        QTest::newRow("output 0") << "12@0";
        QTest::newRow("output 9") << "12@9";
        QTest::newRow("output not a number") << "12@x";
        QTest::newRow("address past the EEPROM") << "12:100=1";
        // Values are hexadecimal too: 100 is 256, one more than a byte holds, while FF in the
        // accepted rows is the largest that fits.
        QTest::newRow("value past a byte") << "12:40=100";
        QTest::newRow("pair without value") << "12:40";
        QTest::newRow("empty pair") << "12:40=1,";
    }

    void refusesMalformedText()
    {
        QFETCH(QString, text);

        FixtureOption option;
        QString error;
        QVERIFY(!FixtureOption::parse(text, &option, &error));
        // The message has to quote the refused text, so that the user can tell which option was
        // wrong.
        QVERIFY(error.contains(text));
    }

    void addsOrReplacesOnTheOutput()
    {
        SupplyConfig supply = SupplyConfig::numbered(1);
        FixtureOption option;
        QString error;

        // 12010201 is already behind output 2: it is replaced, not doubled.
        QVERIFY(FixtureOption::parse(QStringLiteral("12010201@2:40=00,41=63"), &option, &error));
        // The size stays 2 and the new fixture is found at index 0, so the replacement keeps the
        // old one's place in the list.
        QVERIFY(option.addTo(&supply, &error));
        QCOMPARE(supply.ports.at(1).fixtures.size(), 2);
        QCOMPARE(supply.ports.at(1).fixtures.at(0).byte(0x41), quint8(0x63));

        QVERIFY(FixtureOption::parse(QStringLiteral("83000001"), &option, &error));
        QVERIFY(option.addTo(&supply, &error));
        // No output is named, so the fixture goes to output 1. Its serial is new there, so it is
        // appended after the two already present.
        QCOMPARE(supply.ports.at(0).fixtures.size(), 3);
        QCOMPARE(supply.ports.at(0).fixtures.last().serial, quint32(0x83000001));

        // Parsing accepts output 3, since it checks only the range 1 to 8. Whether the output
        // exists is known once addTo() has the supply, so the refusal comes from there.
        QVERIFY(FixtureOption::parse(QStringLiteral("83000002@3"), &option, &error));
        QVERIFY(!option.addTo(&supply, &error));
        QVERIFY2(error.contains(QStringLiteral("no output 3")), qPrintable(error));
    }
};

QTEST_MAIN(TestFixtureOption)
#include "tst_fixtureoption.moc"
