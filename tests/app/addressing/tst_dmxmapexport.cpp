// The map's CSV export over the fake device library: the file's bytes, the
// boxes on the way to it, the remembered folder, a file that cannot be
// written, and that the map import and the serial-number import read the
// file back to the same fixtures and addresses.

#include "addressing/addressmapimportreader.h"
#include "addressing/serialnumberframe.h"
#include "common/settingskeys.h"
#include "controllers/devicecodes.h"
#include "controllers/productresourcelibrary.h"
#include "filecontents.h"
#include "mapcontrollerbed.h"
#include "serialnumberframetesting.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::fileContents;
using Verdalo::Testing::PromptScript;

namespace {

// The exported files are compared byte for byte, so the column names, their order and the bare
// line feed at the end all matter.
const QByteArray Header = "Serial Number,DMX Address,Fixture,Supply,IP Address/Device Serial Number\n";
// The two serials cover both ways of writing one: this comes out as eight hex digits, 8A001234,
// and Spot as four digits, a colon and eight more, 1234:56789ABC.
const quint64 Maker = Q_UINT64_C(0x8A001234);
const quint64 Spot = Q_UINT64_C(0x123456789ABC);

} // namespace

// Fixtures are put on the map by place(), and exportTo() queues the answers to the boxes before it
// sets off the export, because the boxes open and close within that one signal. What was asked is
// then read from the prompt script and what was written from the file. Each test starts with an
// open map on a device named Hall and with an empty folder of its own.
class TestDmxMapExport : public QObject
{
    Q_OBJECT

private:
    MapControllerBed bed;
    // Held by pointer so that init() can make a new folder for each test. Resetting it deletes the
    // folder with the files in it.
    std::unique_ptr<QTemporaryDir> folder;

    // A fixture on the map at the address it holds (or moved to moveTo).
    DmxMapFixture* place(quint64 sn, int stored, int moveTo = -1)
    {
        auto* fixture = new DmxMapFixture(bed.model(), QStringLiteral("F"), sn, 3, stored);
        fixture->setDmxAddress(stored);
        // A fixture the model refuses is not listed, so it is deleted here and the caller gets
        // null.
        if (!bed.model()->addFixture(fixture)) {
            delete fixture;
            return nullptr;
        }
        // Being listed is not enough to be exported: the drop is what puts the fixture on the map.
        // A moveTo other than the stored address leaves it unprogrammed. The default is -1 because
        // 0 is a valid address.
        Q_EMIT bed.window()->fixtureDropped(sn, moveTo >= 0 ? moveTo : stored);
        return fixture;
    }

    QString path(const QString& name) const { return folder->filePath(name); }

    void exportTo(const QString& file, const QList<QMessageBox::StandardButton>& answers = {})
    {
        // Drops the record of earlier prompts, so that prompts().at(0) is the first box of this
        // export.
        bed.prompts->clear();
        for (QMessageBox::StandardButton answer : answers)
            bed.prompts->answerButton(answer);
        // Queued after the buttons whatever the order of the boxes: a question may come before the
        // file dialog, and the question about replacing a file comes after it.
        bed.prompts->answerFile(file);
        Q_EMIT bed.window()->exportFixtures();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QSettings() picks its storage by these two names. They must be set before the first use,
        // so the remembered folder goes into settings of the test's own.
        QCoreApplication::setOrganizationName(QStringLiteral("VerdaloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_dmxmapexport"));
    }

    void init()
    {
        bed.start();
        // The name and the address set here are what the last two columns of each exported line
        // should show.
        bed.device->setDeviceName(QStringLiteral("Hall"));
        bed.device->setProperty("ip", QStringLiteral("10.0.0.5"));
        bed.show();
        folder = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        folder.reset();
        bed.stop();
    }

