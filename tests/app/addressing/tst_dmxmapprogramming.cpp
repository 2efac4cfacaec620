// Programming the map's addresses and the visual sort, over the fake device
// library: the boxes asked, which fixtures are programmed, the waits, the
// log lines and mappings, what a failure leaves behind, and the order in
// which the sort's answers place the fixtures.

#include "controllers/devicecodes.h"
#include "controllers/productresourcelibrary.h"
#include "mapcontrollerbed.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using Verdalo::Testing::FakeRigcore;
using Verdalo::Testing::PromptScript;

namespace {

// Serials print as hex without a prefix, so this one appears as "83000041" in log lines, mappings
// and recorded calls.
const quint64 Alpha = Q_UINT64_C(0x83000041);
const quint64 Bravo = Q_UINT64_C(0x83000042);
const quint64 Charlie = Q_UINT64_C(0x83000043);

const QString ProgramTitle = QStringLiteral("Program Addresses");
const QString NoneTitle = QStringLiteral("No Reprogramming Needed");

} // namespace

class TestDmxMapProgramming : public QObject
{
    Q_OBJECT

private:
    MapControllerBed bed;

    // Adds a fixture to the model without putting it on the map; place() does that. The model
    // takes the fixture when it accepts it. When it refuses, the fixture is deleted here and null
    // comes back. Addresses count from 0 here, while log lines and mappings count from 1.
    DmxMapFixture* list(quint64 sn, int channels, int stored)
    {
        auto* fixture = new DmxMapFixture(bed.model(), QStringLiteral("F"), sn, channels, stored);
        // The map address starts out equal to the stored one, so a fixture counts as moved only
        // after place() gives it another address. An unknown stored address starts at 0, because
        // NoAddress is a marker and not a channel.
        fixture->setDmxAddress(stored == DmxMapFixture::NoAddress ? 0 : stored);
        if (!bed.model()->addFixture(fixture)) {
            delete fixture;
            return nullptr;
        }
        return fixture;
    }

    // The run's own dialog, beside the discovery's that opening the map made.
    QProgressDialog* programmingDialog()
    {
        // A dialog closed with deleteLater() stays a child of the window until its deferred delete
        // is delivered. Without this flush, a finished run could still seem to have its dialog
        // open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both dialogs are children of the same window, so the label text is what tells them
        // apart. A change to that wording in the controller makes this return null, and the cancel
        // test would then cancel nothing.
        for (QProgressDialog* dialog : bed.window()->findChildren<QProgressDialog*>()) {
            if (dialog->labelText() == QLatin1String("Programming addresses. Please wait..."))
                return dialog;
        }
        return nullptr;
    }

    // Emits the window's own signal for a drop, so the controller handles it as it would a user's
    // drag. The address counts from 0.
    void place(quint64 sn, int address) { Q_EMIT bed.window()->fixtureDropped(sn, address); }

    // The library takes every command.
    void libraryAccepts()
    {
        // These answers stand for the whole test. A test that wants a refusal sets its own result
        // after init(), which replaces the one given here.
        FakeRigcore::setResult(QStringLiteral("fixtureEnterAdvancedMode"), true);
        FakeRigcore::setResult(QStringLiteral("fixtureProgramDMXAddress"), true);
        FakeRigcore::setResult(QStringLiteral("fixtureReset"), true);
    }

    // Starts a programming run as the window would. The tests check the results on the next line,
    // so the whole run, its boxes and waits included, has to be over when the signal returns.
    void program(QMessageBox::StandardButton answer = QMessageBox::Yes)
    {
        // Clears the recorded calls so that the checks cover this run alone. Results, queued
        // results and actions set by the test beforehand stay in force.
        FakeRigcore::clearCalls();
        bed.sleeps->clear();
        bed.prompts->clear();
        // The answer is queued before the signal goes out, since the confirmation box comes up
        // while the signal is still being handled.
        bed.prompts->answerButton(answer);
        Q_EMIT bed.window()->programAddresses();
    }

