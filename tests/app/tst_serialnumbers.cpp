// Text forms of fixture serial numbers, their parsing from the entry
// fields, and the family tests that classify the maker's fixtures.

#include "common/fixtureclassifiers.h"
#include "common/serialnumbers.h"
#include "testenvironment.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include <functional>

namespace {

// Checks fixture serial numbers held in one quint64, where a value above 32 bits is an RDM UID and
// a smaller one a maker serial. The builders uid(), ofType() and ofClass() put codes in place so
// the rows need not spell out whole numbers. Writing goes through serialNumberToString(), reading
// through serialFromLineEdit() and serialFromHexSpinBoxes(). The classifier test runs the whole
// predicate table on each serial and compares the names that answered true, so a row fixes the
// misses as well as the hits. QtTest feeds each slot from the _data slot of the same name.
quint64 uid(quint32 manufacturer, quint32 device)
{
    // The cast has to come before the shift, because shifting a 32-bit value by 32 is undefined.
    // uid(0x1234, 0xAB) gives 0x1234000000AB.
    return (quint64(manufacturer) << 32) | device;
}

// A maker serial with the given type byte and arbitrary lower bytes.
quint64 ofType(quint32 typeByte)
{
    // The type byte fills bits 24 to 31, so ofType(0x89) gives 0x89003456 and the upper half stays
    // zero.
    return (quint64(typeByte) << 24) | 0x3456;
}

// A class code is 16 bits wide and so includes the type byte: ofClass(0x1003) gives 0x10030042,
// whose type byte is 0x10.
quint64 ofClass(quint32 classCode)
{
    return (quint64(classCode) << 16) | 0x0042;
}

// Pairs a predicate with its name so that a failed comparison can print which predicates matched.
struct Classifier
{
    // Only the pointer is kept, so the name must be a string that lives as long as the table, as
    // the literals here do.
    const char* name;
    std::function<bool(quint64)> test;
};

// The order of this table matters: the classifiers() slot collects matches in it and compares them
// as an ordered list, so the expected names in the rows must follow it too. A new predicate added
// here is run on every row at once.
const QList<Classifier>& classifiers()
{
    static const QList<Classifier> list{
        {"isRdmUid", isRdmUid},
        {"isFixtureClass1001", isFixtureClass1001},
        {"isFixtureClass1003", isFixtureClass1003},
        {"isFixtureClass1004", isFixtureClass1004},
        {"isFixtureType8A", isFixtureType8A},
        {"isFixtureType81to84", isFixtureType81to84},
        {"isPellisFixture", isPellisFixture},
        {"isFlarionHXTFixture", isFlarionHXTFixture},
        {"isFixtureType87OrClass1003", isFixtureType87OrClass1003},
        {"isFixtureType80", isFixtureType80},
        {"isResolutionProgrammable", isResolutionProgrammable},
        {"returnFalse", returnFalse},
    };
    return list;
}

} // namespace

class SerialNumbersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Maker serials are written as eight upper case digits; a value above 32 bits becomes two
    // padded halves with a colon between them.
    void textForms_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QString>("text");
        QTest::newRow("maker serial padded to eight") << quint64(0x1A) << "0000001A";
        QTest::newRow("maker serial upper case") << quint64(0xDEADBEEF) << "DEADBEEF";
        QTest::newRow("zero") << quint64(0) << "00000000";
        QTest::newRow("RDM UID both halves padded") << uid(0x1234, 0xAB) << "1234:000000AB";
        QTest::newRow("RDM UID small manufacturer") << uid(0x1, 0x12345678) << "0001:12345678";
        // Four digits is the least width of the upper half, not a cut: 0x12345 keeps its five
        // digits.
        QTest::newRow("upper half above 16 bits") << uid(0x12345, 0xCAFE) << "12345:0000CAFE";
        QTest::newRow("RDM broadcast") << uid(0xFFFF, 0xFFFFFFFF) << "FFFF:FFFFFFFF";
    }

    void textForms()
    {
        QFETCH(quint64, serial);
        QFETCH(QString, text);
        QCOMPARE(serialNumberToString(serial), text);
    }

    // Refused rows carry serial 0, which means a refusal must also set the output to 0 and not
    // leave it as it was.
    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<quint64>("serial");
        QTest::newRow("maker serial") << "12345678" << true << quint64(0x12345678);
        QTest::newRow("maker serial lower case") << "deadbeef" << true << quint64(0xDEADBEEF);
        QTest::newRow("RDM UID") << "1234:000000ab" << true << uid(0x1234, 0xAB);
        QTest::newRow("RDM UID upper case") << "ABCD:EF012345" << true << uid(0xABCD, 0xEF012345);
        QTest::newRow("round trip of a written UID") << serialNumberToString(uid(0x7A70, 0x1)) << true
                                                    << uid(0x7A70, 0x1);
        QTest::newRow("both parts too short") << "12:34" << false << quint64(0);
        // This text has eight characters in all, so a check of the total length alone would let it
        // through; the parts have to be measured separately.
        QTest::newRow("device part too short") << "1234:ABC" << false << quint64(0);
        QTest::newRow("three parts") << "1:2:3" << false << quint64(0);
        QTest::newRow("colon but empty second part") << "1234:" << false << quint64(0);
        QTest::newRow("seven digits") << "1234567" << false << quint64(0);
        QTest::newRow("nine digits") << "123456789" << false << quint64(0);
        QTest::newRow("not hexadecimal") << "1234567G" << false << quint64(0);
        QTest::newRow("not hexadecimal in the UID") << "12G4:00000001" << false << quint64(0);
        // This row and the next two are eight characters long as well, so their length does not
        // rule them out. Qt's own base 16 conversion skips a 0x prefix and leading blanks, so
        // parsing needs a stricter test of the digits.
        QTest::newRow("hex prefix is no serial") << "0x123456" << false << quint64(0);
        QTest::newRow("sign is no serial") << "+1234567" << false << quint64(0);
        QTest::newRow("blank is no serial") << " 1234567" << false << quint64(0);
        QTest::newRow("empty") << "" << false << quint64(0);
    }

    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(quint64, serial);

        QLineEdit edit;
        edit.setText(text);
        // No row expects 0xBAD, so an output that was never written fails for accepted and refused
        // text alike.
        quint64 out = 0xBAD;
        QCOMPARE(serialFromLineEdit(out, &edit), accepted);
        QCOMPARE(out, serial);
    }

    // The first box gives the highest byte: 12 34 56 78 becomes 0x12345678.
    void hexSpinBoxesGiveTheBytesMostSignificantFirst_data()
    {
        QTest::addColumn<QList<int>>("bytes");
        QTest::addColumn<quint64>("serial");
        QTest::newRow("12 34 56 78") << QList<int>{0x12, 0x34, 0x56, 0x78} << quint64(0x12345678);
        // Guards against sign extension: 0xFF shifted by 24 as a signed int turns negative, and
        // widening that would fill the upper half and make the serial look like an RDM UID.
        QTest::newRow("all FF stays in the lower half") << QList<int>{0xFF, 0xFF, 0xFF, 0xFF} << quint64(0xFFFFFFFF);
        QTest::newRow("zero") << QList<int>{0, 0, 0, 0} << quint64(0);
    }

    void hexSpinBoxesGiveTheBytesMostSignificantFirst()
    {
        QFETCH(QList<int>, bytes);
        QFETCH(quint64, serial);
        QSpinBox boxes[4];
        for (int i = 0; i < 4; ++i) {
            // The range must be set before the value, since a QSpinBox stops at 99 by default and
            // would clamp 0xFF.
            boxes[i].setRange(0, 255);
            boxes[i].setValue(bytes.at(i));
        }
        // Starting from 0 would let the zero row pass even if nothing were written.
        quint64 out = 0xBAD;
        QVERIFY(serialFromHexSpinBoxes(out, &boxes[0], &boxes[1], &boxes[2], &boxes[3]));
        QCOMPARE(out, serial);
    }

    // Each row lists every predicate that must match, in the order of the table; an empty list
    // means none may.
    void classifiers_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QStringList>("matching");
        QTest::newRow("class 0x1001") << ofClass(0x1001) << QStringList{"isFixtureClass1001", "isResolutionProgrammable"};
        QTest::newRow("class 0x1003") << ofClass(0x1003)
                                      << QStringList{"isFixtureClass1003", "isFixtureType87OrClass1003",
                                                     "isResolutionProgrammable"};
        QTest::newRow("class 0x1004") << ofClass(0x1004) << QStringList{"isFixtureClass1004", "isResolutionProgrammable"};
        QTest::newRow("type 0x8A") << ofType(0x8A) << QStringList{"isFixtureType8A", "isResolutionProgrammable"};
        QTest::newRow("type 0x80") << ofType(0x80) << QStringList{"isFixtureType80", "isResolutionProgrammable"};
        QTest::newRow("type 0x81") << ofType(0x81) << QStringList{"isFixtureType81to84", "isResolutionProgrammable"};
        QTest::newRow("type 0x84") << ofType(0x84) << QStringList{"isFixtureType81to84", "isResolutionProgrammable"};
        // 0x81 and 0x84 are the ends of the range and both belong to it; 0x85 is the first value
        // past it.
        QTest::newRow("type 0x85 after the range") << ofType(0x85) << QStringList{"isResolutionProgrammable"};
        QTest::newRow("type 0x87") << ofType(0x87)
                                   << QStringList{"isFixtureType87OrClass1003", "isResolutionProgrammable"};
        QTest::newRow("type 0x89") << ofType(0x89) << QStringList{"isFlarionHXTFixture"};
        // These type numbers are decimal: 100 is 0x64 and 111 is 0x6F. With 103 and 110 refused
        // below, the family cannot be tested as one span from 100 to 111.
        QTest::newRow("Pellis type 100") << ofType(100) << QStringList{"isPellisFixture"};
        QTest::newRow("Pellis type 111") << ofType(111) << QStringList{"isPellisFixture"};
        QTest::newRow("type 103 is no Pellis") << ofType(103) << QStringList{};
        QTest::newRow("type 110 is no Pellis") << ofType(110) << QStringList{};
        QTest::newRow("type 114") << ofType(114) << QStringList{"isResolutionProgrammable"};
        QTest::newRow("type 127") << ofType(127) << QStringList{};
        QTest::newRow("type 136") << ofType(136) << QStringList{};
        // 138 is 0x8A, so this is the same serial as in the hexadecimal row above.
        QTest::newRow("type 138") << ofType(138) << QStringList{"isFixtureType8A", "isResolutionProgrammable"};
        // The lower half alone would pass as a maker serial of type 0x89. The maker predicates
        // must therefore look at the upper half too and refuse when it is not zero.
        QTest::newRow("RDM UID carrying a Flarion HXT low half") << uid(0x7A70, quint32(ofType(0x89)))
                                                                 << QStringList{"isRdmUid"};
        QTest::newRow("RDM UID carrying class 0x1003") << uid(0x0001, quint32(ofClass(0x1003)))
                                                       << QStringList{"isRdmUid"};
        QTest::newRow("RDM UID carrying a Pellis low half") << uid(0x0002, quint32(ofType(100)))
                                                            << QStringList{"isRdmUid"};
    }

    void classifiers()
    {
        QFETCH(quint64, serial);
        QFETCH(QStringList, matching);
        QStringList matched;
        // The leading :: reaches the table function; inside the class the plain name finds this
        // slot instead.
        for (const Classifier& classifier : ::classifiers()) {
            if (classifier.test(serial))
                matched.append(QString::fromLatin1(classifier.name));
        }
        QCOMPARE(matched, matching);
    }
};

VERDALO_TEST_MAIN(SerialNumbersTest)
#include "tst_serialnumbers.moc"
