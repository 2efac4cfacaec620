/*
 * Opens a placeholder window on request and tells its listeners when it closes. showMap() logs the
 * start, then places and shows the window; the event filter catches its Close event and emits the
 * signals. The slots for fixtures and controllers accept their calls and do nothing.
 */
#include "dmxmapcontroller.h"

#include "standinnotice.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

DmxMapController::DmxMapController(DeviceManager* manager, QObject* parent)
    : QObject(parent)
    , deviceManager(manager)
    , mapWindow(new QWidget)
{
    mapWindow->setObjectName(QStringLiteral("standInMapWindow"));
    mapWindow->setWindowTitle(tr("Address Fixtures"));
    showStandInNotice(mapWindow.get(), tr("Address Fixtures"));
    mapWindow->installEventFilter(this);
}

DmxMapController::~DmxMapController()
{
    mapWindow->removeEventFilter(this);
}

void DmxMapController::showMap(QRect geometry, QPoint position)
{
    Q_EMIT logMessage(tr("Starting Address Fixtures"));
    mapWindow->setGeometry(geometry);
    // Replaces the corner set by the geometry, so only the geometry's size counts.
    mapWindow->move(position);
    mapWindow->show();
    // Lets the window handle its pending events before the caller goes on.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void DmxMapController::removeFixtures(QList<quint64>)
{
}

void DmxMapController::handleDiscoveredFixture(quint64)
{
}

void DmxMapController::handleUpdatedFixture(qint32, quint8, quint64, QString, QVariant)
{
}

void DmxMapController::handleProgressHasBeenMade()
{
}

void DmxMapController::handleNewControllerSelected(bool)
{
}

bool DmxMapController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mapWindow.get() && event->type() == QEvent::Close) {
        // The window is only hidden, so showMap() can open it again.
        mapWindow->hide();
        Q_EMIT dmxMapFinished();
        Q_EMIT logMessage(tr("Closing Address Fixtures"));
    }
    return QObject::eventFilter(watched, event);
}
