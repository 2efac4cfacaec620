#ifndef VERDALO_DMXMAPWIDGET_H
#define VERDALO_DMXMAPWIDGET_H

#include "common/baseframe.h"

#include <QItemSelection>
#include <QList>
#include <QMetaObject>

class DmxMapChannel;
class DmxMapFixture;
class DmxMapScene;
class QAction;
class QCloseEvent;
class QEvent;
class QKeyEvent;
class QResizeEvent;
class QMenu;
class QTimer;
class SortFilterProxyModel;

namespace Ui {
class DmxMapWidget;
}

// The "Address Fixtures" window: the fixture table beside the DMX address
// map. It turns what the user does into signals for the address map's
// controller, keeps the cells of the fixtures the controller places in the
// map's scene, and sends the frame of the map selection whenever that
// changed. A top-level, application-modal window; the controller shows and
// hides it.
class DmxMapWidget : public BaseFrame
{
    Q_OBJECT

public:
    DmxMapWidget(DeviceManager* deviceManager, QWidget* parent);
    ~DmxMapWidget() override;

    QString startMessage() override;

    void setTableModel(SortFilterProxyModel* model);
    void addFixtureToScene(DmxMapFixture* fixture);
    // The same for many fixtures with one update of the background, one
    // reflow and one repaint.
    void addFixturesToScene(const QList<DmxMapFixture*>& fixtures);
    bool removeFixtureFromScene(DmxMapFixture* fixture);
    // Answers how many of the fixtures were on the map.
    int removeFixturesFromScene(const QList<DmxMapFixture*>& fixtures);
    void importFixturesFromFile(const QString& path);

    // While the controller's queries change rows one by one, the table keeps
    // its column widths and its order (FixtureTable::holdLayout); releasing
    // sorts once, and resizeToData fits the columns.
    void holdTableLayout();
    void releaseTableLayout();

    DmxMapScene* mapScene() const { return scene; }
    QTimer* timer() const { return bufferTimer; }

Q_SIGNALS:
    void fixtureDropped(quint64 serialNum, int newDmxAddress);
    void mapSelectionChanged();
    void dmxMapFinished();
    void tableSelectionChanged(QItemSelection, QItemSelection);
    void bufferUpdated(const unsigned char* outBuffer);
    void addAllFixtures();
    void removeAllFixtures();
    void doDistributeAllFixtures();
    void moveAllFixturesTo(int dmxAddress);
    void programAddresses();
    void sortFixtures();
    void exportFixtures();
    void fixturesManuallyDiscovered(QList<quint64> newFixtures, QList<quint16> newDmxAddresses);
    void trySerialNumber(quint64 serialNum, bool on, bool maskByte1, bool maskByte2, bool maskByte3,
                         bool maskByte4);
    void sendBlack();

public Q_SLOTS:
    void handleFixtureSelectionChanged(QItemSelection inSelection, bool inSelected);
    // The one place where the table is fitted to its rows: sorted once when
    // held, its columns fitted to every row and the table widened to them as
    // far as the map leaves room; called once the list is filled, never per
    // row.
    void resizeToData();
    void clearFixtureTableSelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void on_zoomComboBox_currentIndexChanged(const QString& text);
    void handleActionButtonClicked();
    void updateBuffer();
    void removeChannelsFromScene(QList<DmxMapChannel*>& inChannelList);
    void handleMapSelectionChanged();
    void moveAllFixturesTo();
    void handleAddFixtures();
    void handleImportFixtures();
    void doZoomIn();
    void doZoomOut();
    void doZoom100();

private:
    void setupTable();
    void createActionMenu();
    void startBufferTimer();
    // Enables the actions for the table's rows and the cells on the map.
    void updateActions();
    void placeCells(DmxMapFixture* fixture);
    bool takeCellsOff(DmxMapFixture* fixture);
    void refreshScene();
    int zoomIndexOfScale() const;
    void connectTableRelay();
    // Moves the divider so the table is as wide as its fitted columns, or
    // as wide as the map allows.
    void giveTableItsWidth();

    Ui::DmxMapWidget* ui;
    DmxMapScene* scene;
    QTimer* bufferTimer;
    QMenu* actionMenu;
    QAction* addFixturesAction;
    QAction* importFixturesAction;
    QAction* addAllAction;
    QAction* distributeAction;
    QAction* moveAllAction;
    QAction* sortAction;
    QAction* removeAllAction;
    QAction* exportAction;
    QMetaObject::Connection tableRelay;
    // The table's width with its columns fitted to the rows; 0 once the
    // user has moved the divider.
    int fittedTableWidth;
    unsigned char buffer[512];
};

#endif
