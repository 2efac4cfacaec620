// The supply configuration frame's Program All and Reset as the main window
// shows them, over the fake facade: with no controller of the kind in the
// controller list, Program All asks and then writes only its closing line;
// the question before resetting one Vivra Player names it as the
// controller list shows it, and the line after it by its name.

#include "../mainwindowtestcase.h"
#include "../startedwindow.h"
#include "controllers/devicecodes.h"
#include "fakerigcore.h"
#include "promptscript.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::PromptScript;

namespace {

// Serves both as the number of the button that opens the frame and as the index the window reports
// once it is shown, so the two must stay equal.
const int SupplyFrame = 4;

// Selects a controller of the kind with its name and version text, and
// shows the supply configuration frame for it.
QObject* showFrameFor(StartedWindow& started, quint32 interfaceType, quint32 deviceType, const QString& version)
{
    started.selectController(interfaceType, deviceType);
    // The controller just selected is taken to be the last child of the list, so nothing may be
    // added between the selection and this line.
    QObject* device = started.controllers.children().last();
    device->setProperty("name", QStringLiteral("Unit A"));
    device->setProperty("version_string", version);
    // Emitted after the name and version are set, so that anything reading them on this signal
    // finds the final values.
    Q_EMIT started.manager().newControllerSelected(false);
    QTest::mouseClick(started.button(SupplyFrame), Qt::LeftButton);
    return device;
}

// Looks a child up by type and object name. A wrong name or a wrong type ends the run through
// qFatal, so callers can use the result without a null check.
template <typename T>
T* control(StartedWindow& started, const QString& name)
{
    T* found = started.window.findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

} // namespace

class SupplyProgramAllInWindowTest : public MainWindowTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void programAllWithNothingListed_data()
    {
        // QFETCH finds these columns by name, and each row must stream its values in this order
        // and with exactly these types.
        QTest::addColumn<quint32>("interfaceType");
        QTest::addColumn<quint32>("deviceType");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("checkBox");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("done");

        QTest::newRow("Linkwell Pro")
            << InterfaceType::Raylink << DeviceType::LinkwellPro << "#:LWP V10.02" << "programAllLWProCheckBox"
            << "programLWProButton"
            << "Proceeding with this action will program ALL of the discovered Linkwell Pro.\n\nAre you sure you "
               "want to continue?"
            << "Done programming all Linkwell Pro";
        QTest::newRow("Omnibridge")
            << InterfaceType::Raylink << DeviceType::Omnibridge << "#:OBX V05.01" << "programAllOBXCheckBox"
            << "programOmnibridgeButton"
            << "Proceeding with this action will program ALL of the discovered Omnibridges.\n\nAre you sure you "
               "want to continue?"
            << "Done programming all Omnibridges";
        // Object names are matched case-sensitively, so the lower-case "c" in
        // programAllVPXcheckBox has to stay as the window spells it.
        QTest::newRow("Vivra Player")
            << InterfaceType::Usb << DeviceType::VivraPlayer << "" << "programAllVPXcheckBox"
            << "programVivraPlayerButton"
            << "Proceeding with this action will program ALL of the discovered Vivra Players.\n\nAre you sure you "
               "want to continue?"
            << "Done programming all Vivra Players";
    }

