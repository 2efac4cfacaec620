/*
 * Turns what the user does in the map window into changes to the fixture list, the map scene and
 * the frames sent to the controllers. The window's signals arrive in slots here, which look
 * fixtures up in the model, set their addresses and put them on the scene or take them off. Slots
 * that change the list or the map hold an Operation. While one is open, clearing the list and
 * deleting timers or dialogs are put off, and the outermost one carries them out as it ends.
 * Closing the map undoes the temporary state in a fixed order.
 */
#include "addressing/dmxmapcontroller.h"

#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapfixturemodel.h"
#include "addressing/dmxmapscene.h"
#include "addressing/dmxmapwidget.h"
#include "addressing/sortfilterproxymodel.h"
#include "common/fixtureclassifiers.h"
#include "common/lightbyserialframe.h"
#include "common/prompts.h"
#include "common/waits.h"
#include "controllers/devicemanager.h"

#include "common/applogging.h"

#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

namespace {

const int Channels = DmxMapFixture::UniverseChannels;
const uint DataStartCode = 0;
// The table's identify gives each fixture time to take its frame.
const int IdentifyWaitMs = 100;

} // namespace

DmxMapController::Operation::Operation(DmxMapController* controller)
    : owner(controller)
{
    // Operations nest: aboutToHide holds one while removeAllFixturesFromMap opens a second, so the
    // depth goes 1, 2, 1, 0 and the cleanup runs once, at 0.
    ++owner->operationDepth;
}

DmxMapController::Operation::~Operation()
{
    if (--owner->operationDepth == 0)
        owner->finishOperations();
}

DmxMapController::DmxMapController(DeviceManager* manager, QObject* parent)
    : QObject(parent)
    , deviceManager(manager)
    , fixtureModel(nullptr)
    , proxyModel(nullptr)
    , mapWidget(nullptr)
    , queryInProgress(false)
    , retryDiscovery(true)
    , footprint(manager)
{
    // Made without a parent, so the destructor has to delete it; the model and the proxy are
    // children of the controller and go with it.
    mapWidget = new DmxMapWidget(deviceManager, nullptr);

    connect(mapWidget, &DmxMapWidget::bufferUpdated, this, &DmxMapController::sendBuffer);
    connect(mapWidget, &DmxMapWidget::fixtureDropped, this, &DmxMapController::fixtureDroppedOnMap);
    connect(mapWidget, &DmxMapWidget::fixturesManuallyDiscovered, this,
            &DmxMapController::handleManuallyDiscoveredFixtures);
    connect(mapWidget, &DmxMapWidget::addAllFixtures, this, &DmxMapController::addAllFixturesToMap);
    connect(mapWidget, &DmxMapWidget::removeAllFixtures, this, &DmxMapController::removeAllFixturesFromMap);
    connect(mapWidget, QOverload<int>::of(&DmxMapWidget::moveAllFixturesTo), this,
            &DmxMapController::moveAllFixturesTo);
    connect(mapWidget, &DmxMapWidget::doDistributeAllFixtures, this, &DmxMapController::distributeAllFixtures);
    connect(mapWidget, &DmxMapWidget::programAddresses, this, &DmxMapController::attemptProgramAddresses);
    connect(mapWidget, &DmxMapWidget::sortFixtures, this, &DmxMapController::sortVisually);
    connect(mapWidget, &DmxMapWidget::exportFixtures, this, &DmxMapController::attemptExportFixtures);
    connect(mapWidget, &DmxMapWidget::trySerialNumber, this, &DmxMapController::setLightStateBySerialNum);
    connect(mapWidget, &DmxMapWidget::sendBlack, this, &DmxMapController::handleSendBlack);
    connect(mapWidget, &DmxMapWidget::dmxMapFinished, this, &DmxMapController::aboutToHide);

    fixtureModel = new DmxMapFixtureModel(this);
    connect(mapWidget, &DmxMapWidget::tableSelectionChanged, this, &DmxMapController::handleTableSelectionChanged);
    // Selection travels both ways: table changes come to the controller, which selects fixtures on
    // the map, while map changes go to the model and from there back to the window.
    connect(mapWidget, &DmxMapWidget::mapSelectionChanged, fixtureModel,
            &DmxMapFixtureModel::handleMapSelectionChanged);
    connect(fixtureModel, &DmxMapFixtureModel::fixtureSelectionChanged, mapWidget,
            &DmxMapWidget::handleFixtureSelectionChanged);

    proxyModel = new SortFilterProxyModel(this);
    // The proxy sorts, so a row in the table is not the same row in the model. An index coming
    // from the table must go through mapToSource before it is used on fixtures().
    proxyModel->setSourceModel(fixtureModel);
    proxyModel->setDynamicSortFilter(true);
    proxyModel->setFilterKeyColumn(0);
    proxyModel->setSortCaseSensitivity(Qt::CaseInsensitive);
    proxyModel->sort(0, Qt::AscendingOrder);
    mapWidget->setTableModel(proxyModel);
}