    void theFileHoldsTheFixturesOnTheMap()
    {
        // The library's description names the RDM fixture. Maker's name comes from the product
        // resources instead, which is why it is looked up below and not written out.
        FakeRigcore::setResult(QStringLiteral("getFixtureModelDescription"), QStringLiteral("Spot"));
        // Listed but not on the map: not exported.
        QVERIFY(bed.model()->addFixture(new DmxMapFixture(bed.model(), QStringLiteral("F"), Q_UINT64_C(0x83000042), 3, 7)));
        // Addresses count from 0 inside the program and from 1 in the file, so 0 is written as 1,
        // and Spot's 3 as 4.
        place(Maker, 0);
        place(Spot, 3);
        QSignalSpy log(bed.controller.get(), &DmxMapController::logMessage);

        exportTo(path(QStringLiteral("map.csv")));

        const QString model = ProductResourceLibrary::instance().fixtureModelName(Maker);
        QCOMPARE(fileContents(path(QStringLiteral("map.csv"))),
                 Header + "8A001234,1," + model.toLatin1() + ",Hall,10.0.0.5\n1234:56789ABC,4,Spot,Hall,10.0.0.5\n");
        QCOMPARE(bed.prompts->prompts().size(), 1);
        const PromptScript::Prompt dialog = bed.prompts->prompts().at(0);
        QCOMPARE(dialog.kind, PromptScript::SaveFile);
        QCOMPARE(dialog.title, QStringLiteral("Export Fixtures"));
        QCOMPARE(dialog.text, QDir::homePath());
        QCOMPARE(dialog.filter, QStringLiteral("Comma-Separated Values (*.csv)"));
        QCOMPARE(log.count(), 1);
        // The count is of the lines written: the third fixture, listed but not dropped on the map,
        // is not in it.
        QCOMPARE(log.at(0).at(0).toString(),
                 QStringLiteral("Exported 2 serial number(s) to %1").arg(path(QStringLiteral("map.csv"))));
        // The folder is remembered, not the full path of the file.
        QCOMPARE(QSettings().value(MainWindowKeys::FilePath).toString(), folder->path());
    }

    // Saving again into the remembered folder leaves the settings file as
    // it is; another folder is written.
    void theRememberedFolderIsWrittenOnlyWhenItChanges()
    {
        place(Maker, 0);
        // Puts the folder into the settings, so that the second export finds nothing to change.
        exportTo(path(QStringLiteral("first.csv")));
        const QString settingsFile = QSettings().fileName();
        QVERIFY(QFile::exists(settingsFile));
        // A time long past: a rewrite would give the file the time of now.
        const QDateTime marked = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 30 * 24 * 3600, Qt::UTC);
        {
            // The time can be set on an open file only. The block closes the file again before the
            // next export gets to the settings.
            QFile file(settingsFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(marked, QFileDevice::FileModificationTime));
        }

        exportTo(path(QStringLiteral("second.csv")));
        QVERIFY(QFile::exists(path(QStringLiteral("second.csv"))));
        QCOMPARE(QFileInfo(settingsFile).lastModified().toUTC(), marked);
        QCOMPARE(QSettings().value(MainWindowKeys::FilePath).toString(), folder->path());

