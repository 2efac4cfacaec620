// The program's main window over the real device library with one
// simulated USB DMX box behind the in-process fake USB driver: the window
// finds it at its first discovery, lists it and connects it, every effect
// tick reaches the box as one frame command carrying the frame, and a box
// that falls silent is reported once and leaves no controller selected.

#include "controllerbar.h"
#include "controllerprogram.h"
#include "controllers/devicemanager.h"
#include "fakedrivertetherpod.h"
#include "fakeusbdriver.h"
#include "mainwindow/mainwindow.h"
#include "promptscript.h"
#include "protocolsettings.h"
#include "testenvironment.h"
#include "verdaloprotestaccess.h"

#include <QtTest>

#include <memory>

using Verdalo::Testing::FakeDriverTetherpod;
using Verdalo::Testing::FakeUsbDriver;
using Verdalo::Testing::TetherpodBox;

namespace {

const quint64 BoxSerial = 0x2B3C;
const QString BoxName = QStringLiteral("Tetherpod SN: 2B3C");

} // namespace

class TetherpodEndToEndTest : public QObject, private ControllerProgram
{
    Q_OBJECT

    FakeUsbDriver driver;
    std::unique_ptr<FakeDriverTetherpod> box;

    // The box as the controller list holds it.
    int boxUid() { return uidNamed(BoxName); }

private Q_SLOTS:
    void initTestCase()
    {
        driver.recording = false;
        QVERIFY2(start(), qPrintable(rig.errorText()));
        box = std::make_unique<FakeDriverTetherpod>(driver, BoxSerial, ZRRigcore::ProtocolSettings::makerUsbVendorId());
        QVERIFY(openWindow());
    }

    void cleanupTestCase()
    {
        QCOMPARE(close(), 0);
    }

    void listsTheBoxAndConnectsIt()
    {
        QTRY_VERIFY(boxUid() >= 0);
        ControllerBar::openControllerList(manager());
        bool listed = false;
        for (const QString& entry : ControllerBar::entries(manager()))
            listed |= entry.startsWith(BoxName);
        QVERIFY2(listed, qPrintable(ControllerBar::entries(manager()).join(QLatin1Char('|'))));
        QTRY_COMPARE(manager().getCurrentDeviceUID(), boxUid());
        QVERIFY(manager().getDeviceProperty(boxUid(), QStringLiteral("connected")).toBool());
        QCOMPARE(ControllerBar::firmwareLabel(manager())->text(), QStringLiteral("Tetherpod v1.2.3"));
    }

    // Each tick of the effect timer is one frame command holding the
    // frame's bytes behind start code 0.
    void everyTickIsOneFrameCommand_data()
    {
        QTest::addColumn<int>("value");

        QTest::newRow("all on at 77") << 77;
        QTest::newRow("all on at 200") << 200;
    }

    void everyTickIsOneFrameCommand()
    {
        QFETCH(int, value);

        QVERIFY(allOnFromDmxPage(value));
        QVERIFY(effectTimer()->isActive());

        box->box.clear();
        const int sent = ticksOverMeasure();
        QVERIFY2(sent >= fewestTicks(), qPrintable(QString::number(sent)));

        QCOMPARE(box->box.commands().size(), sent);
        QCOMPARE(box->box.frames().size(), sent);
        for (const QByteArray& bytes : box->box.frames())
            QCOMPARE(bytes, QByteArray(1, '\0') + QByteArray(512, char(value)));
        QCOMPARE(box->box.brokenFrames(), 0);
    }

    // The box stops answering: the next tick's frame fails, the library
    // faults the box, and the window says so once, however many ticks
    // follow.
    void silentBoxIsReportedOnce()
    {
        const int uid = boxUid();
        user->clear();
        user->answerButton(QMessageBox::Ok);
        box->box.setFault(TetherpodBox::Silent);
        expectLostOnce(BoxName, uid);
    }
};

VERDALO_TEST_MAIN(TetherpodEndToEndTest)
#include "tst_tetherpodendtoend.moc"