DmxMapController::~DmxMapController()
{
    // Cut first, so that signals the window sends while it is torn down do not reach a controller
    // that is half destroyed.
    disconnect(mapWidget, nullptr, this, nullptr);
    delete mapWidget;
    // Entries are QPointers: an object that has already gone reads as null, and deleting null does
    // nothing.
    for (const QPointer<QObject>& object : qAsConst(graveyard))
        delete object.data();
}

// Ending operations ----------------------------------------------------------

void DmxMapController::deleteWhenIdle(QObject* object)
{
    if (!object)
        return;
    // A deleteLater called inside a nested event loop can take effect in that same loop, while an
    // outer function still uses the object. Parking it until the depth is 0 prevents that.
    if (operationDepth > 0)
        graveyard.append(object);
    else
        object->deleteLater();
}

void DmxMapController::finishOperations()
{
    // The flag is reset before the clear, so one request empties the list once.
    if (clearPending) {
        clearPending = false;
        fixtureModel->clear();
    }
    const QList<QPointer<QObject>> doomed = graveyard;
    graveyard.clear();
    for (const QPointer<QObject>& object : doomed) {
        if (object)
            object->deleteLater();
    }
}

void DmxMapController::forgetIdleTimer()
{
    if (!idleTimer)
        return;
    QTimer* timer = idleTimer;
    // The member is emptied before the timer is touched, so a second call returns early and the
    // code that makes a missing timer starts with a new one.
    idleTimer = nullptr;
    timer->stop();
    disconnect(idleConnection);
    deleteWhenIdle(timer);
}

void DmxMapController::forgetProgressDialog()
{
    if (!progressDialog)
        return;
    QProgressDialog* dialog = progressDialog;
    // Forgotten before it is hidden, so code reached from hide() already finds no dialog.
    progressDialog = nullptr;
    dialog->hide();
    deleteWhenIdle(dialog);
}

// Main window and controller manager ----------------------------------------

void DmxMapController::handleNewControllerSelected(bool inIsAllSupplies)
{
    mapWidget->setEnabled(!inIsAllSupplies);
    // A running operation may be looping over the fixtures, and emptying the list now would pull
    // them away from under it.
    if (operationDepth > 0)
        clearPending = true;
    else
        fixtureModel->clear();
}

void DmxMapController::removeFixtures(QList<quint64> serials)
{
    Operation operation(this);
    for (quint64 sn : qAsConst(serials)) {
        DmxMapFixture* fixture = fixtureModel->findFixture(sn);
        // The fixture is deleted only once the model has let go of it; after a failed removal the
        // model still lists it. Unknown serials are skipped.
        if (fixture && fixtureModel->removeFixture(fixture))
            delete fixture;
    }
}

// Output frames ---------------------------------------------------------------

void DmxMapController::sendBuffer(const unsigned char* buffer)
{
    // The buffer must hold at least Channels bytes, since its length is not passed along.
    deviceManager->sendBuffer(DataStartCode, buffer, Channels);
}

void DmxMapController::handleSendBlack()
{
    const int uid = deviceManager->getCurrentDeviceUID();
    // A value that is not a number converts to 0, and then nothing is sent.
    const int outputs = deviceManager->getDeviceProperty(uid, QStringLiteral("number_outputs")).toInt();
    const unsigned char black[Channels] = {};
    for (int output = 0; output < outputs; ++output)
        deviceManager->sendBuffer(uid, output, DataStartCode, black, Channels);
}

void DmxMapController::setLightStateBySerialNum(quint64 inSerialNum, bool inOn, bool inMaskByte1, bool inMaskByte2,
                                                bool inMaskByte3, bool inMaskByte4)
{
    // Only the low 32 bits travel: an RDM UID's frame would light whichever
    // of the maker's fixtures has them.
    if (isRdmUid(inSerialNum))
        return;
    const QByteArray frame =
        LightBySerialFrame::build(inSerialNum, inOn, inMaskByte1, inMaskByte2, inMaskByte3, inMaskByte4);
    deviceManager->sendBuffer(LightBySerialFrame::StartCode, reinterpret_cast<const unsigned char*>(frame.constData()),
                              frame.size());
}

// Map operations --------------------------------------------------------------

