// raylink-sim's --supply option: the text it takes, the supply it builds,
// and the ids under which a simulated device answers what it was given.

#include "readbackids.h"
#include "supplydescription.h"

#include <QtTest>

using Verdalo::Testing::SupplyConfig;
using Verdalo::Testing::SupplyDescription;
using Verdalo::Testing::readBackId;

using Variables = QMap<int, uint>;
Q_DECLARE_METATYPE(Variables)

class TestSupplyDescription : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsTheNamedSupply_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("serial");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<int>("ports");
        QTest::addColumn<Variables>("variables"); // a few that must be there

        // With only a serial given, everything else comes from its class. The 7 in the name is the
        // number the test passes to config().
        QTest::newRow("Flarion by serial") << "0x89000001" << 0x89000001u << QByteArray("Sim hxt 7")
                                           << QByteArray("Flarion HXT #RVN-004502-00 R:04") << 1
                                           << Variables{{332, 1730}, {354, 1}, {353, 2}};
        // The given 332=2520 replaces the class's 1730, and 28=0x63 arrives as 99. Variable 327 is
        // not in the text, so its 0 shows that the class's other variables survive.
        QTest::newRow("Flarion named, version, variables")
            << "89000002,Stage,Flarion HXT V16.02:332=2520,28=0x63" << 0x89000002u << QByteArray("Stage")
            << QByteArray("Flarion HXT V16.02") << 1 << Variables{{332, 2520}, {28, 99}, {327, 0}};
        // The version's own colon is not taken for variables.
        QTest::newRow("version with a colon") << "89000003,,Flarion HXT R:04" << 0x89000003u << QByteArray("Sim hxt 7")
                                              << QByteArray("Flarion HXT R:04") << 1 << Variables{{332, 1730}};
        QTest::newRow("Pellis") << "64000009,Run A" << 0x64000009u << QByteArray("Run A")
                                << QByteArray("Pellis supply #RVN-004480-00 R:02") << 2 << Variables{{23, 1}};
        // The serial is hexadecimal even without 0x, while 5=6 is decimal. The colon may follow
        // the serial directly, leaving name and version at their defaults.
        QTest::newRow("plain, variables only") << "1234:5=6" << 0x1234u << QByteArray("Sim Supply 7")
                                               << QByteArray("Simulated supply #RVN-000000-00 R:01") << 2
                                               << Variables{{5, 6}};
        // Only the first two commas separate fields; whatever follows the second belongs to the
        // version.
        QTest::newRow("version with commas") << "89000004,N,A,B" << 0x89000004u << QByteArray("N")
                                             << QByteArray("A,B") << 1 << Variables{};
    }

    void buildsTheNamedSupply()
    {
        QFETCH(QString, text);
        QFETCH(uint, serial);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, version);
        QFETCH(int, ports);
        QFETCH(Variables, variables);
        SupplyDescription description;
        QString error;
        QVERIFY2(description.parse(text, &error), qPrintable(error));
        // The number becomes the last part of the address and also appears in the default names.
        const SupplyConfig config = description.config(7);
        QCOMPARE(config.address.toString(), QStringLiteral("10.1.1.7"));
        QCOMPARE(config.serial, quint32(serial));
        QCOMPARE(config.name, name);
        QCOMPARE(config.versionText, version);
        QCOMPARE(config.ports.size(), ports);
        // The fallback 0xDEAD is a value no row expects, so a missing variable fails. A fallback
        // of 0 would let a missing 327, expected to be 0, pass.
        for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
            QCOMPARE(config.variables.value(quint16(it.key()), 0xDEAD), quint32(it.value()));
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("not hexadecimal") << "0x8900000G";
        // Nine hexadecimal digits with a leading 1 need 33 bits.
        QTest::newRow("more than 32 bits") << "189000001";
        QTest::newRow("id beyond 16 bits") << "89000001:65536=1";
        // This is 2 to the power of 32, one above the largest value; the id 65536 in the row
        // before is likewise one above 16 bits.
        QTest::newRow("value beyond 32 bits") << "89000001:332=4294967296";
        QTest::newRow("no serial before the name") << ",Name";
    }

    void refusesWhatItCannotRead()
    {
        QFETCH(QString, text);
        SupplyDescription description;
        QString error;
        QVERIFY(!description.parse(text, &error));
        // Whatever the reason, the message has to name the option.
        QVERIFY(error.contains(QStringLiteral("--supply")));
    }

    // The distance between the two ids is not constant: 12 for 336 and 337, 11 for 339, 344, 345
    // and 347, and 0 for 332. An offset applied to the whole range would be wrong, so single ids
    // are listed.
    void devicesAnswerWhatTheyWereGiven_data()
    {
        QTest::addColumn<uint>("serial");
        QTest::addColumn<int>("writeId");
        QTest::addColumn<int>("readId");
        QTest::newRow("Flarion colour mode") << 0x89000001u << 337 << 349;
        QTest::newRow("Flarion resolution") << 0x10000001u << 336 << 348;
        QTest::newRow("Flarion rainbow brightness") << 0x89000001u << 339 << 350;
        QTest::newRow("Flarion master mode") << 0x89000001u << 344 << 355;
        QTest::newRow("Flarion trigger slot") << 0x89000001u << 345 << 356;
        QTest::newRow("Flarion intensity") << 0x89000001u << 347 << 358;
        QTest::newRow("Flarion fan, one id") << 0x89000001u << 332 << 332;
        QTest::newRow("Pellis base light number") << 0x64000001u << 17 << 23;
        QTest::newRow("Pellis pixel size") << 0x6F000001u << 16 << 22;
        // The same id 17 reads back as 23 for serial 0x64000001, so the mapping has to look at the
        // serial and not just at the id.
        QTest::newRow("plain supply keeps ids") << 0x80000001u << 17 << 17;
        QTest::newRow("converter keeps ids") << 0xFD5A0001u << 9 << 9;
    }

    void devicesAnswerWhatTheyWereGiven()
    {
        QFETCH(uint, serial);
        QFETCH(int, writeId);
        QFETCH(int, readId);
        QCOMPARE(int(readBackId(serial, quint16(writeId))), readId);
    }
};

// Runs without an application object, which is enough for parsing and lookups; a test that needs
// an event loop would need another main macro.
QTEST_APPLESS_MAIN(TestSupplyDescription)
#include "tst_supplydescription.moc"