        // A second folder outside the first, so that the remembered value really has to change.
        QTemporaryDir elsewhere;
        exportTo(elsewhere.filePath(QStringLiteral("third.csv")));
        QCOMPARE(QSettings().value(MainWindowKeys::FilePath).toString(), elsewhere.path());
        QVERIFY(QFileInfo(settingsFile).lastModified().toUTC() != marked);
    }

    void aUsbInterfaceNamesItselfOnEveryLine()
    {
        // The device and the map opened by init() belong to the Raylink setup, so the bed is
        // restarted and the map opened again.
        bed.stop();
        bed.start(InterfaceType::Usb, DeviceType::PortivaPro, 1);
        bed.device->setSerialNumber(Q_UINT64_C(0x00AB12CD), false);
        bed.show();
        place(Q_UINT64_C(0x83000042), 9);

        exportTo(path(QStringLiteral("usb.csv")));

        // Without an IP address, the device is named by its product and its serial number, padded
        // to eight hex digits: 00AB12CD. The stored address 9 appears as 10.
        QVERIFY(fileContents(path(QStringLiteral("usb.csv"))).endsWith(",10,"
                                                                   + ProductResourceLibrary::instance()
                                                                         .fixtureModelName(Q_UINT64_C(0x83000042))
                                                                         .toLatin1()
                                                                   + ",Portiva Pro,00AB12CD\n"));
    }

    void fieldsThatWouldBreakTheColumnsAreQuoted()
    {
        bed.device->setDeviceName(QStringLiteral("Hall, left"));
        // Holds two characters that need quoting, a quote and a line break; the device name adds
        // the comma. Quotes inside a quoted field are doubled, so "XL" is written as ""XL"", and
        // the line break stays as it is within the field.
        FakeRigcore::setResult(QStringLiteral("getFixtureModelDescription"), QStringLiteral("Spot \"XL\"\nnarrow"));
        place(Spot, 3);

        exportTo(path(QStringLiteral("q.csv")));

        QCOMPARE(fileContents(path(QStringLiteral("q.csv"))),
                 Header + "1234:56789ABC,4,\"Spot \"\"XL\"\"\nnarrow\",\"Hall, left\",10.0.0.5\n");
    }

    void anRdmFixtureWithoutDescription()
    {
        // No description is set for this test, so the export falls back to a fixed text and still
        // writes the line.
        place(Spot, 0);
        exportTo(path(QStringLiteral("r.csv")));
        QCOMPARE(fileContents(path(QStringLiteral("r.csv"))), Header + "1234:56789ABC,1,RDM: Unknown,Hall,10.0.0.5\n");
    }

    void anEmptyMapShowsOnlyTheError()
    {
        // Listed but not dropped, so the map counts as empty although the model has a row.
        auto* off = new DmxMapFixture(bed.model(), QStringLiteral("F"), Maker, 3, 0);
        QVERIFY(bed.model()->addFixture(off));

        exportTo(path(QStringLiteral("none.csv")));

        // A file answer is queued, yet the error is the one box recorded: the check comes before
        // the user is asked for a file name.
        QCOMPARE(bed.prompts->titles(), QStringList{"Error"});
        QCOMPARE(bed.prompts->prompts().at(0).text,
                 QStringLiteral("This command will only export fixtures that are on the map. Currently the map is "
                                "empty."));
        QVERIFY(!QFile::exists(path(QStringLiteral("none.csv"))));
    }

    void unprogrammedFixturesAreAskedAbout_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel);
        QTest::newRow("Yes") << int(QMessageBox::Yes);
    }

    void unprogrammedFixturesAreAskedAbout()
    {
        QFETCH(int, answer);
        // A value no export would produce, so it shows whether Cancel left the remembered folder
        // alone.
        QSettings().setValue(MainWindowKeys::FilePath, QStringLiteral("/before"));
        // Stored at 0 but placed at 20, and this difference brings up the question. The file gets
        // the place on the map, written as 21, not the stored address.
        place(Maker, 0, 20);

        exportTo(path(QStringLiteral("moved.csv")), {QMessageBox::StandardButton(answer)});

        const PromptScript::Prompt question = bed.prompts->prompts().at(0);
        QCOMPARE(question.title, QStringLiteral("Unprogrammed Fixtures"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(question.defaultButton, QMessageBox::Cancel);
        const bool yes = answer == QMessageBox::Yes;
        // With Yes the file dialog follows the question. With Cancel the question is the last box,
        // and neither the file nor the setting is touched.
        QCOMPARE(bed.prompts->prompts().size(), yes ? 2 : 1);
        QCOMPARE(QFile::exists(path(QStringLiteral("moved.csv"))), yes);
        QCOMPARE(QSettings().value(MainWindowKeys::FilePath).toString(),
                 yes ? folder->path() : QStringLiteral("/before"));
        if (yes)
            QVERIFY(fileContents(path(QStringLiteral("moved.csv"))).contains("8A001234,21,"));
    }

    void anUpperCaseSuffixGetsCsvAppended_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        // No box asks anything for a new file, so its answer of 0 stays unused.
        QTest::newRow("new file") << false << 0 << true;
        QTest::newRow("exists, No") << true << int(QMessageBox::No) << false;
        QTest::newRow("exists, Yes") << true << int(QMessageBox::Yes) << true;
    }

    void anUpperCaseSuffixGetsCsvAppended()
    {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        place(Maker, 0);
        // The suffix check minds the case: LIST.CSV does not count as ending in .csv and becomes
        // LIST.CSV.csv. The question about replacing must therefore look for that longer name, not
        // the one the user typed.
        const QString target = path(QStringLiteral("LIST.CSV.csv"));
        if (exists)
            QVERIFY(SerialNumberFrameView::writeAll(target, "old"));
        exportTo(path(QStringLiteral("LIST.CSV")), {QMessageBox::StandardButton(answer)});

        QVERIFY(!QFile::exists(path(QStringLiteral("LIST.CSV"))));
        if (exists) {
            // Index 0 is the file dialog, so the question comes second.
            const PromptScript::Prompt box = bed.prompts->prompts().at(1);
            QCOMPARE(box.title, QStringLiteral("File Exists"));
            QCOMPARE(box.text, QStringLiteral("LIST.CSV.csv already exists.\nDo you want to replace it?"));
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.defaultButton, QMessageBox::No);
        } else {
            QCOMPARE(bed.prompts->prompts().size(), 1);
        }
        // After No the file still holds "old", so the header is missing from its start.
        QCOMPARE(fileContents(target).startsWith(Header), replaced);
    }

    void aFileThatCannotBeWrittenIsSaidSo()
    {
        place(Maker, 0);
        QSignalSpy log(bed.controller.get(), &DmxMapController::logMessage);

        // The folder "missing" does not exist, so the file cannot be opened for writing.
        exportTo(path(QStringLiteral("missing/out.csv")));

        // Skips the file dialog, which comes first. The empty log below matters as well: a failed
        // export must not report any fixtures as exported.
        QCOMPARE(bed.prompts->titles().mid(1), QStringList{"Error"});
        QCOMPARE(bed.prompts->prompts().at(1).text, QStringLiteral("Unable to write the file."));
        QCOMPARE(log.count(), 0);
    }

    void theMapImportReadsTheExportBack()
    {
        // Two of the serials begin with a zero digit, which must survive being written as text and
        // read back.
        const QList<quint64> serials{Q_UINT64_C(0x0012AB34), Q_UINT64_C(0x0123456789AB), Q_UINT64_C(0x4C4E00001234)};
        // 0 and 509 are the first and last places for 3 channels in a universe, as 509 + 3 = 512.
        // They are written as 1 and 510, and the import has to take the 1 off again.
        const QList<quint16> addresses{0, 17, 509};
        for (int i = 0; i < serials.size(); ++i)
            place(serials.at(i), addresses.at(i));

        exportTo(path(QStringLiteral("trip.csv")));

        QFile file(path(QStringLiteral("trip.csv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextStream stream(&file);
        AddressMapImport imported;
        QCOMPARE(AddressMapImportReader::read(stream, imported), AddressMapImportReader::Read);
        QCOMPARE(imported.serialNumbers, serials);
        QCOMPARE(imported.dmxAddresses, addresses);
    }

    void theSerialNumberImportProgramsTheExportedPairs()
    {
        const QList<quint64> serials{Q_UINT64_C(0x0012AB34), Q_UINT64_C(0x4C4E00001234)};
        place(serials.at(0), 4);
        place(serials.at(1), 40);
        exportTo(path(QStringLiteral("pairs.csv")));

        SerialNumberFrame frame(bed.manager.get(), nullptr);
        frame.show();
        // Clears calls and prompts left from the export, so that what is checked below comes from
        // the import.
        FakeRigcore::clearCalls();
        bed.prompts->clear();
        bed.prompts->answerFile(path(QStringLiteral("pairs.csv")));
        SerialNumberFrameView::click(SerialNumberFrameView::button(frame, "importButton"));

        QStringList programmed;
        // Arguments 2 and 3 of the call are the serial and the address. The serial is printed in
        // hex without leading zeros, so 0x0012AB34 reads 12ab34.
        for (const FakeRigcore::Call& call : FakeRigcore::calls(QStringLiteral("fixtureProgramDMXAddress")))
            programmed << QStringLiteral("%1>%2").arg(call.arguments.at(2).toULongLong(), 0, 16).arg(call.arguments.at(3).toInt());
        // A pair may be programmed more than once. What counts is which pairs are sent and in
        // which order, and removing repeats keeps the first of each.
        programmed.removeDuplicates();
        QCOMPARE(programmed, (QStringList{"12ab34>4", "4c4e00001234>40"}));
        // Shows that the import did ask for a file and took the queued answer.
        QCOMPARE(bed.prompts->unanswered(), 0);
    }
};

QTEST_MAIN(TestDmxMapExport)
#include "tst_dmxmapexport.moc"
