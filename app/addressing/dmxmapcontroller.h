#ifndef VERDALO_DMXMAPCONTROLLER_H
#define VERDALO_DMXMAPCONTROLLER_H

#include "addressing/addressmapcsvwriter.h"
#include "addressing/fixturefootprint.h"

#include <QItemSelection>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>

#include <vector>

class DeviceManager;
class DmxMapFixture;
class DmxMapFixtureModel;
class DmxMapWidget;
class QProgressDialog;
class QTimer;
class SortFilterProxyModel;

// The logic behind the DMX address map. It owns the map window, the fixture
// list and its sorting proxy; it fills the list by discovery, by hand and
// from files, learns each fixture's address and footprint from the values
// read back, places fixtures on the map and takes them off, and sends the
// window's frames and the light-by-serial frames through the controller
// manager.
//
// Reports, replies and the user's Cancel arrive whenever the event loop
// runs, also inside the controller's own operations (progress dialogs, log
// lines, message boxes). So the list is emptied only when the outermost
// operation has returned, and a dialog or timer given up is forgotten at
// once but deleted only then: nothing is used after it was deleted.
class DmxMapController : public QObject
{
    Q_OBJECT

public:
    DmxMapController(DeviceManager* deviceManager, QObject* parent);
    ~DmxMapController() override;

    void showMap(QRect geometry, QPoint position);
    void removeFixtures(QList<quint64> serials);

Q_SIGNALS:
    void dmxMapFinished();
    void newSerialNumberMapping(QString serialNumber, QString dmxValue, QString supplyName, QString fixtureName,
                                QString ipAddress);
    void logMessage(QString msg);

public Q_SLOTS:
    void handleNewControllerSelected(bool inIsAllSupplies);
    void handleDiscoveredFixture(quint64 inSerialNum);
    void handleUpdatedFixture(qint32 devUID, quint8 outputIndex, quint64 sn, QString propertyName,
                              QVariant propertyValue);
    void handleManuallyDiscoveredFixtures(QList<quint64> inFixtureSNList, QList<quint16> inDmxAddressList);
    // Connected by the main window to the controller manager's progress.
    void handleProgressHasBeenMade();

private Q_SLOTS:
    void aboutToHide();
    void fixtureDroppedOnMap(quint64 inSerialNum, int inDmxAddress);
    void addAllFixturesToMap();
    void removeAllFixturesFromMap();
    void moveAllFixturesTo(int inDmxAddress);
    void distributeAllFixtures();
    void handleTableSelectionChanged(QItemSelection inSelected, QItemSelection inDeselected);
    void sendBuffer(const unsigned char* buffer);
    void setLightStateBySerialNum(quint64 inSerialNum, bool inOn, bool inMaskByte1 = true, bool inMaskByte2 = true,
                                  bool inMaskByte3 = true, bool inMaskByte4 = true);
    void handleSendBlack();
    void discoveryFinished();
    void queriesFinished();

    // Programming, the visual sort and the export of the map.
    void attemptProgramAddresses();
    void sortVisually();
    int askIfLightIsRed(int inLightNum);
    void attemptExportFixtures();

private:
    friend class DmxMapControllerTestAccess;

    // Programming and the visual sort (dmxmapcontrollerprogramming.cpp),
    // the export (dmxmapcontrollerexport.cpp). programAddresses answers
    // whether every fixture on the map now holds its map address.
    bool programAddresses();
    bool enterAdvancedModeIfNeeded();
    void countMapFixtures(int& onMap, int& moved) const;
    // The fixtures on the map in the order of the fixture list, and how
    // many of them wait to be programmed to their map address.
    std::vector<AddressMapCsvWriter::Fixture> exportedFixtures(int& moved) const;
    void writeAddressMapCsv(const QString& path, const std::vector<AddressMapCsvWriter::Fixture>& onMap);
    // The supply column and the supply's address or serial, for the
    // serial-number mapping and the export.
    void supplyTexts(QString& supply, QString& address) const;
    // Marks a programming run or a sort for as long as it lasts: reports
    // that arrive meanwhile only update values.
    bool runActive = false;

    // Marks one operation of the controller for as long as it runs.
    class Operation
    {
    public:
        explicit Operation(DmxMapController* controller);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        DmxMapController* owner;
    };

    enum class IdlePhase { Discovery, Queries };

    void queryFixtures();
    // The table, held while replies change its rows, sorted and fitted once.
    void finishQueries();
    bool queryNextFixture();
    int sendRequests(quint64 sn);
    void showProgress(const QString& text, int maximum);
    void removeManualFixtures();
    void identifyRows(const QItemSelection& rows, bool selected);
    void applyReply(DmxMapFixture* fixture, const QString& propertyName, const QVariant& propertyValue);
    void settleReply(int entry);

    // The idle timer, made when missing, its time-out going to phase only.
    QTimer* idleTimerFor(IdlePhase phase);
    void forgetIdleTimer();
    void forgetProgressDialog();
    void deleteWhenIdle(QObject* object);
    void finishOperations();
    // Whether the map was closed since closings had the value given.
    bool closedSince(int closingsBefore) const { return closings != closingsBefore; }

    DeviceManager* deviceManager;
    DmxMapFixtureModel* fixtureModel;
    SortFilterProxyModel* proxyModel;
    DmxMapWidget* mapWidget;
    QPointer<QProgressDialog> progressDialog;
    QPointer<QTimer> idleTimer;
    QList<quint64> pendingQueries;
    QList<quint64> outstandingReplies;
    bool queryInProgress;
    bool retryDiscovery;

    FixtureFootprint footprint;
    QMetaObject::Connection idleConnection;
    IdlePhase idlePhase = IdlePhase::Discovery;
    int operationDepth = 0;
    bool clearPending = false;
    bool sendingRequests = false;
    int closings = 0;
    QList<QPointer<QObject>> graveyard;
};

#endif
