// Programming the map addresses into the fixtures, and the visual sort that
// orders the fixtures by where they hang.

#include "addressing/dmxmapcontroller.h"

#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapfixturemodel.h"
#include "addressing/dmxmapwidget.h"
#include "common/fixtureclassifiers.h"
#include "common/progressdialog.h"
#include "common/prompts.h"
#include "common/questionbox.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/productresourcelibrary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>

namespace {

using FixtureSnapshot = QList<QPointer<DmxMapFixture>>;

// The fixtures as they stand now. A fixture deleted under a run (a clear, a
// closing map) reads as null instead of leaving a dangling pointer.
FixtureSnapshot snapshot(const QList<DmxMapFixture*>& fixtures)
{
    FixtureSnapshot list;
    list.reserve(fixtures.size());
    for (DmxMapFixture* fixture : fixtures)
        list.append(fixture);
    return list;
}

int liveCount(const FixtureSnapshot& fixtures)
{
    return int(std::count_if(fixtures.cbegin(), fixtures.cend(),
                             [](const QPointer<DmxMapFixture>& f) { return !f.isNull(); }));
}

// Marks a run on the controller for as long as it lasts; runs may nest
// (the sort programs).
class RunScope
{
public:
    // The flag's earlier value is kept and put back. When sortVisually calls programAddresses, the
    // inner scope finds true and leaves true; a plain reset to false would let the progress and
    // reply handlers touch the dialog and the map in the middle of the sort.
    explicit RunScope(bool& flag)
        : active(flag)
        , before(flag)
    {
        active = true;
    }
    ~RunScope() { active = before; }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    bool& active;
    bool before;
};

} // namespace

void DmxMapController::supplyTexts(QString& supply, QString& address) const
{
    const int uid = deviceManager->getCurrentDeviceUID();
    if (deviceManager->getCurrentDeviceProperty(QStringLiteral("interface_type")).toUInt() == InterfaceType::Usb) {
        supply = deviceManager->getProductName(uid);
        address = deviceManager->getSerialNumberString(uid);
    } else {
        supply = deviceManager->getCurrentDeviceProperty(QStringLiteral("name")).toString();
        address = deviceManager->getCurrentDeviceProperty(QStringLiteral("ip")).toString();
    }
}

void DmxMapController::countMapFixtures(int& onMap, int& moved) const
{
    onMap = 0;
    moved = 0;
    for (const DmxMapFixture* fixture : fixtureModel->fixtures()) {
        if (!fixture->isOnMap())
            continue;
        ++onMap;
        if (fixture->storedDmxAddress() != fixture->dmxAddress())
            ++moved;
    }
}

void DmxMapController::attemptProgramAddresses()
{
    Operation operation(this);
    int onMap = 0;
    int moved = 0;
    countMapFixtures(onMap, moved);
    // The empty map is tested first: it gives moved 0 as well, and would otherwise get the message
    // about original addresses.
    if (onMap == 0) {
        Verdalo::Prompts::warning(mapWidget, tr("No Reprogramming Needed"), tr("There are no fixtures on the map."),
                                  QMessageBox::Ok);
        return;
    }
    if (moved == 0) {
        Verdalo::Prompts::warning(mapWidget, tr("No Reprogramming Needed"),
                                  tr("The fixtures on the map are all at their original DMX addresses, so there is "
                                     "no reprogramming needed."),
                                  QMessageBox::Ok);
        return;
    }
    if (askYesCancel(mapWidget, tr("Program Addresses"), tr("Are you sure you want to program these fixtures?")))
        programAddresses();
}

// One fixture whose serial number is not an RDM UID is enough to need advanced mode, on the map or
// not. A rig of RDM fixtures alone, or an empty list, skips the mode and counts as success.
bool DmxMapController::enterAdvancedModeIfNeeded()
{
    const QList<DmxMapFixture*>& fixtures = fixtureModel->fixtures();
    const bool anyOfOurs = std::any_of(fixtures.cbegin(), fixtures.cend(),
                                       [](const DmxMapFixture* f) { return !isRdmUid(f->serialNumber()); });
    return anyOfOurs ? deviceManager->enterAdvancedMode() : true;
}