    void programAllWithNothingListed()
    {
        QFETCH(quint32, interfaceType);
        QFETCH(quint32, deviceType);
        QFETCH(QString, version);
        QFETCH(QString, checkBox);
        QFETCH(QString, button);
        QFETCH(QString, question);
        QFETCH(QString, done);

        StartedWindow started;
        PromptScript prompts;
        showFrameFor(started, interfaceType, deviceType, version);
        // Checked first, so that a failure to open the frame is not mistaken for a failure of
        // Program All.
        QCOMPARE(VerdaloProTestAccess::shownIndex(started.window), SupplyFrame);
        // The controller list was refreshed and holds none of the kind.
        DeviceManagerTestAccess::setKnownControllers(started.manager(), {});
        control<QAbstractButton>(started, checkBox)->setChecked(true);
        // The answer is queued before the click because the question comes up while the click is
        // still being handled.
        prompts.answerButton(QMessageBox::Yes);
        // Marks where the log stands. With 3 lines here and 4 after the click, mid(3) yields just
        // the one new line.
        const int linesBefore = started.logLines().size();
        // Drops the calls recorded while the window was set up, so the count below covers the
        // click alone.
        FakeRigcore::clearCalls();

        QTest::mouseClick(control<QAbstractButton>(started, button), Qt::LeftButton);

        // Comparing the whole list proves there was exactly one prompt, which also makes first()
        // valid on the next line.
        QCOMPARE(prompts.titles(), QStringList{"Program All"});
        QCOMPARE(prompts.prompts().first().text, question);
        QCOMPARE(started.logLines().mid(linesBefore), QStringList{done});
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("setDeviceProperty")), 0);
        // The manager must not be left paused when the run had nothing to program.
        QVERIFY(!started.manager().isPaused());
    }

    // The question names the player by the controller list's text; the log
    // line by the player's name.
    void resetOneVivraPlayer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("resets");
        QTest::addColumn<QStringList>("logged");

        // The button is cast to int because the column is declared as int; the test turns it back
        // into a StandardButton.
        QTest::newRow("answered Yes") << int(QMessageBox::Yes) << 1
                                      << QStringList{"Stage Left was reset to its factory settings"};
        // Nothing was reset, so no line says so.
        QTest::newRow("answered Cancel") << int(QMessageBox::Cancel) << 0 << QStringList();
    }

    void resetOneVivraPlayer()
    {
        QFETCH(int, answer);
        QFETCH(int, resets);
        QFETCH(QStringList, logged);

        StartedWindow started;
        PromptScript prompts;
        // The uid is kept to check that the reset goes to this very player.
        const int uid = started.selectController(InterfaceType::Usb, DeviceType::VivraPlayer);
        QObject* player = started.controllers.children().last();
        player->setProperty("name", QStringLiteral("Stage Left"));
        Q_EMIT started.manager().newControllerSelected(false);
        QTest::mouseClick(started.button(SupplyFrame), Qt::LeftButton);
        // Read from the manager instead of written out here, so the test does not depend on how
        // the list formats its text.
        const QString listed = started.manager().currentControllerText();
        // An empty text would let the question match without naming any player.
        QVERIFY(!listed.isEmpty());
        // The fake has to report success before the click for the Yes row to reach its log line.
        FakeRigcore::setResult(QStringLiteral("resetDeviceToFactorySettings"), true);
        prompts.answerButton(QMessageBox::StandardButton(answer));
        const int linesBefore = started.logLines().size();

        QTest::mouseClick(control<QAbstractButton>(started, QStringLiteral("resetVPXButton")), Qt::LeftButton);

        QCOMPARE(prompts.titles(), QStringList{"Reset to Factory Settings"});
        QCOMPARE(prompts.prompts().first().text,
                 QStringLiteral("Proceeding with this action will reset %1 to its factory settings.\n\nAre you sure "
                                "you want to continue?")
                     .arg(listed));
        const QList<FakeRigcore::Call> done = FakeRigcore::calls(QStringLiteral("resetDeviceToFactorySettings"));
        QCOMPARE(done.size(), resets);
        // With Cancel the list of calls is empty, and first() must not be called on an empty list.
        if (resets)
            QCOMPARE(done.first().arguments.first().toInt(), uid);
        QCOMPARE(started.logLines().mid(linesBefore), logged);
    }
};

// The moc file is included after the class because a Q_OBJECT class declared in a .cpp needs its
// generated code in the same unit.
VERDALO_TEST_MAIN(SupplyProgramAllInWindowTest)
#include "tst_supplyprogramallinwindow.moc"
