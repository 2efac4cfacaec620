// The product tables: controller pictures and product pages by product-type
// code, the code of a controller from its properties, and the model names
// and channel counts of the maker's fixtures.

#include "controllers/productresourcelibrary.h"
#include "testenvironment.h"

#include <QHash>
#include <QPixmap>
#include <QSettings>
#include <QtTest>

namespace {

const QString Prefix = QStringLiteral(":/VerdaloPro/Resources/");

// Builds a serial number whose bits 24 to 31 hold the type: ofType(0x7F) is 0x7F00ABCD. Widening
// to 64 bits comes before the shift, and for a type of one byte the upper half stays zero, so a
// row can fill it with a value of its own. The low digits are arbitrary; no expected answer
// depends on them.
quint64 ofType(quint32 typeByte)
{
    return (quint64(typeByte) << 24) | 0x00ABCD;
}

// Answers the three property reads the product-type lookup makes, as the
// controller manager does, and counts them.
class PropertyReader
{
public:
    struct Controller
    {
        uint interfaceType;
        int deviceType;
        quint64 serialNumber;
    };

    // value() answers an unknown uid with a Controller of zeros, so reads for uid 29999 succeed
    // and give interface type 0 instead of failing.
    QHash<int, Controller> controllers;
    // Grows with each read in call order, whether or not the uid is known, so a test can tell what
    // the lookup asked for.
    QStringList reads;

    uint getInterfaceType(int uid)
    {
        reads.append(QStringLiteral("interface_type"));
        return controllers.value(uid).interfaceType;
    }
    int getDeviceType(int uid)
    {
        reads.append(QStringLiteral("device_type"));
        return controllers.value(uid).deviceType;
    }
    QVariant getDeviceProperty(int uid, const QString& name)
    {
        reads.append(name);
        return name == QLatin1String("serial_number") ? QVariant(controllers.value(uid).serialNumber) : QVariant();
    }
};

} // namespace

class ProductResourcesTest : public QObject
{
    Q_OBJECT