    // Takes the first argument of each recorded signal, which for logMessage is the text of the
    // line.
    QStringList logLines(const QSignalSpy& spy) const
    {
        QStringList lines;
        for (const QList<QVariant>& args : spy)
            lines << args.at(0).toString();
        return lines;
    }

    // The light questions asked, as their texts.
    QStringList lightQuestions() const
    {
        QStringList texts;
        for (const PromptScript::Prompt& prompt : bed.prompts->prompts()) {
            // Message boxes with a title and the light questions land in the same list of prompts.
            // The kind picks out the light questions, which have no title.
            if (prompt.kind == PromptScript::Dialog)
                texts << prompt.text;
        }
        return texts;
    }

    // Queues one answer for each expected light question, in the order they will be asked. The
    // values are QMessageBox standard buttons, with Retry standing for Back.
    void answerLights(const QList<int>& answers)
    {
        for (int answer : answers)
            bed.prompts->answerDialog(answer);
    }

    // Starts the visual sort. Unlike program(), it leaves the prompts alone, because the tests
    // queue their answers before calling it and a clear here would come too late.
    void sort()
    {
        FakeRigcore::clearCalls();
        Q_EMIT bed.window()->sortFixtures();
    }

private Q_SLOTS:
    void init()
    {
        bed.start();
        // The name and the "ip" property set here are what the mappings must carry as their third
        // and fifth fields for this device.
        bed.device->setDeviceName(QStringLiteral("Hall"));
        bed.device->setProperty("ip", QStringLiteral("10.0.0.5"));
        bed.show();
        // Success is the starting point, so a test has to state only the failure it is about.
        libraryAccepts();
    }
    void cleanup() { bed.stop(); }

    // Every row lists Alpha with stored address 10. The flags choose whether it is put on the map,
    // and whether it lands at 20 or at its stored 10.
    void theBoxesBeforeProgramming_data()
    {
        QTest::addColumn<bool>("placed");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing on the map") << false << false << NoneTitle
                                            << QStringLiteral("There are no fixtures on the map.");
        QTest::newRow("nothing moved") << true << false << NoneTitle
                                       << QStringLiteral("The fixtures on the map are all at their original DMX "
                                                         "addresses, so there is no reprogramming needed.");
        QTest::newRow("one moved, Cancel") << true << true << ProgramTitle
                                           << QStringLiteral("Are you sure you want to program these fixtures?");
    }