// Sends the map address to each fixture on the map whose stored address differs, and returns true
// only when none failed and the run was not cancelled. sortVisually relies on that result before
// it lights fixtures one at a time.
bool DmxMapController::programAddresses()
{
    Operation operation(this);
    RunScope run(runActive);
    const FixtureSnapshot fixtures = snapshot(fixtureModel->fixtures());

    // Widget and override cursor are restored after the loop. Leave the loop by break, as a return
    // in between would keep the map disabled and the wait cursor on.
    mapWidget->setEnabled(false);
    QPointer<QProgressDialog> dialog =
        createProgressDialog(tr("Programming addresses. Please wait..."), fixtures.size(), mapWidget);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    bool allProgrammed = true;
    // Without advanced mode no fixture listens: nothing is programmed or
    // recorded as programmed, and the manager has already reset them.
    if (!enterAdvancedModeIfNeeded()) {
        allProgrammed = false;
        Q_EMIT logMessage(tr("ERROR: Unable to enter advanced mode. No DMX addresses were programmed."));
    } else {
        QString supply;
        QString address;
        for (const QPointer<DmxMapFixture>& fixture : fixtures) {
            QCoreApplication::processEvents();
            if (fixture && fixture->isOnMap()) {
                // Both values are copied out because the fixture may be deleted during the
                // programming call; the log and the mapping signal still need them afterwards.
                const quint64 sn = fixture->serialNumber();
                const int mapAddress = fixture->dmxAddress();
                bool programmed = true;
                if (fixture->storedDmxAddress() != mapAddress) {
                    programmed = deviceManager->fixtureProgramDMXAddress(sn, mapAddress);
                    // A fixture that did not take the address keeps showing
                    // its move, so the next Program tries it again.
                    if (programmed && fixture)
                        fixture->setStoredDmxAddress(mapAddress);
                }
                // Addresses count from 0 in the code and from 1 for the user: map address 0 is
                // logged as 1, 511 as 512.
                Q_EMIT logMessage(tr("Programming serial number %1 to DMX address %2.")
                                      .arg(QString::number(sn, 16))
                                      .arg(mapAddress + 1));
                supplyTexts(supply, address);
                Q_EMIT newSerialNumberMapping(DmxMapFixture::serialText(sn).toUpper(),
                                              QString::number(mapAddress + 1), supply,
                                              ProductResourceLibrary::instance().fixtureModelName(sn), address);
                if (!programmed) {
                    allProgrammed = false;
                    Q_EMIT logMessage(
                        tr("There was a problem programming serial number %1").arg(QString::number(sn, 16)));
                }
            }
            // Fixtures off the map and deleted ones take a step too, since the dialog's maximum is
            // the size of the whole snapshot.
            if (stepProgressDialog(dialog)) {
                allProgrammed = false;
                break;
            }
        }
        deviceManager->resetAllFixtures();
    }

    QApplication::restoreOverrideCursor();
    if (dialog) {
        dialog->hide();
        deleteWhenIdle(dialog);
    }
    mapWidget->setEnabled(true);
    return allProgrammed;
}

// Returns the pressed button as a QMessageBox::StandardButton value. Retry carries the meaning
// Back, as sortVisually expects; Escape counts as Cancel and ends the sort.
int DmxMapController::askIfLightIsRed(int inLightNum)
{
    QMessageBox box(mapWidget);
    box.setText(tr("Is fixture #%1 red?").arg(inLightNum + 1));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Retry | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::Cancel);
    // The text is set before the shortcut, because QAbstractButton::setText replaces or clears a
    // shortcut set earlier.
    box.button(QMessageBox::Retry)->setText(tr("Back"));
    box.button(QMessageBox::Yes)->setShortcut(QKeySequence(Qt::Key_Y));
    box.button(QMessageBox::No)->setShortcut(QKeySequence(Qt::Key_N));
    box.button(QMessageBox::Retry)->setShortcut(QKeySequence(Qt::Key_B));
    return Verdalo::Prompts::exec(&box);
}