void DmxMapController::fixtureDroppedOnMap(quint64 inSerialNum, int inDmxAddress)
{
    Operation operation(this);
    DmxMapFixture* fixture = fixtureModel->findFixture(inSerialNum);
    if (!fixture)
        return;
    // The address is set before the fixture joins the scene, so it enters at the place where it
    // was dropped.
    fixture->setDmxAddress(inDmxAddress);
    mapWidget->addFixtureToScene(fixture);
}

void DmxMapController::addAllFixturesToMap()
{
    Operation operation(this);
    QList<DmxMapFixture*> added;
    for (DmxMapFixture* fixture : fixtureModel->fixtures()) {
        if (fixture->isOnMap())
            continue;
        // A fixture without an address needs one to be drawn, so it starts at 0; the others keep
        // theirs.
        if (fixture->dmxAddress() == DmxMapFixture::NoAddress)
            fixture->setDmxAddress(0);
        added.append(fixture);
    }
    mapWidget->addFixturesToScene(added);
}

void DmxMapController::removeAllFixturesFromMap()
{
    Operation operation(this);
    QList<DmxMapFixture*> onMap;
    for (DmxMapFixture* fixture : fixtureModel->fixtures()) {
        if (fixture->isOnMap())
            onMap.append(fixture);
    }
    mapWidget->removeFixturesFromScene(onMap);
    for (DmxMapFixture* fixture : qAsConst(onMap)) {
        // With no stored address, the one it had was given only for the map, for instance the 0
        // from addAllFixturesToMap, so it goes back to having none.
        if (fixture->storedDmxAddress() == DmxMapFixture::NoAddress)
            fixture->setDmxAddress(DmxMapFixture::NoAddress);
    }
}

void DmxMapController::moveAllFixturesTo(int inDmxAddress)
{
    Operation operation(this);
    int notMoved = 0;
    {
        // The inner block ends the batch before the message box below runs its own event loop.
        DmxMapScene::SelectionBatch batch(mapWidget->mapScene());
        for (DmxMapFixture* fixture : fixtureModel->fixtures()) {
            if (!fixture->isOnMap())
                continue;
            // Addresses count from 0, so the sum may equal Channels: with 3 channels, 509 gives
            // 512 and fits, while 510 gives 513 and the fixture stays where it was.
            if (inDmxAddress + fixture->numChannels() <= Channels)
                fixture->setDmxAddress(inDmxAddress);
            else
                ++notMoved;
        }
    }
    if (notMoved > 0) {
        Verdalo::Prompts::warning(
            mapWidget, tr("Error"),
            tr("%1 fixtures were not moved because they would have gone past the end of the map.").arg(notMoved),
            QMessageBox::Ok);
    }
}

void DmxMapController::distributeAllFixtures()
{
    Operation operation(this);
    quint16 next = 0;
    int total = 0;
    bool wrapped = false;
    {
        DmxMapScene::SelectionBatch batch(mapWidget->mapScene());
        for (DmxMapFixture* fixture : fixtureModel->fixtures()) {
            if (!fixture->isOnMap())
                continue;
            const int channels = fixture->numChannels();
            // A fixture is not split across the end. With next at 510 and 4 channels the sum is
            // 514, so it goes to 0, the last two channels stay empty and next becomes 4. Fixtures
            // are laid out in the order of the model, not of the sorted table.
            if (next + channels > Channels) {
                next = 0;
                wrapped = true;
            }
            fixture->setDmxAddress(next);
            next = quint16(next + channels);
            total += channels;
        }
    }
    if (wrapped) {
        Verdalo::Prompts::warning(mapWidget, tr("Overflow"),
                                  tr("A DMX buffer holds 512 channels and these fixtures occupy %1 channels, so "
                                     "some fixtures wrapped around to the beginning of the buffer.")
                                      .arg(total),
                                  QMessageBox::Ok);
    }
}

// Hand-entered fixtures ---------------------------------------------------------

