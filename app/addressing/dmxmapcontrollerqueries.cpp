// Opening the address map: discovery of the fixtures behind the selected
// output, the values already known, and the requests for fresh ones.

#include "addressing/dmxmapcontroller.h"

#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapfixturemodel.h"
#include "addressing/dmxmapwidget.h"
#include "common/applogging.h"
#include "common/fixtureclassifiers.h"
#include "common/progressdialog.h"
#include "controllers/devicecodes.h"
#include "controllers/devicemanager.h"
#include "controllers/productresourcelibrary.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

namespace {

const int DiscoveryIdleMs = 4500;
const int ReplyTimeoutMs = 6000;
// Ends the query phase on the next turn of the event loop.
const int AtOnceMs = 1;
const int DiscoverySteps = 5;
const int StepsPerFixture = 3;

const char* const DiscoveringText = QT_TRANSLATE_NOOP("DmxMapController", "Please wait. Discovering fixtures...");
const char* const QueryingText = QT_TRANSLATE_NOOP("DmxMapController", "Querying DMX addresses...");

// The controllers whose fixtures are neither discovered nor read.
bool mapsWithoutDiscovery(int deviceType)
{
    return deviceType == int(DeviceType::Cuebox3) || deviceType == int(DeviceType::VivraPlayer)
        || deviceType == int(DeviceType::Omnibridge);
}

} // namespace

QTimer* DmxMapController::idleTimerFor(IdlePhase phase)
{
    if (!idleTimer) {
        idleTimer = new QTimer(this);
        idleConnection = QMetaObject::Connection();
    }
    if (!idleConnection || idlePhase != phase) {
        disconnect(idleConnection);
        idlePhase = phase;
        idleConnection = phase == IdlePhase::Discovery
            ? connect(idleTimer, &QTimer::timeout, this, &DmxMapController::discoveryFinished)
            : connect(idleTimer, &QTimer::timeout, this, &DmxMapController::queriesFinished);
    }
    return idleTimer;
}

void DmxMapController::showProgress(const QString& text, int maximum)
{
    if (!progressDialog) {
        progressDialog = createProgressDialog(text, maximum, mapWidget);
        return;
    }
    progressDialog->setLabelText(text);
    progressDialog->setMaximum(maximum);
    if (auto* bar = progressDialog->findChild<QProgressBar*>(QStringLiteral("bar")))
        bar->setRange(0, maximum);
    progressDialog->setValue(0);
}

void DmxMapController::showMap(QRect geometry, QPoint position)
{
    Operation operation(this);
    const int closingsBefore = closings;
    retryDiscovery = true;
    Q_EMIT logMessage(mapWidget->startMessage());
    mapWidget->setGeometry(geometry);
    mapWidget->move(position);
    mapWidget->resizeToData();
    mapWidget->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    pendingQueries.clear();
    outstandingReplies.clear();
    queryInProgress = false;

    const int uid = deviceManager->getCurrentDeviceUID();
    if (!closedSince(closingsBefore) && !mapsWithoutDiscovery(deviceManager->getDeviceType(uid))) {
        if (fixtureModel->rowCount() == 0) {
            if (!progressDialog)
                showProgress(tr(DiscoveringText), DiscoverySteps);
            if (closedSince(closingsBefore))
                return;
            idleTimerFor(IdlePhase::Discovery)->start(DiscoveryIdleMs);
            deviceManager->sendShortDmxFrame(uid);
            deviceManager->currentDeviceDiscoverLights();
        } else {
            queryFixtures();
        }
    }
    if (!closedSince(closingsBefore))
        mapWidget->resizeToData();
}

void DmxMapController::handleDiscoveredFixture(quint64 inSerialNum)
{
    if (!mapWidget->isVisible())
        return;
    Operation operation(this);
    // A serial already listed makes no second fixture.
    if (!fixtureModel->findFixture(inSerialNum)) {
        auto* fixture = new DmxMapFixture(fixtureModel, ProductResourceLibrary::instance().fixtureModelName(inSerialNum),
                                          inSerialNum, 3, DmxMapFixture::NoAddress);
        fixture->setDmxAddress(0);
        if (!fixtureModel->addFixture(fixture))
            delete fixture;
    }
    // A programming run or a sort owns the dialog and the map meanwhile.
    if (runActive)
        return;
    const int closingsBefore = closings;
    if (stepProgressDialog(progressDialog)) {
        aboutToHide();
        return;
    }
    if (idleTimer && !closedSince(closingsBefore))
        idleTimer->start(DiscoveryIdleMs);
}