    ProductResourceLibrary& library() { return ProductResourceLibrary::instance(); }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Lumivex"));
        QCoreApplication::setApplicationName(QStringLiteral("Verdalo Pro"));
    }

    void init()
    {
        // The library is one instance shared by all tests, and pictures() leaves it with an empty
        // prefix, so the prefix is set again before each test or row.
        library().setImagePathPrefix(Prefix);
        // productPageHostsAreSettings stores hosts of its own; without this the next page lookups
        // would use them.
        QSettings().clear();
    }

    void oneInstance()
    {
        // Compares addresses: init relies on setting the prefix on the same object the tests ask.
        QCOMPARE(&ProductResourceLibrary::instance(), &ProductResourceLibrary::instance());
    }

    void productTypeOfAController_data()
    {
        QTest::addColumn<uint>("interfaceType");
        QTest::addColumn<uint>("deviceType");
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<int>("code");
        QTest::newRow("Raylink supply by its type byte") << 1u << 1u << ofType(0x7F) << 127;
        // The serial is 0x552000ABCD. Its lower half starts with 0x20, which is the code; the 0x55
        // above it must play no part.
        QTest::newRow("Raylink type byte of the lower half only") << 1u << 4u << (quint64(0x55) << 32 | ofType(0x20))
                                                                  << 0x20;
        // The type byte says 127, yet device type 11 takes precedence and gives 0xFD5A.
        QTest::newRow("Omnibridge whatever its serial") << 1u << 11u << ofType(0x7F) << 0xFD5A;
        // On interface type 2 the device type picks the code: 5, 6, 7 and 8 have one each, and 3,
        // like interface type 0 below, ends at 0xFFFF. The serial is 0 because it is not read.
        QTest::newRow("Cuebox 3") << 2u << 5u << quint64(0) << 0xFD22;
        QTest::newRow("Vivra Player") << 2u << 6u << quint64(0) << 0xFFFE;
        QTest::newRow("Portiva Pro") << 2u << 7u << quint64(0) << 0x454E;
        QTest::newRow("Tetherpod") << 2u << 8u << quint64(0) << 0xFEFE;
        QTest::newRow("other USB device") << 2u << 3u << quint64(0) << 0xFFFF;
        QTest::newRow("All Supplies") << 0u << 29999u << quint64(0) << 0xFFFF;
    }

    void productTypeOfAController()
    {
        QFETCH(uint, interfaceType);
        QFETCH(uint, deviceType);
        QFETCH(quint64, serial);
        QFETCH(int, code);
        PropertyReader reader;
        reader.controllers.insert(3, {interfaceType, int(deviceType), serial});
        QCOMPARE(int(library().productType(3, &reader)), code);
        // Only a Raylink device other than the Omnibridge is asked for its
        // serial number.
        QCOMPARE(reader.reads.contains(QStringLiteral("serial_number")), interfaceType == 1 && deviceType != 11);
    }

    void lookupsThroughTheController()
    {
        PropertyReader reader;
        reader.controllers.insert(0, {1, 1, ofType(0x7F)});
        QCOMPARE(library().imageFileNameOf(0, &reader), Prefix + "linkwellpro.png");
        QCOMPARE(library().productPageUrlOf(0, &reader), QStringLiteral("http://www.lumivex.example/ls/vmq/linkwellpro/"));
        // The reader knows nothing of this uid and answers zeros, which lead to no product. The
        // result is an empty text, not the bare prefix.
        QCOMPARE(library().imageFileNameOf(29999, &reader), QString());
        QCOMPARE(library().productPageUrlOf(29999, &reader), QString());
    }

    void pictures_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("file");
        QTest::newRow("32") << 32 << "vmq210vmq720.png";
        // Codes share files, as 32 and 117 do, but not every code in between belongs to them: 73
        // lies between and has another picture.
        QTest::newRow("117") << 117 << "vmq210vmq720.png";
        QTest::newRow("73") << 73 << "vmq24vmqR.png";
        QTest::newRow("58") << 58 << "linkwell.png";
        QTest::newRow("78") << 78 << "zvmq24.png";
        QTest::newRow("106") << 106 << "zvmq640.png";
        QTest::newRow("100") << 100 << "kdpellis.png";
        QTest::newRow("111") << 111 << "kdpellis.png";
        // 100 and 111 show the same picture while 110 has none, so the codes cannot be read as one
        // closed range.
        QTest::newRow("110 has none") << 110 << "";
        QTest::newRow("114") << 114 << "sarvel.png";
        QTest::newRow("127") << 127 << "linkwellpro.png";
        QTest::newRow("130") << 130 << "talvo.png";
        QTest::newRow("137") << 137 << "flarion.png";
        QTest::newRow("Portiva Pro") << 0x454E << "enttec.png";
        QTest::newRow("Cuebox 3") << 0xFD22 << "cx3.png";
        QTest::newRow("Omnibridge") << 0xFD5A << "omnibridge.png";
        QTest::newRow("Tetherpod") << 0xFEFE << "tetherpod.png";
        QTest::newRow("Vivra Player") << 0xFFFE << "vpx.png";
        QTest::newRow("no product") << 0xFFFF << "";
        QTest::newRow("0") << 0 << "";
    }

    void pictures()
    {
        QFETCH(int, code);
        QFETCH(QString, file);
        // An unlisted code gives an empty text, without the prefix.
        QCOMPARE(library().imageFileName(quint16(code)), file.isEmpty() ? QString() : Prefix + file);
        // With an empty prefix the bare file name comes back: the prefix is joined at each lookup,
        // not stored with the names.
        library().setImagePathPrefix(QString());
        QCOMPARE(library().imageFileName(quint16(code)), file);
    }

    void everyListedPictureButTalvoIsCompiledIn_data()
    {
        QTest::addColumn<int>("code");
        for (int code : {32, 48, 57, 78, 79, 100, 114, 127, 137, 0x454E, 0xFD22, 0xFD5A, 0xFEFE, 0xFFFE})
            QTest::newRow(qPrintable(QString::number(code))) << code;
    }

    void everyListedPictureButTalvoIsCompiledIn()
    {
        QFETCH(int, code);
        // A QPixmap does not throw for a path it cannot load, it is simply null, so that is
        // checked before the size. Pixmaps also need a running GUI application.
        const QPixmap picture(library().imageFileName(quint16(code)));
        QVERIFY(!picture.isNull());
        // The controller bar's picture label is 108 by 75.
        QCOMPARE(picture.size(), QSize(108, 75));
    }

    void talvoPictureIsMissing()
    {
        QVERIFY(QPixmap(library().imageFileName(129)).isNull());
    }

    void productPages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("url");
        // The main host as it is without a setting, which init has cleared; the rows for the
        // second host and the parent company spell theirs out.
        const QString a = QStringLiteral("http://www.lumivex.example");
        QTest::newRow("32") << 32 << a + "/ls/vmq/vmq210x";
        QTest::newRow("46") << 46 << a + "/ls/vmq/vmq720x";
        QTest::newRow("78") << 78 << a + "/ls/vmq";
        QTest::newRow("98") << 98 << a + "/ls/vmq/zvmq640";
        QTest::newRow("99") << 99 << a + "/ls/vmq/zvmq64012";
        QTest::newRow("106") << 106 << a + "/ls/vmq/zvmq64024";
        QTest::newRow("109") << 109 << a + "/ls/rgb/pelliskd";
        QTest::newRow("114") << 114 << a + "/ls/rgb/sarvel";
        QTest::newRow("129") << 129 << a + "/ls/rgb/talvo";
        // 130 has a picture in pictures_data but no page: a code that is listed for one need not
        // be listed for the other.
        QTest::newRow("130 has none") << 130 << "";
        QTest::newRow("131 has none") << 131 << "";
        QTest::newRow("137") << 137 << a + "/ls/rgb/flarionhxt";
        QTest::newRow("Portiva Pro on the second host")
            << 0x454E << "http://lumivex.example/ls/controllers/portivapro";
        QTest::newRow("Cuebox 3 on the second host") << 0xFD22 << "http://lumivex.example/ls/controllers/cuebox3";
        QTest::newRow("Omnibridge") << 0xFD5A << a + "/ls";
        QTest::newRow("Tetherpod on the parent company's host") << 0xFEFE << "http://www.lumivex-group.example/ls";
        QTest::newRow("Vivra Player") << 0xFFFE << a + "/ls/controllers/vivraplayer/";
        QTest::newRow("no product") << 0xFFFF << "";
    }

    void productPages()
    {
        QFETCH(int, code);
        QFETCH(QString, url);
        QCOMPARE(library().productPageUrl(quint16(code)), url);
    }

    void productPageHostsAreSettings()
    {
        QSettings settings;
        settings.setValue(QLatin1String(ProductResourceLibrary::ProductSiteHostKey), "site.test");
        settings.setValue(QLatin1String(ProductResourceLibrary::SecondSiteHostKey), "second.test");
        settings.setValue(QLatin1String(ProductResourceLibrary::ParentCompanyHostKey), "parent.test");
        settings.sync();
        // Each key moves one host and leaves the paths alone. The library existed before the keys
        // were written, so it has to read them at lookup time.
        QCOMPARE(library().productPageUrl(127), QStringLiteral("http://site.test/ls/vmq/linkwellpro/"));
        QCOMPARE(library().productPageUrl(0xFD22), QStringLiteral("http://second.test/ls/controllers/cuebox3"));
        QCOMPARE(library().productPageUrl(0xFEFE), QStringLiteral("http://parent.test/ls"));
    }

    void fixtureModelNames_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QString>("name");
        // A class is the upper 16 bits of the serial's lower half: 0x10010203 has class 0x1001,
        // and the digits after it do not matter.
        QTest::newRow("class 0x1001") << quint64(0x10010203) << "tK Beamora Kordane";
        QTest::newRow("class 0x1003") << quint64(0x1003FFFF) << "Beamora Kordane";
        QTest::newRow("class 0x1004") << quint64(0x10040000) << "nQ Lorvan RZ / nQ Wendle KD Precision Dimming";
        // Class 0x1002 shares the type byte 0x10 with its named neighbours, so the byte alone
        // gives no name here.
        QTest::newRow("type 0x10 of another class") << quint64(0x10020000) << "Unknown Fixture";
        QTest::newRow("type 16 below the table") << ofType(16) << "Unknown Fixture";
        QTest::newRow("type 17") << ofType(17) << "Vivra Lorvan";
        QTest::newRow("type 19") << ofType(19) << "QLM-000080/1/2/3/4";
        QTest::newRow("type 24 unlisted") << ofType(24) << "Unknown Fixture";
        QTest::newRow("type 29") << ofType(29) << "Vivra Pellis Kordane";
        QTest::newRow("type 72") << ofType(72) << "tK MR";
        QTest::newRow("type 94") << ofType(94) << "tK Beamora Kordane";
        QTest::newRow("type 110 unlisted") << ofType(110) << "Unknown Fixture";
        QTest::newRow("type 114") << ofType(114) << "Sarvel Kordane";
        QTest::newRow("type 127") << ofType(127) << "Linkwell G2";
        QTest::newRow("type 132") << ofType(132) << "RGBAW Talvo Kordane";
        QTest::newRow("type 134") << ofType(134) << "Mini Brisko KD";
        QTest::newRow("type 135") << ofType(135) << "Beamora Kordane";
        // 0x89 is 137, a code with a picture and a page but no model name, while 135 and 138
        // around it are named.
        QTest::newRow("type 0x89") << ofType(0x89) << "Unknown Fixture";
        QTest::newRow("type 138") << ofType(138) << "tK Lorvan RZ Kordane / tK Wendle Kordane";
        QTest::newRow("type 0x8B above the table") << ofType(0x8B) << "Unknown Fixture";
        // The serial is 0x7A708000ABCD; the name comes from 0x8000ABCD, which is type 128.
        QTest::newRow("RDM UID named by its lower half") << (quint64(0x7A70) << 32 | ofType(128)) << "Beamora HXT";
    }

    void fixtureModelNames()
    {
        QFETCH(quint64, serial);
        QFETCH(QString, name);
        QCOMPARE(library().fixtureModelName(serial), name);
    }

    void fixedChannelCounts_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<int>("count");
        // The answer is -1 where the library fixes no count; the other rows expect 3.
        QTest::newRow("type 0x72") << ofType(0x72) << -1;
        QTest::newRow("type 120") << ofType(120) << -1;
        QTest::newRow("type 128") << ofType(128) << -1;
        QTest::newRow("type 132") << ofType(132) << -1;
        // 133 answers 3 right after 132 answers -1, so the exceptions are not simply everything
        // above some limit.
        QTest::newRow("type 133") << ofType(133) << 3;
        QTest::newRow("type 0x64") << ofType(0x64) << 3;
        // This class and the one below both begin with the type byte 0x10, so the full 16 bits are
        // needed to tell -1 from 3.
        QTest::newRow("class 0x1004") << quint64(0x10041234) << -1;
        QTest::newRow("class 0x1003") << quint64(0x10031234) << 3;
        // 0x0001 in the upper half is ignored; type 129 in the lower half decides.
        QTest::newRow("RDM UID by its lower half") << (quint64(0x0001) << 32 | ofType(129)) << -1;
    }

    void fixedChannelCounts()
    {
        QFETCH(quint64, serial);
        QFETCH(int, count);
        QCOMPARE(library().fixedChannelCount(serial), count);
    }
};

VERDALO_TEST_MAIN(ProductResourcesTest)
#include "tst_productresources.moc"