void DmxMapController::handleManuallyDiscoveredFixtures(QList<quint64> inFixtureSNList,
                                                        QList<quint16> inDmxAddressList)
{
    Operation operation(this);
    // The lists are paired by position; surplus entries in the longer one are ignored.
    const int count = std::min(inFixtureSNList.size(), inDmxAddressList.size());
    int duplicates = 0;
    for (int i = 0; i < count; ++i) {
        const quint64 sn = inFixtureSNList.at(i);
        // This also catches a serial entered twice in the same list, because the first one is in
        // the model by then.
        if (fixtureModel->findFixture(sn)) {
            ++duplicates;
            continue;
        }
        const int address = inDmxAddressList.at(i);
        QString name;
        int channels = 0;
        footprint.fixtureNameAndChannels(sn, name, channels);
        // A typed address was not read from the fixture, so the stored one is marked NotRead. With
        // none typed it is NoAddress, which lets removeAllFixturesFromMap clear a map address
        // later.
        const int stored = address == DmxMapFixture::NoAddress ? DmxMapFixture::NoAddress : DmxMapFixture::NotRead;
        auto* fixture = new DmxMapFixture(fixtureModel, name, sn, channels, stored);
        fixture->setDmxAddress(address);
        fixture->setManuallyAdded(true);
        // A fixture the model refuses has no other user and is deleted here.
        if (!fixtureModel->addFixture(fixture))
            delete fixture;
    }
    if (duplicates == 1) {
        Verdalo::Prompts::warning(mapWidget, tr("Duplicate"),
                                  tr("One fixture was skipped because it already exists in the list."),
                                  QMessageBox::Ok);
    } else if (duplicates > 1) {
        Verdalo::Prompts::warning(mapWidget, tr("Duplicate"),
                                  tr("%1 fixtures were skipped because they already exist in the list.").arg(duplicates),
                                  QMessageBox::Ok);
    }
    mapWidget->resizeToData();
}

// Table identify -------------------------------------------------------------------

void DmxMapController::identifyRows(const QItemSelection& rows, bool selected)
{
    const QModelIndexList indexes = rows.indexes();
    for (const QModelIndex& index : indexes) {
        // A selection lists one index per cell, so keeping column 0 alone handles each row once.
        if (index.column() != 0)
            continue;
        const QModelIndex source = proxyModel->mapToSource(index);
        if (!source.isValid() || source.row() >= fixtureModel->fixtures().size())
            continue;
        DmxMapFixture* fixture = fixtureModel->fixtures().at(source.row());
        // On the map, the fixture is selected there; off it, the light itself is switched by
        // serial number. RDM fixtures off the map are passed over without a wait.
        if (fixture->isOnMap()) {
            fixture->setSelected(selected);
        } else if (!isRdmUid(fixture->serialNumber())) {
            setLightStateBySerialNum(fixture->serialNumber(), selected);
            // The wait adds up: ten such rows take a second.
            msleep(IdentifyWaitMs);
        }
    }
}

void DmxMapController::handleTableSelectionChanged(QItemSelection inSelected, QItemSelection inDeselected)
{
    Operation operation(this);
    DmxMapScene::SelectionBatch batch(mapWidget->mapScene());
    // Deselected rows go first, so the old lights are switched off before the new ones come on.
    identifyRows(inDeselected, false);
    identifyRows(inSelected, true);
}

// Closing ---------------------------------------------------------------------------

void DmxMapController::removeManualFixtures()
{
    const QList<DmxMapFixture*>& fixtures = fixtureModel->fixtures();
    // Walks from the end, so a removal does not shift the rows still to be visited. With
    // hand-entered rows 1, 2 and 4, it removes row 4 first, then rows 1 and 2 in one call.
    int row = fixtures.size() - 1;
    while (row >= 0) {
        if (!fixtures.at(row)->isManuallyAdded()) {
            --row;
            continue;
        }
        // One removal per run of hand-entered rows.
        const int last = row;
        while (row >= 0 && fixtures.at(row)->isManuallyAdded())
            --row;
        const int first = row + 1;
        // fixtures refers to the model's own list, which shrinks in removeRows, so the pointers
        // are copied out beforehand to be deleted afterwards.
        const QList<DmxMapFixture*> run = fixtures.mid(first, last - first + 1);
        if (fixtureModel->removeRows(first, last - first + 1)) {
            qDeleteAll(run);
        } else {
            for (const DmxMapFixture* fixture : run)
                qCWarning(lcApp).noquote() << "Failed to remove manually created fixture" << fixture->serialNumberString();
        }
    }
}

void DmxMapController::aboutToHide()
{
    Operation operation(this);
    // Lets a function that was waiting in an event loop find out through closedSince that the map
    // was closed meanwhile.
    ++closings;
    mapWidget->clearFixtureTableSelection();
    forgetIdleTimer();
    forgetProgressDialog();
    mapWidget->releaseTableLayout();
    // Must come before removeManualFixtures, which deletes fixtures that could otherwise still be
    // on the scene.
    removeAllFixturesFromMap();
    removeManualFixtures();
    mapWidget->hide();
    // The operation is still open here, so if a directly connected receiver selects another
    // controller, the list is cleared only when this function returns.
    Q_EMIT dmxMapFinished();
    Q_EMIT logMessage(tr("Closing Address Fixtures"));
}