    void theBoxesBeforeProgramming()
    {
        QFETCH(bool, placed);
        QFETCH(bool, moved);
        QFETCH(QString, title);
        QFETCH(QString, text);
        list(Alpha, 3, 10);
        // Dropping the fixture at 10, where it is already stored, puts it on the map without
        // making it a moved one. That is the difference between the second and third rows.
        if (placed)
            place(Alpha, moved ? 20 : 10);

        // Cancel is the scripted answer in every row, so even the row with a moved fixture must
        // leave the library untouched.
        program(QMessageBox::Cancel);

        // Comparing the whole list also proves that no second box followed the first.
        QCOMPARE(bed.prompts->titles(), QStringList{title});
        const PromptScript::Prompt box = bed.prompts->prompts().at(0);
        QCOMPARE(box.text, text);
        if (title == ProgramTitle) {
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::Cancel);
            // The box is asked for without a default button, so the caller has marked neither Yes
            // nor Cancel as the preferred answer.
            QCOMPARE(box.defaultButton, QMessageBox::NoButton);
        }
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureProgramDMXAddress")), 0);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReset")), 0);
        // The stored address tells what the fixture itself holds, so a cancelled run must leave it
        // at 10 even though the map says 20.
        QCOMPARE(bed.listed(Alpha)->storedDmxAddress(), 10);
    }

    // Of the three fixtures on the map, only Bravo differs from its stored address, 40 against 3.
    // Alpha and Charlie are dropped where they already are. All three are logged and mapped, but
    // one is programmed.
    void programsOnlyTheMovedFixtureAndReportsEveryOne()
    {
        list(Alpha, 3, 0);
        list(Bravo, 3, 3);
        list(Charlie, 3, 6);
        list(Q_UINT64_C(0x83000044), 3, 9); // listed, not on the map
        place(Alpha, 0);
        place(Bravo, 40);
        place(Charlie, 6);
        // The spies are made after the placing, so whatever the setup sends out does not enter the
        // counts below.
        QSignalSpy log(bed.controller.get(), &DmxMapController::logMessage);
        QSignalSpy mappings(bed.controller.get(), &DmxMapController::newSerialNumberMapping);

        program();

        QCOMPARE(bed.prompts->titles(), QStringList{ProgramTitle});
        // A recorded call reads as the hex serial, ">" and the address counted from 0. The same
        // address shows as 41 in the log line and the mapping, which count from 1.
        QCOMPARE(programCalls(), QStringList{"83000042>40"});
        // The short frame and advanced mode, the one programming, the reset.
        QCOMPARE(bed.sleeps->waits(), (QList<int>{100, 1000, 2500, 2500}));
        // Advanced mode and the reset happen once for the run, not once for each fixture.
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureEnterAdvancedMode")), 1);
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReset")), 1);
        QCOMPARE(logLines(log), (QStringList{"Programming serial number 83000041 to DMX address 1.",
                                             "Programming serial number 83000042 to DMX address 41.",
                                             "Programming serial number 83000043 to DMX address 7."}));
        // Three mappings for one programming: unmoved fixtures are reported too, and the fourth
        // fixture is left out because it is not on the map.
        QCOMPARE(mappings.count(), 3);
        const QString model = ProductResourceLibrary::instance().fixtureModelName(Bravo);
        // The fields are serial, address counted from 1, device name, model name and network
        // address. Index 1 is Bravo, since the mappings follow the order of the fixtures.
        QCOMPARE(mappings.at(1), (QList<QVariant>{"83000042", "41", "Hall", model, "10.0.0.5"}));
        QCOMPARE(bed.listed(Bravo)->storedDmxAddress(), 40);
        // The delta sign in the DMX column marks a map address that differs from the stored one.
        // Row 1 is Bravo, whose two addresses agree again once the programming has succeeded.
        QVERIFY(!bed.model()->data(bed.model()->index(1, DmxMapFixtureModel::DmxColumn), Qt::DisplayRole)
                     .toString()
                     .contains(QChar(0x0394)));
        // A run disables the window, shows a dialog and changes the cursor. All three have to be
        // undone at its end, or the program would stay locked.
        QVERIFY(bed.window()->isEnabled());
        QVERIFY(!programmingDialog());
        QVERIFY(!QApplication::overrideCursor());
    }

    void aFixtureOnAUsbInterfaceNamesTheInterface()
    {
        // init() has already started a bed with the default device, so that one is stopped before
        // another kind of interface is started in its place.
        bed.stop();
        bed.start(InterfaceType::Usb, DeviceType::PortivaPro, 1);
        bed.device->setSerialNumber(Q_UINT64_C(0x00AB12CD), false);
        bed.show();
        // The library's answers are set again for the new bed, as init() did for the first one.
        libraryAccepts();
        list(Alpha, 3, 0);
        place(Alpha, 5);
        QSignalSpy mappings(bed.controller.get(), &DmxMapController::newSerialNumberMapping);

        program();

        QCOMPARE(mappings.count(), 1);
        QCOMPARE(mappings.at(0).at(2).toString(), QStringLiteral("Portiva Pro"));
        // The serial is padded with zeros to eight hex digits, so 0x00AB12CD keeps its two leading
        // zeros. It takes the field that holds the network address for the other device, and the
        // interface's type name replaces the device name.
        QCOMPARE(mappings.at(0).at(4).toString(), QStringLiteral("00AB12CD"));
    }

    void aFailedProgrammingKeepsTheStoredAddress()
    {
        list(Alpha, 3, 0);
        list(Bravo, 3, 3);
        place(Alpha, 20);
        place(Bravo, 30);
        // Two results are queued, so Alpha's programming fails and Bravo's succeeds. The queue is
        // then empty, and the second run below gets the standing success from libraryAccepts().
        FakeRigcore::queueResults(QStringLiteral("fixtureProgramDMXAddress"), {false, true});
        QSignalSpy log(bed.controller.get(), &DmxMapController::logMessage);
        QSignalSpy mappings(bed.controller.get(), &DmxMapController::newSerialNumberMapping);

        program();

        QCOMPARE(programCalls(), (QStringList{"83000041>20", "83000042>30"}));
        // The stored address moves only on success. Keeping the old value is what makes the
        // fixture count as moved the next time.
        QCOMPARE(bed.listed(Alpha)->storedDmxAddress(), 0);
        QCOMPARE(bed.listed(Bravo)->storedDmxAddress(), 30);
        QCOMPARE(bed.model()->data(bed.model()->index(0, DmxMapFixtureModel::DmxColumn), Qt::DisplayRole).toString(),
                 QStringLiteral("21 ") + QChar(0x0394));
        // The failure adds its own line after Alpha's, and the run goes on to Bravo instead of
        // stopping.
        QCOMPARE(logLines(log), (QStringList{"Programming serial number 83000041 to DMX address 21.",
                                             "There was a problem programming serial number 83000041",
                                             "Programming serial number 83000042 to DMX address 31."}));
        // The fixture that failed is mapped as well, with the address the map gives it: 20 counted
        // from 0, so "21".
        QCOMPARE(mappings.count(), 2);
        QCOMPARE(mappings.at(0).at(1).toString(), QStringLiteral("21"));

        // The next Program tries it again.
        program();
        // Bravo now has 30 both on the map and stored, so the second run leaves it out and
        // programs Alpha alone.
        QCOMPARE(programCalls(), QStringList{"83000041>20"});
        QCOMPARE(bed.listed(Alpha)->storedDmxAddress(), 20);
    }

    void noAdvancedModeProgramsNothing()
    {
        list(Alpha, 3, 0);
        place(Alpha, 20);
        // Set after init(), so it replaces the success given there. The refusal comes before any
        // fixture is handled.
        FakeRigcore::setResult(QStringLiteral("fixtureEnterAdvancedMode"), false);
        QSignalSpy log(bed.controller.get(), &DmxMapController::logMessage);
        QSignalSpy mappings(bed.controller.get(), &DmxMapController::newSerialNumberMapping);

        program();

        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureProgramDMXAddress")), 0);
        // The error is the single line logged: no line announces a fixture, and no mapping
        // follows.
        QCOMPARE(logLines(log),
                 QStringList{"ERROR: Unable to enter advanced mode. No DMX addresses were programmed."});
        QCOMPARE(mappings.count(), 0);
        QCOMPARE(bed.listed(Alpha)->storedDmxAddress(), 0);
        // The early way out has to restore the window, dialog and cursor just as a completed run
        // does.
        QVERIFY(bed.window()->isEnabled());
        QVERIFY(!programmingDialog());
        QVERIFY(!QApplication::overrideCursor());
    }

    void onlyRdmFixturesNeedNoAdvancedMode()
    {
        // An RDM serial has twelve hex digits and does not fit in 32 bits, unlike Alpha's eight
        // digits.
        const quint64 rdm = Q_UINT64_C(0x123456789ABC);
        list(rdm, 3, 0);
        place(rdm, 8);
        // Advanced mode would be refused if it were asked for, so the programming below can
        // succeed only when the run skips that step.
        FakeRigcore::setResult(QStringLiteral("fixtureEnterAdvancedMode"), false);

        program();

        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureEnterAdvancedMode")), 0);
        QCOMPARE(programCalls(), QStringList{"123456789abc>8"});
    }

    void cancellingStopsAfterTheCurrentFixture()
    {
        list(Alpha, 3, 0);
        list(Bravo, 3, 3);
        place(Alpha, 20);
        place(Bravo, 30);
        // The action runs inside the library call for Alpha, the one moment when the test can
        // reach the dialog while the run is under way.
        FakeRigcore::setAction(QStringLiteral("fixtureProgramDMXAddress"), [this] {
            if (QProgressDialog* dialog = programmingDialog())
                dialog->cancel();
        });
        QSignalSpy log(bed.controller.get(), &DmxMapController::logMessage);

        program();

        // Alpha's programming was already under way and is completed. The cancel takes effect
        // before Bravo, which is neither logged nor programmed.
        QCOMPARE(programCalls(), QStringList{"83000041>20"});
        QCOMPARE(log.count(), 1);
        // The reset still happens after a cancel, because Alpha has already been given a new
        // address.
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureReset")), 1);
        QCOMPARE(bed.listed(Bravo)->storedDmxAddress(), 3);
        QVERIFY(bed.window()->isEnabled());
    }

    void reportsDuringARunOnlyUpdateValues()
    {
        list(Alpha, 3, 0);
        list(Bravo, 3, 3);
        place(Alpha, 20);
        place(Bravo, 30);
        // Counts the library calls so that the disturbance below happens once, during Alpha's
        // programming, with Bravo still to come.
        int calls = 0;
        FakeRigcore::setAction(QStringLiteral("fixtureProgramDMXAddress"), [this, &calls] {
            if (++calls != 1)
                return;
            // Three things arrive in mid-run: a value for a fixture not yet programmed, a newly
            // discovered serial, and a change of controller that clears the list. None of them may
            // delete a fixture the run still has to visit.
            bed.reply(Bravo, "multi_channel_mode", true);
            Q_EMIT bed.manager->discoveredFixture(Q_UINT64_C(0x83000050));
            bed.controller->handleNewControllerSelected(false);
        });

        program();

        // Both programmed although the list was cleared under the run; the
        // clear waited for its end.
        QCOMPARE(programCalls(), (QStringList{"83000041>20", "83000042>30"}));
        QVERIFY(bed.window()->isVisible());
        // The clear is put off but not lost: once the run is over the list is empty, and the
        // fixture discovered during the run is not in it.
        QCOMPARE(bed.model()->rowCount(), 0);
    }

    void theLightQuestionBox()
    {
        int pressed = -1;
        QString text;
        QStringList buttons;
        // The script answers Retry, while the callback works the real box with a key press. The
        // two results are kept apart in answer and pressed, and each is checked.
        bed.prompts->answerDialog(QMessageBox::Retry, [&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return;
            text = box->text();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text().remove(QLatin1Char('&'));
            // A failing check in here leaves only the callback, not the test. The value of pressed
            // then stays at -1, and the last comparison fails as well.
            QCOMPARE(box->standardButton(box->defaultButton()), QMessageBox::No);
            QCOMPARE(box->standardButton(box->escapeButton()), QMessageBox::Cancel);
            QCOMPARE(box->parentWidget(), static_cast<QWidget*>(bed.window()));
            // The box must be visible for its button shortcuts to work, so it is shown before the
            // B key is sent.
            box->show();
            QTest::keyClick(box, Qt::Key_B);
            // The shortcut's click may close the box in a later turn of the event loop, so this
            // waits for it before reading the result.
            QTRY_VERIFY(!box->isVisible());
            pressed = box->result();
        });
        int answer = 0;
        // Called by name through the meta-object, so the method must stay invokable and its
        // signature must keep one int in and an int out. Index 2 becomes "#3" in the question.
        QVERIFY(QMetaObject::invokeMethod(bed.controller.get(), "askIfLightIsRed", Q_RETURN_ARG(int, answer),
                                          Q_ARG(int, 2)));
        QCOMPARE(answer, int(QMessageBox::Retry));
        QCOMPARE(text, QStringLiteral("Is fixture #3 red?"));
        QVERIFY(buttons.contains(QStringLiteral("Back")));
        QCOMPARE(pressed, int(QMessageBox::Retry));
    }

    void theLightQuestionKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("button");
        QTest::newRow("Y") << int(Qt::Key_Y) << int(QMessageBox::Yes);
        QTest::newRow("N") << int(Qt::Key_N) << int(QMessageBox::No);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QMessageBox::Cancel);
    }

    void theLightQuestionKeys()
    {
        QFETCH(int, key);
        QFETCH(int, button);
        int pressed = -1;
        // The scripted answer of 0 is of no interest here. What counts is the result the real
        // dialog holds after the key press.
        bed.prompts->answerDialog(0, [&](QDialog* dialog) {
            dialog->show();
            QTest::keyClick(dialog, Qt::Key(key));
            QTRY_VERIFY(!dialog->isVisible());
            pressed = dialog->result();
        });
        int answer = 0;
        QVERIFY(QMetaObject::invokeMethod(bed.controller.get(), "askIfLightIsRed", Q_RETURN_ARG(int, answer),
                                          Q_ARG(int, 0)));
        QCOMPARE(pressed, button);
    }

    // Two fixtures at distinct addresses, neither on the map; the answers
    // to the light questions and where they leave the fixtures.
    void sortOrdersByTheAnswers_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QList<int>>("addresses"); // Alpha, Bravo; -1 off the map
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        const int back = QMessageBox::Retry;
        const int cancel = QMessageBox::Cancel;
        const QString first = QStringLiteral("Is fixture #1 red?");
        const QString second = QStringLiteral("Is fixture #2 red?");
        // No moves on to the other fixture for the same place, so Bravo becomes the first at 0.
        // Alpha follows Bravo's three channels and lands at 3.
        QTest::newRow("No, Yes, Yes") << QList<int>{no, yes, yes} << QStringList{first, first, second}
                                      << QList<int>{3, 0};
        // Back undoes Alpha's placing and asks for the first place again. After two more Yes
        // answers Alpha is at 0 and Bravo follows its five channels at 5.
        QTest::newRow("Back after Yes") << QList<int>{yes, back, yes, yes}
                                        << QStringList{first, second, first, second} << QList<int>{0, 5};
        // With nothing placed yet, Back has nothing to undo and the same question is asked again.
        QTest::newRow("Back first") << QList<int>{back, cancel} << QStringList{first, first} << QList<int>{-1, -1};
        // Cancel keeps what has been placed so far: Alpha stays at 0 and Bravo stays off the map.
        QTest::newRow("Yes, Cancel") << QList<int>{yes, cancel} << QStringList{first, second} << QList<int>{0, -1};
    }

    void sortOrdersByTheAnswers()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, questions);
        QFETCH(QList<int>, addresses);
        // Alpha holds channels 0 to 4 and Bravo 10 to 12. They do not overlap, so the sort starts
        // with its light questions and shows no address error first.
        list(Alpha, 5, 0);
        list(Bravo, 3, 10);
        answerLights(answers);

        sort();

        QCOMPARE(lightQuestions(), questions);
        // An answer left over would mean that the sort ended earlier than the row expects.
        QCOMPARE(bed.prompts->unanswered(), 0);
        const QList<DmxMapFixture*> fixtures{bed.listed(Alpha), bed.listed(Bravo)};
        for (int i = 0; i < fixtures.size(); ++i) {
            QCOMPARE(fixtures.at(i)->isOnMap(), addresses.at(i) >= 0);
            if (addresses.at(i) >= 0)
                QCOMPARE(fixtures.at(i)->dmxAddress(), addresses.at(i));
        }
        // The sort changes places on the map. Writing them to the fixtures is left to a
        // programming run.
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureProgramDMXAddress")), 0);
    }

    void cancellingClearMapLeavesTheMap()
    {
        list(Alpha, 3, 0);
        list(Bravo, 3, 10);
        // One fixture on the map is enough for the sort to ask about clearing it before it begins.
        place(Alpha, 40);
        bed.prompts->answerButton(QMessageBox::Cancel);

        sort();

        QCOMPARE(bed.prompts->titles(), QStringList{"Clear Map"});
        QCOMPARE(bed.prompts->prompts().at(0).defaultButton, QMessageBox::Yes);
        QVERIFY(bed.listed(Alpha)->isOnMap());
        QCOMPARE(bed.listed(Alpha)->dmxAddress(), 40);
        QVERIFY(lightQuestions().isEmpty());
    }

    void sortProgramsAddressesThatAreNotDistinct_data()
    {
        QTest::addColumn<int>("bravoStored");
        QTest::addColumn<QString>("text");
        // Alpha takes channels 0 to 2, so a Bravo stored at 2 shares that one channel.
        QTest::newRow("overlapping")
            << 2
            << QStringLiteral("Fixtures must not use overlapping DMX addresses for the sorting process to work. "
                              "Program all fixtures to eliminate overlapping?");
        QTest::newRow("missing only")
            << int(DmxMapFixture::NoAddress)
            << QStringLiteral("One or more fixtures must have their DMX addresses programmed for the sorting "
                              "process to work. Program all fixtures?");
    }

    void sortProgramsAddressesThatAreNotDistinct()
    {
        QFETCH(int, bravoStored);
        QFETCH(QString, text);
        list(Alpha, 3, 0);
        list(Bravo, 3, bravoStored);
        bed.prompts->answerButton(QMessageBox::Yes);
        // Yes places the first fixture and Cancel ends the sort, which is enough to show that it
        // went on after the programming.
        answerLights({QMessageBox::Yes, QMessageBox::Cancel});

        sort();

        QCOMPARE(bed.prompts->titles().at(0), QStringLiteral("Fixture DMX Address Error"));
        QCOMPARE(bed.prompts->prompts().at(0).text, text);
        // The spread puts the fixtures one after another from 0. Alpha is already at 0 and is left
        // alone, while Bravo goes to 3, just past Alpha's three channels.
        QCOMPARE(programCalls(), QStringList{"83000042>3"});
        QCOMPARE(bed.listed(Bravo)->storedDmxAddress(), 3);
        // The sort went on over the distinct addresses.
        QCOMPARE(lightQuestions().size(), 2);
        QVERIFY(bed.listed(Alpha)->isOnMap());
        QVERIFY(!bed.listed(Bravo)->isOnMap());
    }

    void aFailedProgrammingEndsTheSort()
    {
        list(Alpha, 3, 0);
        list(Bravo, 3, 2);
        FakeRigcore::setResult(QStringLiteral("fixtureProgramDMXAddress"), false);
        bed.prompts->answerButton(QMessageBox::Yes);

        sort();

        // Only Bravo needs a new address, so there is one attempt. Its failure leaves the overlap
        // in place, and no light question may follow.
        QCOMPARE(FakeRigcore::callCount(QStringLiteral("fixtureProgramDMXAddress")), 1);
        QVERIFY(lightQuestions().isEmpty());
        QVERIFY(!bed.listed(Alpha)->isOnMap());
        QVERIFY(!bed.listed(Bravo)->isOnMap());
    }

    void sortWrapsPastTheEndOfTheBuffer()
    {
        // Unknown addresses: programmed first, the spread wrapping.
        list(Alpha, 300, DmxMapFixture::NoAddress);
        list(Bravo, 300, DmxMapFixture::NoAddress);
        // Button answers and dialog answers are handed out from separate queues, so the light
        // questions may fall between the second and the third button answer.
        bed.prompts->answerButton(QMessageBox::Yes); // program all
        bed.prompts->answerButton(QMessageBox::Ok);  // the spread's overflow
        bed.prompts->answerButton(QMessageBox::Ok);  // the sort's overflow
        answerLights({QMessageBox::Yes, QMessageBox::Yes});

        sort();

        // The light questions have no title of their own.
        QCOMPARE(bed.prompts->titles(),
                 (QStringList{"Fixture DMX Address Error", "Overflow", QString(), QString(), "Overflow"}));
        QCOMPARE(bed.prompts->prompts().at(4).text,
                 QStringLiteral("A DMX buffer holds 512 channels. These fixtures occupy more than 512 channels, so "
                                "fixtures from this point on will be wrapped around."));
        // Each fixture has 300 channels. After the first takes 0 to 299, the second would need 300
        // to 599, past the last channel 511, so it goes back to 0 and the two overlap.
        QCOMPARE(bed.listed(Alpha)->dmxAddress(), 0);
        QCOMPARE(bed.listed(Bravo)->dmxAddress(), 0);
        QVERIFY(bed.listed(Alpha)->isOnMap());
        QVERIFY(bed.listed(Bravo)->isOnMap());
    }
};

QTEST_MAIN(TestDmxMapProgramming)
#include "tst_dmxmapprogramming.moc"