void DmxMapController::handleProgressHasBeenMade()
{
    if (runActive)
        return;
    Operation operation(this);
    if (!progressDialog && mapWidget->isVisible())
        progressDialog = createProgressDialog(tr(DiscoveringText), DiscoverySteps, mapWidget);
    const bool cancelled = stepProgressDialog(progressDialog);
    if (idleTimer && mapWidget->isVisible())
        idleTimer->setInterval(DiscoveryIdleMs);
    if (cancelled)
        forgetProgressDialog();
}

void DmxMapController::discoveryFinished()
{
    Operation operation(this);
    if (fixtureModel->rowCount() == 0 && retryDiscovery
        && deviceManager->getCurrentDeviceProperty(QStringLiteral("interface_type")).toUInt() != InterfaceType::Usb) {
        retryDiscovery = false;
        deviceManager->sendShortDmxFrame(deviceManager->getCurrentDeviceUID());
        deviceManager->currentDeviceDiscoverLights();
        return;
    }
    idleTimerFor(IdlePhase::Queries);
    queryFixtures();
}

void DmxMapController::queryFixtures()
{
    const int closingsBefore = closings;
    mapWidget->holdTableLayout();
    showProgress(tr(QueryingText), StepsPerFixture * fixtureModel->rowCount());
    if (closedSince(closingsBefore))
        return;
    // A copy: reports that arrive meanwhile join the list, not this pass.
    const QList<DmxMapFixture*> fixtures = fixtureModel->fixtures();
    for (DmxMapFixture* fixture : fixtures) {
        const quint64 sn = fixture->serialNumber();
        QString name;
        int channels = 0;
        footprint.fixtureNameAndChannels(sn, name, channels);
        fixture->setName(name);
        int address = DmxMapFixture::NoAddress;
        if (footprint.readKnownFixtureValues(sn, address, channels)) {
            fixture->setStoredDmxAddress(address);
            if (!fixture->isOnMap() && address + channels > DmxMapFixture::UniverseChannels)
                fixture->setDmxAddress(0);
            fixture->setNumChannels(channels);
        }
        if (!isRdmUid(sn))
            pendingQueries.append(sn);
    }
    if (queryNextFixture()) {
        // Without this a rig that answers nothing would keep the dialog for
        // ever.
        idleTimerFor(IdlePhase::Queries)->start(ReplyTimeoutMs);
        return;
    }
    if (idleTimer)
        idleTimer->stop();
    forgetProgressDialog();
    finishQueries();
}

void DmxMapController::finishQueries()
{
    mapWidget->releaseTableLayout();
    mapWidget->resizeToData();
}

int DmxMapController::sendRequests(quint64 sn)
{
    // The entry goes in before the request, for a reply that arrives inside
    // the call; a request that could not be made takes its entry back.
    int sent = 0;
    const auto request = [&](auto read) {
        outstandingReplies.append(sn);
        if (read()) {
            ++sent;
        } else {
            const int entry = outstandingReplies.lastIndexOf(sn);
            if (entry >= 0)
                outstandingReplies.removeAt(entry);
        }
    };
    quint16 address = 0;
    bool multiChannel = false;
    int temperatureMode = 0;
    bool sixteenBit = false;
    quint16 firmware = 0;
    quint8 channels = 0;
    request([&] { return deviceManager->fixtureReadDMXAddress(sn, address); });
    request([&] { return deviceManager->fixtureReadMultiChMode(sn, multiChannel); });
    if (isFixtureType8A(sn) || isFixtureClass1001(sn))
        request([&] { return deviceManager->fixtureReadTemperatureMode(sn, temperatureMode); });
    request([&] { return deviceManager->fixtureRead16BitMode(sn, sixteenBit); });
    if (footprint.sixteenBitFollowsFirmware(sn))
        request([&] { return deviceManager->fixtureReadFirmwareVersion(sn, firmware); });
    if (isFixtureType80(sn))
        request([&] { return deviceManager->fixtureReadNumChannels(sn, channels); });
    return sent;
}