// Lights one fixture at a time and asks about it. Yes gives it the next free address, No tries the
// following fixture, Back returns to the question before and Cancel stops. The resulting addresses
// are set on the map only; this method does not send them to the fixtures.
void DmxMapController::sortVisually()
{
    Operation operation(this);
    RunScope run(runActive);
    const int universe = DmxMapFixture::UniverseChannels;

    int onMap = 0;
    int moved = 0;
    countMapFixtures(onMap, moved);
    if (onMap > 0) {
        const QMessageBox::StandardButton answer = Verdalo::Prompts::question(
            mapWidget, tr("Clear Map"),
            tr("The map must be empty to begin the sorting process. Do you want to remove all fixtures from the "
               "map?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return;
        removeAllFixturesFromMap();
    }

    const int overlapping = fixtureModel->countOverlappingChannels();
    const int unprogrammed = fixtureModel->countUnprogrammedFixtures();
    if (overlapping > 0 || unprogrammed > 0) {
        const QString text = overlapping == 0
            ? tr("One or more fixtures must have their DMX addresses programmed for the sorting process to work. "
                 "Program all fixtures?")
            : tr("Fixtures must not use overlapping DMX addresses for the sorting process to work. Program all "
                 "fixtures to eliminate overlapping?");
        if (!askYesCancel(mapWidget, tr("Fixture DMX Address Error"), text))
            return;
        // programAddresses handles only fixtures on the map, so all of them are put there and
        // spread out first. They are taken off again because the loop below takes a fixture on the
        // map for one already confirmed.
        addAllFixturesToMap();
        distributeAllFixtures();
        const bool programmed = programAddresses();
        removeAllFixturesFromMap();
        // Addresses that did not all reach the fixtures are not distinct:
        // a sort over them would light several fixtures at once.
        if (!programmed)
            return;
    }

    const FixtureSnapshot fixtures = snapshot(fixtureModel->fixtures());
    const int count = fixtures.size();
    int candidate = 0;
    int confirmed = 0;
    int next = 0;
    // Positions in the snapshot in the order they were asked about, Yes and No answers alike, so
    // that Back can return to either.
    QList<int> history;
    bool done = count == 0;
    while (!done) {
        // Fixtures gone under the sort no longer need an answer.
        if (confirmed >= liveCount(fixtures))
            break;
        DmxMapFixture* fixture = fixtures.at(candidate);
        if (!fixture || fixture->isOnMap()) {
            ++candidate;
        } else {
            history.append(candidate);
            mapWidget->addFixtureToScene(fixture);
            fixture->selectRedChannel();
            const int answer = askIfLightIsRed(confirmed);
            // The local pointer was taken before the modal question and may dangle now, so the
            // snapshot entry is tested and nothing touches the fixture when it is null.
            if (!fixtures.at(candidate)) {
                // Deleted while the question was open.
                history.removeLast();
                candidate = 0;
                continue;
            }
            switch (answer) {
            case QMessageBox::Yes:
                // With 3 channels, next 509 still fits (512), while next 510 would end at 513 and
                // starts again at 0.
                if (fixture->numChannels() + next > universe) {
                    Verdalo::Prompts::warning(mapWidget, tr("Overflow"),
                                              tr("A DMX buffer holds 512 channels. These fixtures occupy more than "
                                                 "512 channels, so fixtures from this point on will be wrapped "
                                                 "around."),
                                              QMessageBox::Ok);
                    next = 0;
                }
                fixture->selectGreenChannel();
                fixture->setDmxAddress(next);
                next += fixture->numChannels();
                // The search for the next place starts over, as fixtures answered No before may
                // come next.
                candidate = 0;
                ++confirmed;
                done = confirmed >= count;
                break;
            case QMessageBox::No:
                mapWidget->removeFixtureFromScene(fixture);
                ++candidate;
                break;
            // The question on screen is dropped from the history and the one before it is taken
            // out to be asked again. With three-channel fixtures A and B: A No, B Yes (next 3,
            // confirmed 1), A shown again, history 0, 1, 0. Back leaves history 0 and candidate 1,
            // and takes B off the map, so next and confirmed both return to 0.
            case QMessageBox::Retry: {
                mapWidget->removeFixtureFromScene(fixture);
                history.removeLast();
                candidate = 0;
                if (!history.isEmpty())
                    candidate = history.takeLast();
                DmxMapFixture* previous = fixtures.at(candidate);
                // An earlier No had already taken its fixture off the map; the address and the
                // count go back only when the removal reports true.
                if (previous && mapWidget->removeFixtureFromScene(previous)) {
                    // A wrap can leave fewer channels behind than the
                    // fixture had: the next address starts no lower than 0.
                    if (next > 0)
                        next = std::max(0, next - previous->numChannels());
                    if (confirmed > 0)
                        --confirmed;
                }
                break;
            }
            default:
                mapWidget->removeFixtureFromScene(fixture);
                done = true;
                break;
            }
        }
        // After the last fixture the round begins again at the first, so No to all of them repeats
        // the questions until a Yes, a Back or a Cancel.
        if (candidate >= count)
            candidate = 0;
    }
}
