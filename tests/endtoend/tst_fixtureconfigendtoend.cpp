// The fixture configuration frame in the main window over the real device
// library, with a simulated supply on the private network: showing the frame
// asks the supply once for its fixtures, lists every fixture it reports, and
// Export writes them to the fixture list file.

#include "controllers/devicemanager.h"
#include "fixtureconfig/fixtureconfigurationframe.h"
#include "mainwindow/mainwindow.h"
#include "programview.h"
#include "promptscript.h"
#include "simulatedrig.h"
#include "startedprogram.h"
#include "verdaloprotestaccess.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Verdalo::Testing::PromptScript;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SupplyConfig;

namespace {

// Two test slots share one window and run in declaration order, with initTestCase() first and
// cleanupTestCase() last. The first slot opens the frame and waits until its list is full; the
// second exports from that same frame, so it needs the first to have run. Both take the serials
// they expect from the simulator's configuration through simulatedSerials(), not from the frame,
// so a fixture lost on the way shows up as a difference.
const quint16 BlinkScan2Type = 0x0207;
const int FixtureConfigurationIndex = 5;

} // namespace

class FixtureConfigEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    FixtureConfigurationFrame* frame() { return VerdaloProTestAccess::fixtureFrame(*window); }
    QComboBox* fixtureList() { return frame()->findChild<QComboBox*>(QStringLiteral("serialCombo")); }

    // Walks the ports of supply 0 and keeps duplicates, so the size of the result is also the
    // number of rows expected.
    QList<quint32> simulatedSerials()
    {
        QList<quint32> serials;
        for (const auto& port : rig.simulator().supply(0)->config().ports) {
            for (const auto& fixture : port.fixtures)
                serials << fixture.serial;
        }
        return serials;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        QVERIFY2(rig.addSupply(SupplyConfig::numbered(1)), qPrintable(rig.errorText()));
        QVERIFY(openWindow());
        const int uid = rig.uidOf(rig.simulator().supply(0)->config().serial);
        QTRY_COMPARE(manager().getCurrentDeviceUID(), uid);
    }

    void cleanupTestCase()
    {
        close();
    }

    void showingTheFrameListsEverySimulatedFixture()
    {
        // Cleared before the frame is chosen, so the count at the end covers only what showing it
        // sends.
        rig.simulator().clearDatagrams();
        VerdaloProTestAccess::chooseFrame(*window, FixtureConfigurationIndex);

        // The list shows serials padded to eight digits: 0x12AB would be 000012AB.
        QStringList expected;
        for (quint32 serial : simulatedSerials())
            expected << QString::number(serial, 16).toUpper().rightJustified(8, QLatin1Char('0'));
        QTRY_COMPARE_WITH_TIMEOUT(fixtureList()->count(), expected.size(), 5000);
        QStringList listed;
        // Takes the text after the last ": "; an entry without that separator is compared whole.
        for (int i = 0; i < fixtureList()->count(); ++i)
            listed << fixtureList()->itemText(i).section(QStringLiteral(": "), -1);
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
        // The wait ends on its own after the last reply.
        QTRY_VERIFY_WITH_TIMEOUT(!frame()->isWaitDialogShown(), 8000);
        // Counted only after the wait dialog has gone, so a second request sent during the wait
        // would be counted too.
        QCOMPARE(rig.simulator().countOfType(BlinkScan2Type), 1);
    }

    void exportWritesTheListedFixtures()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("fixtures.csv"));
        // The path has to be set before the click, as the file is opened right after click()
        // returns.
        user->answerFile(path);
        auto* exportButton = frame()->findChild<QPushButton*>(QStringLiteral("saveButton"));
        QVERIFY(exportButton->isEnabled());
        exportButton->click();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        const SupplyConfig& supply = rig.simulator().supply(0)->config();
        QCOMPARE(lines.first(), QByteArray("Serial Number,DMX Address,Fixture,Supply,IP Address/Device Serial Number"));
        QCOMPARE(lines.size(), simulatedSerials().size() + 2); // and the empty rest after the last line end
        QStringList written;
        for (int i = 1; i <= simulatedSerials().size(); ++i) {
            const QList<QByteArray> fields = lines.at(i).split(',');
            // Stops the test on a short row before at(3) and at(4) would reach past its end.
            QCOMPARE(fields.size(), 5);
            QCOMPARE(fields.at(3), supply.name);
            QCOMPARE(fields.at(4), supply.address.toString().toLatin1());
            written << QString::fromLatin1(fields.at(0));
        }
        // Unlike the list, the file holds unpadded serials: 0x12AB is written as 12AB.
        QStringList expected;
        for (quint32 serial : simulatedSerials())
            expected << QString::number(serial, 16).toUpper();
        written.sort();
        expected.sort();
        QCOMPARE(written, expected);
    }
};

QTEST_MAIN(FixtureConfigEndToEndTest)
#include "tst_fixtureconfigendtoend.moc"
