// The picture the started program shows for each supply class raylink-sim
// builds: the supplies come from the simulator's own rig plan, the program
// finds them over the simulated network, and selecting one shows the
// picture the product table gives its kind.

#include "controllers/productresourcelibrary.h"
#include "rigcatalog.h"
#include "rigplan.h"
#include "startedprogram.h"
#include "testenvironment.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QtTest>

using Verdalo::Testing::RigCatalog;
using Verdalo::Testing::RigPlan;
using Verdalo::Testing::SupplyConfig;

namespace {

// One row of the table; the group string also names the test row, so a failure shows which supply
// options were in play.
struct PictureCase
{
    const char* group; // as given to raylink-sim's --supplies
    const char* picture;
};

// The order matters: initTestCase adds the groups in this order and thePictureOfEachClass uses the
// row number as an index into supplies. Each group must therefore give exactly one supply, or
// later rows would check the wrong one.
const PictureCase Cases[] = {
    {"plain", "vmq210vmq720.png"},
    {"plain:protocol=1,ports=1", "vmq210vmq720.png"},
    // Two outputs at protocol 1 only in the library's VMQ 24 range.
    {"plain:protocol=1,ports=2", "vmq24vmqR.png"},
    {"pellis", "kdpellis.png"},
    {"pellis-nq", "kdpellis.png"},
    {"vmq", "zvmq24.png"},
    {"vmq:protocol=1", "zvmq24.png"},
    {"hxt", "flarion.png"},
    {"linkwell", "linkwellpro.png"},
    {"linkwell:protocol=1", "linkwellpro.png"},
    {"converter", "omnibridge.png"},
    {"converter-v4", "omnibridge.png"},
};

const QString Resources = QStringLiteral(":/VerdaloPro/Resources/");

} // namespace

class SimulatorPicturesTest : public QObject, private StartedProgram
{
    Q_OBJECT

    QList<SupplyConfig> supplies; // in the order of Cases

private Q_SLOTS:
    // The rig must be started and hold every supply before the window opens; the last loop then
    // polls until each serial has a uid, since discovery runs asynchronously.
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        RigPlan plan;
        QString why;
        for (const PictureCase& entry : Cases)
            QVERIFY2(plan.addSupplies(QLatin1String(entry.group), &why), qPrintable(why));
        QVERIFY2(plan.build(&supplies, &why), qPrintable(why));
        for (const SupplyConfig& config : qAsConst(supplies))
            QVERIFY2(rig.addSupply(config), qPrintable(rig.errorText()));
        QVERIFY(openWindow());
        for (const SupplyConfig& config : qAsConst(supplies))
            QTRY_VERIFY(rig.uidOf(config.serial) >= 0);
    }

    void cleanupTestCase() { close(); }

    void everyClassHasACase()
    {
        QSet<QString> covered;
        // Only the class name before the colon counts, so "plain:protocol=1,ports=2" and "plain"
        // both give "plain".
        for (const PictureCase& entry : Cases)
            covered << QString::fromLatin1(entry.group).section(QLatin1Char(':'), 0, 0);
        const QStringList classes = RigCatalog::supplyClassNames();
        // Equality checks both directions: a catalog class without a row fails, and so does a row
        // whose class the catalog does not have.
        QCOMPARE(covered, QSet<QString>(classes.cbegin(), classes.cend()));
    }

    void thePictureOfEachClass_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("picture");
        for (int i = 0; i < int(sizeof Cases / sizeof Cases[0]); ++i)
            QTest::newRow(Cases[i].group) << i << QString::fromLatin1(Cases[i].picture);
    }

    void thePictureOfEachClass()
    {
        QFETCH(int, index);
        QFETCH(QString, picture);
        const int uid = rig.uidOf(supplies.at(index).serial);
        chooseController(uid);
        // A failed check inside a helper returns only from that helper, so the test has to stop
        // here itself.
        if (QTest::currentTestFailed())
            return;

        const QString path = ProductResourceLibrary::instance().imageFileNameOf(uid, &manager());
        QCOMPARE(path, Resources + picture);
        QVERIFY(QFile::exists(path));
        auto* label = window->findChild<QLabel*>(QStringLiteral("controllerImageLabel"));
        QVERIFY(label);
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        QVERIFY(!shown.isNull());
        // The library naming the right file is not enough; the label must hold the same pixels,
        // unscaled.
        QCOMPARE(shown.toImage(), QPixmap(path).toImage());
    }
};

VERDALO_TEST_MAIN(SimulatorPicturesTest)
#include "tst_simulatorpictures.moc"
