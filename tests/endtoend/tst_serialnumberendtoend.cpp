// The serial-number import of the program's main window over the real
// device library, with two simulated supplies whose outputs carry
// fixtures: importing a list puts each listed fixture into advanced mode,
// writes its DMX address into its EEPROM through the supplies' outputs and
// lists it; closing the window leaves the list in the session's
// serial-number file.

#include "common/baseframe.h"
#include "controllers/devicemanager.h"
#include "mainwindow/mainwindow.h"
#include "programview.h"
#include "promptscript.h"
#include "simulatedrig.h"
#include "sleeprecorder.h"
#include "startedprogram.h"
#include "testenvironment.h"
#include "verdaloprotestaccess.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using Verdalo::Testing::PromptScript;
using Verdalo::Testing::SimulatedFixture;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SleepRecorder;
using Verdalo::Testing::SupplyConfig;

namespace {

const int SerialNumbersPage = 6;

// A fixture of the rig and the address the list gives it.
struct Listed
{
    int supply;
    int port;
    quint32 serial;
    int dmx;
};

// The second supply's second output also carries a fixture whose serial has
// a leading zero, which the list writes without it.
const quint32 ShortSerial = 0x0A123456u;

const QList<Listed> Rows{{0, 0, 0x12010101u, 10}, {0, 1, 0x12010202u, 300}, {1, 1, ShortSerial, 512}};

const QByteArray ListFile = "Serial Number,DMX Address,Supply,Fixture,IP Address/Device Serial Number\n"
                            "12010101,10,Sim Supply 1,Fixture A,10.1.1.1\n"
                            "12010202,300,Sim Supply 1,\"Fixture B, left\",10.1.1.1\n"
                            "A123456,512,Sim Supply 2,Fixture C,10.1.1.2\n";

const SimulatedFixture* findFixture(const SupplyConfig& config, int port, quint32 serial)
{
    for (const SimulatedFixture& fixture : config.ports.at(port).fixtures) {
        if (fixture.serial == serial)
            return &fixture;
    }
    return nullptr;
}

} // namespace

class SerialNumberEndToEndTest : public QObject, private StartedProgram
{
    Q_OBJECT

    QTemporaryDir files;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(start(), qPrintable(rig.errorText()));
        QVERIFY(rig.addSupply(SupplyConfig::numbered(1)));
        SupplyConfig second = SupplyConfig::numbered(2);
        second.ports[1].fixtures.append(SimulatedFixture::withAddress(ShortSerial, 1));
        QVERIFY(rig.addSupply(second));

        QVERIFY(openWindow());
        QTRY_VERIFY(manager().getCurrentDeviceUID() >= 0);
    }

    void cleanupTestCase()
    {
        QCOMPARE(close(), 0);
    }

    void importProgramsTheFixturesAndCloseKeepsTheList()
    {
        window->findChild<QAbstractButton*>(QStringLiteral("SNButton"))->click();
        BaseFrame* frame = VerdaloProTestAccess::frame(*window, SerialNumbersPage);
        QCOMPARE(VerdaloProTestAccess::currentFrame(*window), frame);
        QVERIFY(frame->isEnabled());

        const QString listPath = files.filePath(QStringLiteral("list.csv"));
        QFile list(listPath);
        QVERIFY(list.open(QIODevice::WriteOnly));
        QCOMPARE(list.write(ListFile), qint64(ListFile.size()));
        list.close();

        QList<int> untouched; // the stored addresses of the fixtures not listed
        for (int s = 0; s < 2; ++s) {
            for (const auto& port : rig.simulator().supply(s)->config().ports) {
                for (const SimulatedFixture& fixture : port.fixtures)
                    untouched << storedAddress(fixture);
            }
        }

        user->answerFile(listPath);
        {
            // The fixtures need no real time here: the waits are recorded.
            SleepRecorder sleeps;
            frame->findChild<QAbstractButton*>(QStringLiteral("importButton"))->click();
            QVERIFY(sleeps.totalMs() > 0);
        }
        QCOMPARE(user->titles(), QStringList{"Open File"});
        for (int s = 0; s < 2; ++s)
            QVERIFY(rig.simulator().flush(rig.simulator().supply(s)->index()));

        for (const Listed& row : Rows) {
            const SimulatedFixture* fixture =
                findFixture(rig.simulator().supply(row.supply)->config(), row.port, row.serial);
            QVERIFY(fixture);
            QCOMPARE(storedAddress(*fixture), row.dmx - 1);
        }
        int index = 0;
        for (int s = 0; s < 2; ++s) {
            for (const auto& port : rig.simulator().supply(s)->config().ports) {
                for (const SimulatedFixture& fixture : port.fixtures) {
                    bool listed = false;
                    for (const Listed& row : Rows)
                        listed = listed || row.serial == fixture.serial;
                    if (!listed)
                        QCOMPARE(storedAddress(fixture), untouched.at(index));
                    ++index;
                }
            }
        }

        auto* table = frame->findChild<QTableWidget*>(QStringLiteral("snTableWidget"));
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(2, 0)->text(), QStringLiteral("A123456"));
        QCOMPARE(table->item(1, 4)->text(), QStringLiteral("Fixture B, left"));
        const QStringList log =
            window->findChild<QTextEdit*>(QStringLiteral("logger"))->toPlainText().split(QLatin1Char('\n'));
        QVERIFY(log.contains(QStringLiteral("Programming serial number 12010202 to DMX address 300.")));
        QCOMPARE(log.count(QStringLiteral("Done importing serial numbers")), 1);

        QVERIFY(window->close());
        const QDir folder(QDir::homePath() + QStringLiteral("/VerdaloPro/SerialNumbers"));
        const QStringList written = folder.entryList({QStringLiteral("SN_*.csv")}, QDir::Files);
        QCOMPARE(written.size(), 1);
        QFile saved(folder.filePath(written.first()));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), ListFile);
    }
};

VERDALO_TEST_MAIN(SerialNumberEndToEndTest)
#include "tst_serialnumberendtoend.moc"
