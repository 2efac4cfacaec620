// The supply configuration page in the program's main window over the real
// device library, with a simulated supply on the private network: choosing
// the page logs it, and the supply then receives the page's resting colour
// on every channel of its output.

#include "devicemanager.h"
#include "mainwindow.h"
#include "programview.h"
#include "promptscript.h"
#include "simulatedrig.h"
#include "testenvironment.h"
#include "verdaloprotestaccess.h"

#include <QAbstractButton>
#include <QSettings>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using Verdalo::Testing::PortOutFrame;
using Verdalo::Testing::PromptScript;
using Verdalo::Testing::SimulatedRig;
using Verdalo::Testing::SimulatedSupply;
using Verdalo::Testing::SupplyConfig;

namespace {

const quint16 PortOutType = 0x0108;
const int SupplyConfigurationIndex = 4;

} // namespace

class SupplyConfigEndToEndTest : public QObject
{
    Q_OBJECT

    SimulatedRig rig;
    std::unique_ptr<PromptScript> user;
    std::unique_ptr<VerdaloPro> window;

    SimulatedSupply* supply() { return rig.simulator().supply(0); }

private Q_SLOTS:
    void initTestCase()
    {
        enterProgramSettingsScope();
        QSettings().clear();
        user = std::make_unique<PromptScript>();
        QVERIFY2(rig.start(), qPrintable(rig.errorText()));
        QVERIFY2(rig.addSupply(SupplyConfig::numbered(1)), qPrintable(rig.errorText()));

        const int requests = rig.discoverRequests();
        window = std::make_unique<VerdaloPro>(nullptr, Qt::WindowFlags());
        window->init();
        window->show();
        QVERIFY(rig.awaitDiscovery(requests));
        const int uid = rig.uidOf(supply()->config().serial);
        QVERIFY(uid >= 0);
        QTRY_COMPARE(VerdaloProTestAccess::manager(*window)->getCurrentDeviceUID(), uid);
    }

    void cleanupTestCase()
    {
        window.reset();
        QCOMPARE(user->unanswered(), 0);
        user.reset();
    }

    void supplyReceivesTheRestingColour()
    {
        window->findChild<QAbstractButton*>(QStringLiteral("VMQButton"))->click();
        QCOMPARE(VerdaloProTestAccess::currentFrame(*window),
                 VerdaloProTestAccess::frame(*window, SupplyConfigurationIndex));
        const QString log = window->findChild<QTextEdit*>(QStringLiteral("logger"))->toPlainText();
        QVERIFY2(log.split(QLatin1Char('\n')).contains(QStringLiteral("Starting VMQ Configuration")), qPrintable(log));

        // The ticks from here on fill this page.
        QVERIFY(rig.simulator().flush(supply()->index()));
        rig.simulator().clearDatagrams();
        QVERIFY(rig.simulator().waitForDatagrams(3, PortOutType));
        QVERIFY(rig.simulator().flush(supply()->index()));
        QList<PortOutFrame> frames;
        for (const PortOutFrame& frame : rig.simulator().portOutFrames()) {
            if (frame.receiver == supply()->index())
                frames << frame;
        }
        QVERIFY(frames.size() >= 3);
        for (const PortOutFrame& frame : frames) {
            QCOMPARE(frame.startCode, quint16(0));
            QCOMPARE(frame.channels, QByteArray(512, char(60)));
        }
    }
};

VERDALO_TEST_MAIN(SupplyConfigEndToEndTest)
#include "tst_supplyconfigendtoend.moc"