bool DmxMapController::queryNextFixture()
{
    if (queryInProgress || sendingRequests)
        return false;
    while (!pendingQueries.isEmpty()) {
        const quint64 sn = pendingQueries.takeFirst();
        if (isRdmUid(sn)) {
            // RDM fixtures answer inside the reads; they are never queued.
            qCDebug(lcApp).noquote() << "No queued query for the RDM fixture" << DmxMapFixture::serialText(sn);
            continue;
        }
        queryInProgress = true;
        sendingRequests = true;
        sendRequests(sn);
        sendingRequests = false;
        if (!outstandingReplies.isEmpty())
            return true;
        // Nothing to wait for: every request failed or was answered inside
        // its call. The next fixture goes at once.
        queryInProgress = false;
    }
    return false;
}

void DmxMapController::queriesFinished()
{
    Operation operation(this);
    if (outstandingReplies.isEmpty()) {
        forgetProgressDialog();
        finishQueries();
        if (idleTimer)
            idleTimer->stop();
        return;
    }
    // The fixture at the head answered nothing more in time: all its
    // requests are given up together.
    queryInProgress = false;
    outstandingReplies.removeAll(outstandingReplies.first());
    if (idleTimer)
        idleTimer->start(ReplyTimeoutMs);
    if (!queryNextFixture() && outstandingReplies.isEmpty() && idleTimer)
        idleTimer->setInterval(AtOnceMs);
}

void DmxMapController::applyReply(DmxMapFixture* fixture, const QString& propertyName, const QVariant& propertyValue)
{
    if (propertyName == QLatin1String(FixtureFootprint::DmxAddress))
        fixture->setStoredDmxAddress(propertyValue.toInt());
    const int channels = footprint.knownChannels(fixture->serialNumber());
    if (channels == fixture->numChannels())
        return;
    fixture->setNumChannels(channels);
    // Off the map the fixture stands at its stored address when its whole
    // footprint fits there, at 0 otherwise, whichever reply came last.
    if (!fixture->isOnMap())
        fixture->resetToStoredAddress();
}

void DmxMapController::handleUpdatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName,
                                            QVariant propertyValue)
{
    Q_UNUSED(devUID)
    Q_UNUSED(outputIndex)
    const bool hadEntry = outstandingReplies.contains(sn);
    if (!mapWidget->isVisible())
        return;
    Operation operation(this);
    if (runActive) {
        // Values only: the run owns the dialog and the map, and the entry is
        // settled when querying goes on.
        if (DmxMapFixture* fixture = fixtureModel->findFixture(sn))
            applyReply(fixture, propertyName, propertyValue);
        return;
    }
    const int closingsBefore = closings;
    // A reply outside the query phase starts one, which its time-out ends.
    mapWidget->holdTableLayout();
    if (!progressDialog)
        showProgress(tr(QueryingText), StepsPerFixture * fixtureModel->rowCount());
    if (closedSince(closingsBefore))
        return;
    idleTimerFor(IdlePhase::Queries)->start(ReplyTimeoutMs);
    if (stepProgressDialog(progressDialog)) {
        aboutToHide();
        return;
    }
    // The map closed under the step: the timer and the lists are gone.
    if (closedSince(closingsBefore))
        return;
    if (DmxMapFixture* fixture = fixtureModel->findFixture(sn))
        applyReply(fixture, propertyName, propertyValue);

    const int entry = hadEntry ? outstandingReplies.indexOf(sn) : -1;
    if (entry >= 0) {
        outstandingReplies.removeAt(entry);
        if (outstandingReplies.isEmpty() && !sendingRequests) {
            queryInProgress = false;
            if (!queryNextFixture() && outstandingReplies.isEmpty()) {
                if (idleTimer)
                    idleTimer->setInterval(AtOnceMs);
                return;
            }
        }
    }
    if (!outstandingReplies.isEmpty() && idleTimer)
        idleTimer->setInterval(ReplyTimeoutMs);
}
