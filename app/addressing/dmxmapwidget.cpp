/*
 * Joins the fixture table and the channel map in one window and passes the user's wishes on as
 * signals. Fixtures enter and leave the map in groups: their cells are added or removed first,
 * then the background and the layout are brought up to date once for the whole group. A timer
 * turns the map's selection into a DMX frame when it has changed. A model has to be set before the
 * table's selection is relayed, and the relay is cut while a map selection is being announced. The
 * table's fitted width is kept so that later resizing can restore it.
 */
#include "addressing/dmxmapwidget.h"

#include "addressing/addfixturesdlg.h"
#include "addressing/addressmapimportreader.h"
#include "addressing/combodelegate.h"
#include "addressing/dmxmapchannel.h"
#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapfixturemodel.h"
#include "addressing/dmxmapscene.h"
#include "addressing/moveallfixturesdlg.h"
#include "addressing/sortfilterproxymodel.h"
#include "common/lastfilefolder.h"
#include "common/prompts.h"
#include "common/storedtimerinterval.h"
#include "ui_dmxmapwidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <cstring>
#include <limits>

namespace {

const int ActionIconWidth = 23;
const int ActionIconHeight = 18;
const int PaneSize = 448;
const int MapPaneStretch = 3;
// Full level of an eight-bit DMX slot; updateBuffer passes it to the scene as the level for the
// frame.
const unsigned char SelectedLevel = 255;
const QColor CellOutline(48, 48, 48);
const QColor CellFill(240, 240, 240);
const QPoint MenuOffset(5, 5);
const int ZoomPercent = 100;

// A function rather than a constant, so that the text is translated at the time of use, when a
// translator may have been installed.
QString csvFilter()
{
    return DmxMapWidget::tr("Comma-Separated Values (*.csv)");
}

} // namespace

DmxMapWidget::DmxMapWidget(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
    , ui(new Ui::DmxMapWidget)
    , scene(nullptr)
    , bufferTimer(nullptr)
    , actionMenu(nullptr)
    , fittedTableWidth(0)
{
    std::memset(buffer, 0, sizeof buffer);
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);

    ui->actionButton->setIcon(QIcon(tr(":/VerdaloPro/Resources/action.png")));
    ui->actionButton->setIconSize(QSize(ActionIconWidth, ActionIconHeight));
    // Both filters lead to eventFilter, which drops wheel events on these two controls and opens
    // the menu when the button is pressed.
    ui->actionButton->installEventFilter(this);
    ui->zoomComboBox->installEventFilter(this);

    // Created after setupUi, which makes the view it is set on, and before the connections and the
    // first zoom, which use it. As a child of the window it is deleted after the destructor's body
    // has run.
    scene = new DmxMapScene(this);
    ui->mapView->setScene(scene);
    // The map starts out with single-channel placeholders, which cannot be selected until
    // something turns that on.
    scene->buildBackground(1);
    scene->setBackgroundSelectable(false);

    ui->splitter->setStretchFactor(1, MapPaneStretch);
    ui->splitter->setSizes({PaneSize, PaneSize});
    // Once the user places the divider, that is where it stays.
    connect(ui->splitter, &QSplitter::splitterMoved, this, [this] { fittedTableWidth = 0; });

    setupTable();
    createActionMenu();

    connect(ui->mapView, &DmxMapView::fixtureDropped, this, &DmxMapWidget::fixtureDropped);
    connect(ui->mapView, &DmxMapView::mapViewResized, scene, &DmxMapScene::reflowAllItems);
    connect(scene, &DmxMapScene::deleteChannelsRequested, this, &DmxMapWidget::removeChannelsFromScene);
    connect(scene, &QGraphicsScene::selectionChanged, this, &DmxMapWidget::handleMapSelectionChanged);
    connect(ui->programAddressesButton, &QPushButton::clicked, this, &DmxMapWidget::programAddresses);
    connect(ui->doneButton, &QPushButton::clicked, this, &DmxMapWidget::dmxMapFinished);
    connect(ui->mapView, &DmxMapView::clearFixtureTableSelection, this, &DmxMapWidget::clearFixtureTableSelection);

    startBufferTimer();
    // Called by hand because the combo box reports changes, not the entry it already shows. This
    // gives the scene the scale that the text promises.
    on_zoomComboBox_currentIndexChanged(ui->zoomComboBox->currentText());
}

DmxMapWidget::~DmxMapWidget()
{
    // The cells of fixtures still on the map belong to their fixtures, which
    // outlive the window: they leave the scene before it goes.
    const QList<QGraphicsItem*> items = scene->items();
    // The list is a copy, so removing items does not disturb the loop. The type is checked before
    // the cast because a scene can hold other items too. Background cells are left in place and go
    // with the scene.
    for (QGraphicsItem* item : items) {
        if (item->type() == DmxMapChannel::Type && !static_cast<DmxMapChannel*>(item)->isBackground())
            scene->removeItem(item);
    }
    delete ui;
}

QString DmxMapWidget::startMessage()
{
    return tr("Starting Address Fixtures");
}

void DmxMapWidget::setupTable()
{
    FixtureTable* table = ui->tableView;
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSortingEnabled(true);
    table->sortByColumn(2, Qt::AscendingOrder);
    table->setWordWrap(false);
    table->setDragEnabled(true);
    table->setAlternatingRowColors(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The columns are fitted to the rows once the list is filled
    // (resizeToData), never per change: measuring every row again at each
    // change made each discovery report and reply cost more as the list
    // grew. The Name column takes what the table has left beside the
    // others, so the columns always fit the table's width; a name cut short
    // there shows whole in its tool tip.
    QHeaderView* header = table->horizontalHeader();
    // Interactive sections keep the width that setColumnWidth gives them, which resizeToData
    // relies on.
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The sections come with a model, and anew with each reset of it.
    connect(header, &QHeaderView::sectionCountChanged, this, [header](int /*before*/, int count) {
        if (count > DmxMapFixtureModel::NameColumn)
            header->setSectionResizeMode(DmxMapFixtureModel::NameColumn, QHeaderView::Stretch);
    });
    // Every row counts when fitting: a long name far down the list needs
    // the room as much as one in view.
    header->setResizeContentsPrecision(-1);
    table->verticalHeader()->hide();
    // A view does not take ownership of its delegate, so the window is made its parent and deletes
    // it.
    table->setItemDelegate(new ComboDelegate(this));
}

void DmxMapWidget::createActionMenu()
{
    actionMenu = new QMenu(this);
    addAllAction = new QAction(tr("&Add all fixtures to the map"), this);
    removeAllAction = new QAction(tr("&Remove all fixtures from the map"), this);
    addFixturesAction = new QAction(tr("Add fi&xtures to the list..."), this);
    importFixturesAction = new QAction(tr("&Import fixtures to the list..."), this);
    moveAllAction = new QAction(tr("&Move all fixtures on the map to one DMX address..."), this);
    distributeAction = new QAction(tr("&Distribute all fixtures on the map to unique DMX addresses"), this);
    sortAction = new QAction(tr("&Sort all fixtures in the list from first to last..."), this);
    exportAction = new QAction(tr("&Export list of fixtures and DMX addresses..."), this);

    // The names make the actions reachable through findChild; a lookup by name breaks if one is
    // changed.
    addAllAction->setObjectName(QStringLiteral("addAllAction"));
    removeAllAction->setObjectName(QStringLiteral("removeAllAction"));
    addFixturesAction->setObjectName(QStringLiteral("addFixturesAction"));
    importFixturesAction->setObjectName(QStringLiteral("importFixturesAction"));
    moveAllAction->setObjectName(QStringLiteral("moveAllAction"));
    distributeAction->setObjectName(QStringLiteral("distributeAction"));
    sortAction->setObjectName(QStringLiteral("sortAction"));
    exportAction->setObjectName(QStringLiteral("exportAction"));

    actionMenu->addAction(addAllAction);
    actionMenu->addAction(removeAllAction);
    actionMenu->addSeparator();
    actionMenu->addAction(addFixturesAction);
    actionMenu->addAction(importFixturesAction);
    actionMenu->addSeparator();
    actionMenu->addAction(moveAllAction);
    actionMenu->addAction(distributeAction);
    actionMenu->addAction(sortAction);
    actionMenu->addSeparator();
    actionMenu->addAction(exportAction);

    connect(addAllAction, &QAction::triggered, this, &DmxMapWidget::addAllFixtures);
    connect(removeAllAction, &QAction::triggered, this, &DmxMapWidget::removeAllFixtures);
    connect(addFixturesAction, &QAction::triggered, this, &DmxMapWidget::handleAddFixtures);
    connect(importFixturesAction, &QAction::triggered, this, &DmxMapWidget::handleImportFixtures);
    // The name is shared by a method without arguments, which asks for the address, and a signal
    // that carries it. QOverload picks the one without arguments.
    connect(moveAllAction, &QAction::triggered, this, QOverload<>::of(&DmxMapWidget::moveAllFixturesTo));
    connect(distributeAction, &QAction::triggered, this, &DmxMapWidget::doDistributeAllFixtures);
    connect(sortAction, &QAction::triggered, this, &DmxMapWidget::sortFixtures);
    connect(exportAction, &QAction::triggered, this, &DmxMapWidget::exportFixtures);
}

// Selection changes are not sent out one by one: each timeout looks at the scene's dirty flag, so
// ten changes between two timeouts make one frame.
void DmxMapWidget::startBufferTimer()
{
    bufferTimer = new QTimer(this);
    connect(bufferTimer, &QTimer::timeout, this, &DmxMapWidget::updateBuffer);
    bufferTimer->setInterval(storedTimerInterval());
    bufferTimer->start();
}

// setModel gives the table a new selection model, so the relay can be connected only after it.
// Connecting earlier would tie it to the wrong selection model or to none.
void DmxMapWidget::setTableModel(SortFilterProxyModel* model)
{
    ui->tableView->setModel(model);
    if (!ui->tableView->selectionModel())
        qFatal("The fixture table has no selection model");
    connectTableRelay();
}

void DmxMapWidget::connectTableRelay()
{
    if (!ui->tableView->selectionModel())
        qFatal("The fixture table has no selection model");
    // The handle is kept because handleMapSelectionChanged cuts exactly this connection and leaves
    // other listeners of the selection model alone.
    tableRelay = connect(ui->tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                         &DmxMapWidget::tableSelectionChanged);
}

void DmxMapWidget::placeCells(DmxMapFixture* fixture)
{
    // Where cells of two fixtures overlap, the higher serial number lies on top: 1002 covers 1001.
    // The order thus does not depend on which fixture was added first.
    const qreal stacking = qreal(fixture->serialNumber());
    for (DmxMapChannel* cell : fixture->channels()) {
        cell->setScale(scene->scale());
        cell->setZValue(stacking);
        cell->setColor(CellOutline);
        cell->setFillColor(CellFill);
        cell->refresh();
        scene->addChannel(cell);
    }
}

void DmxMapWidget::refreshScene()
{
    scene->reflowAllItems();
    scene->update();
}

void DmxMapWidget::addFixtureToScene(DmxMapFixture* fixture)
{
    addFixturesToScene({fixture});
}

// Does the costly steps once for the whole list: all cells are placed before the background is
// updated, and the layout runs a single time at the end. An empty list changes nothing.
void DmxMapWidget::addFixturesToScene(const QList<DmxMapFixture*>& fixtures)
{
    if (fixtures.isEmpty())
        return;
    for (DmxMapFixture* fixture : fixtures)
        placeCells(fixture);
    scene->updateSelectableBackground();
    for (DmxMapFixture* fixture : fixtures) {
        // takeCellsOff clears the first of these marks itself but makes no call to clear the
        // second.
        fixture->setOnMap(true);
        fixture->setPlacedOnMap(true);
    }
    refreshScene();
}

// Returns false for a fixture that is not on the map and leaves it untouched, so the caller counts
// real removals. The scene gives up ownership of a removed cell without deleting it; the cell
// stays with its fixture, ready to be placed again.
bool DmxMapWidget::takeCellsOff(DmxMapFixture* fixture)
{
    if (!fixture->isOnMap())
        return false;
    for (DmxMapChannel* cell : fixture->channels()) {
        // removeItem expects an item of this very scene, and a cell may already have left it.
        if (cell->scene() == scene)
            scene->removeItem(cell);
    }
    fixture->setOnMap(false);
    fixture->resetToStoredAddress();
    return true;
}

bool DmxMapWidget::removeFixtureFromScene(DmxMapFixture* fixture)
{
    return removeFixturesFromScene({fixture}) > 0;
}

// Returns how many fixtures were really taken off: for three fixtures of which one was not on the
// map, the result is 2. The background and layout are left alone if that number is 0, but the
// table's selection is cleared in either case.
int DmxMapWidget::removeFixturesFromScene(const QList<DmxMapFixture*>& fixtures)
{
    int removed = 0;
    {
        // The inner block ends this batch before the background is updated. Listeners hear of the
        // change there, unless a caller such as removeChannelsFromScene still holds a batch open.
        DmxMapScene::SelectionBatch batch(scene);
        for (DmxMapFixture* fixture : fixtures) {
            if (takeCellsOff(fixture))
                ++removed;
        }
    }
    if (removed > 0) {
        scene->updateSelectableBackground();
        refreshScene();
    }
    clearFixtureTableSelection();
    return removed;
}

// Takes whole fixtures off, even if just one of their cells is listed: one cell of a 16-channel
// fixture removes all 16. The set keeps a fixture from being collected twice, while the list keeps
// the order in which they were found.
void DmxMapWidget::removeChannelsFromScene(QList<DmxMapChannel*>& inChannelList)
{
    // Encloses both rounds of removal, so the selection change is told once, when this method
    // returns.
    DmxMapScene::SelectionBatch batch(scene);
    QList<DmxMapFixture*> fixtures;
    QSet<DmxMapFixture*> seen;
    for (DmxMapChannel* cell : qAsConst(inChannelList)) {
        DmxMapFixture* fixture = cell->fixture();
        if (fixture && !seen.contains(fixture)) {
            seen.insert(fixture);
            fixtures.append(fixture);
        }
    }
    removeFixturesFromScene(fixtures);
    // What is still on the scene now are cells without a fixture, or cells whose fixture did not
    // count as on the map. The scene check skips those that left with their fixture.
    for (DmxMapChannel* cell : qAsConst(inChannelList)) {
        if (cell->scene() == scene)
            scene->removeItem(cell);
    }
    scene->reflowAllItems();
}

// While the window is hidden the dirty flag stays as it is, so a change made meanwhile goes out at
// the first timeout after the window is shown.
void DmxMapWidget::updateBuffer()
{
    // Hidden, the window has handed the output back to the main window.
    if (!isVisible() || !scene->isSelectionDirty())
        return;
    scene->fillBuffer(buffer, SelectedLevel);
    emit bufferUpdated(buffer);
    scene->setSelectionDirty(false);
}

// Cuts the relay while listeners react. A listener that selects the matching table rows would
// otherwise set off tableSelectionChanged, and the change could run back to the map. The relay is
// connected again afterwards if the table has a selection model.
void DmxMapWidget::handleMapSelectionChanged()
{
    disconnect(tableRelay);
    emit mapSelectionChanged();
    if (ui->tableView->selectionModel())
        connectTableRelay();
}

void DmxMapWidget::handleFixtureSelectionChanged(QItemSelection /*inSelection*/, bool /*inSelected*/)
{
}

void DmxMapWidget::clearFixtureTableSelection()
{
    ui->tableView->clearSelection();
}

// Adding and sorting need rows in the table; the actions on placed fixtures need at least one
// fixture cell on the scene. With three rows and an empty map, adding all is possible but removing
// all is not.
void DmxMapWidget::updateActions()
{
    const bool rows = ui->tableView->rowCount() > 0;
    int cells = 0;
    int selected = 0;
    scene->countFixtureCells(cells, selected);
    const bool onMap = cells > 0;
    addAllAction->setEnabled(rows);
    sortAction->setEnabled(rows);
    distributeAction->setEnabled(onMap);
    moveAllAction->setEnabled(onMap);
    removeAllAction->setEnabled(onMap);
    exportAction->setEnabled(onMap);
    addFixturesAction->setEnabled(true);
    importFixturesAction->setEnabled(true);
}

// The states are worked out just before the menu opens, so nothing has to keep them current while
// it is closed.
void DmxMapWidget::handleActionButtonClicked()
{
    updateActions();
    actionMenu->exec(ui->actionButton->mapToGlobal(MenuOffset));
}

// Returning true stops an event here. The wheel therefore cannot change the zoom by accident, and
// the button does not see the press that opens the menu. A press on a disabled button goes on to
// the base class.
bool DmxMapWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->actionButton || watched == ui->zoomComboBox) {
        if (event->type() == QEvent::Wheel)
            return true;
        if (watched == ui->actionButton && event->type() == QEvent::MouseButtonPress
            && ui->actionButton->isEnabled()) {
            handleActionButtonClicked();
            return true;
        }
    }
    return BaseFrame::eventFilter(watched, event);
}

void DmxMapWidget::on_zoomComboBox_currentIndexChanged(const QString& text)
{
    QString number = text;
    number.remove(QLatin1Char('%'));
    // The percent sign is gone by now, so the entry 150% gives a scale of 1.5.
    scene->setScale(qreal(number.toFloat() / float(ZoomPercent)));
    // Hands the keyboard back to the map, so that the next keys do not step through the zoom list.
    ui->mapView->setFocus();
}

// Finds the entry whose percentage divided by 100 equals the scene's scale: 1.5 matches 150%.
// Without a match it returns -1, and doZoomIn and doZoomOut then leave the zoom alone.
int DmxMapWidget::zoomIndexOfScale() const
{
    for (int i = 0; i < ui->zoomComboBox->count(); ++i) {
        QString number = ui->zoomComboBox->itemText(i);
        number.remove(QLatin1Char('%'));
        if (qreal(number.toInt()) / ZoomPercent == scene->scale())
            return i;
    }
    return -1;
}

// Counts on the entries being listed from small to large. At the last entry the index stays put:
// of five entries, index 4 gives min(5, 4) = 4. Stepping the combo box instead of the scene keeps
// the shown text in line with the scale.
void DmxMapWidget::doZoomIn()
{
    const int index = zoomIndexOfScale();
    if (index >= 0)
        ui->zoomComboBox->setCurrentIndex(qMin(index + 1, ui->zoomComboBox->count() - 1));
}

void DmxMapWidget::doZoomOut()
{
    const int index = zoomIndexOfScale();
    if (index >= 0)
        ui->zoomComboBox->setCurrentIndex(qMax(index - 1, 0));
}

// Looks for the entry by its number and not by the current scale, so it also works when the scale
// matches no entry. A list without 100% leaves the zoom as it is.
void DmxMapWidget::doZoom100()
{
    for (int i = 0; i < ui->zoomComboBox->count(); ++i) {
        QString number = ui->zoomComboBox->itemText(i);
        number.remove(QLatin1Char('%'));
        if (number.toInt() == ZoomPercent) {
            ui->zoomComboBox->setCurrentIndex(i);
            return;
        }
    }
}

void DmxMapWidget::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    // On many keyboards plus shares a key with the equals sign, so accepting both lets the user
    // zoom in without holding Shift.
    if (control && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
        doZoomIn();
    } else if (control && (key == Qt::Key_Minus || key == Qt::Key_Underscore)) {
        doZoomOut();
    } else if (control && key == Qt::Key_0) {
        doZoom100();
    } else if (key == Qt::Key_Escape) {
        emit dmxMapFinished();
    } else {
        BaseFrame::keyPressEvent(event);
    }
}

// The window does not close itself. It refuses the event and reports that the user is finished, as
// Escape and the Done button do, and leaves hiding it to whoever listens.
void DmxMapWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit dmxMapFinished();
}

void DmxMapWidget::holdTableLayout()
{
    ui->tableView->holdLayout();
}

void DmxMapWidget::releaseTableLayout()
{
    ui->tableView->releaseLayout();
}

// Sets each column to the width of its contents and works out the table width that shows them all.
// Without a model it returns and keeps the previous fit.
void DmxMapWidget::resizeToData()
{
    FixtureTable* table = ui->tableView;
    QHeaderView* header = table->horizontalHeader();
    if (!table->model())
        return;
    if (table->isLayoutHeld())
        table->sortOnce();
    int columns = 0;
    for (int column = 0; column < header->count(); ++column) {
        const int width = table->contentWidth(column);
        // The header itself decides the width of a stretched section, so none is set for it. Its
        // content width still counts in the sum, or the pane would be too narrow to show it whole.
        if (header->sectionResizeMode(column) != QHeaderView::Stretch)
            table->setColumnWidth(column, width);
        columns += width;
    }
    // Rows taller than the view bring the scroll bar, maybe only once the
    // view lays itself out again.
    const bool scrolls =
        table->verticalScrollBar()->isVisible() || table->verticalHeader()->length() > table->viewport()->height();
    const int scrollBar = scrolls ? table->verticalScrollBar()->sizeHint().width() : 0;
    // The frame is counted on both sides: columns of 360 in all, a scroll bar of 17 and a frame of
    // 1 give 360 + 17 + 2 = 379.
    fittedTableWidth = columns + scrollBar + 2 * table->frameWidth();
    giveTableItsWidth();
}

// A fitted width of 0 means that no fit was made yet or that the user has moved the divider; the
// panes are then left alone.
void DmxMapWidget::giveTableItsWidth()
{
    const QList<int> sizes = ui->splitter->sizes();
    if (fittedTableWidth <= 0 || sizes.size() != 2 || sizes.first() == fittedTableWidth)
        return;
    const int total = sizes.first() + sizes.last();
    // The map keeps the least room it needs; the table takes the rest up
    // to what its columns need.
    const int mapLeast = ui->splitter->widget(1)->minimumSizeHint().width();
    // With a fitted width of 500 and a map that needs 300, a total of 900 gives the table 500,
    // while a total of 700 gives it 700 - 300 = 400. The table's own minimum is applied last and
    // so wins over the map's.
    const int left = qMax(qMin(fittedTableWidth, total - mapLeast), ui->splitter->widget(0)->minimumSizeHint().width());
    if (left != sizes.first())
        ui->splitter->setSizes({left, total - left});
}

// After the user has placed the divider the fitted width is 0, so the comparison fails and the
// divider stays where it is.
void DmxMapWidget::resizeEvent(QResizeEvent* event)
{
    BaseFrame::resizeEvent(event);
    // A window grown after the fit gives the table the room its columns
    // asked for then.
    if (ui->splitter->sizes().value(0) < fittedTableWidth)
        giveTableItsWidth();
}

void DmxMapWidget::moveAllFixturesTo()
{
    MoveAllFixturesDlg dialog(this);
    // The dialog counts addresses from 1 and the signal from 0, so address 17 goes out as 16.
    if (Verdalo::Prompts::exec(&dialog) == QDialog::Accepted)
        emit moveAllFixturesTo(dialog.value() - 1);
}

// The dialog's requests are passed on while it is still open, so a serial number can be tried
// before the dialog is accepted. Cancelling, or accepting without a serial number, announces
// nothing.
void DmxMapWidget::handleAddFixtures()
{
    AddFixturesDlg dialog(this);
    connect(&dialog, &AddFixturesDlg::trySerialNumber, this, &DmxMapWidget::trySerialNumber);
    connect(&dialog, &AddFixturesDlg::sendBlack, this, &DmxMapWidget::sendBlack);
    if (Verdalo::Prompts::exec(&dialog) != QDialog::Accepted)
        return;
    const QList<quint64> serials = dialog.getSerialNumbers();
    if (serials.isEmpty())
        return;
    // The signal takes two lists that match by position. Serial numbers entered by hand come
    // without an address, so three of them need three NoAddress entries.
    QList<quint16> addresses;
    addresses.reserve(serials.size());
    for (int i = 0; i < serials.size(); ++i)
        addresses.append(quint16(DmxMapFixture::NoAddress));
    emit fixturesManuallyDiscovered(serials, addresses);
}

void DmxMapWidget::handleImportFixtures()
{
    const QString path =
        Verdalo::Prompts::getOpenFileName(this, tr("Open File"), LastFileFolder::folder(), csvFilter());
    if (path.isEmpty())
        return;
    // Remembered before the file is read, so the next dialog opens in this folder even if the
    // import fails.
    LastFileFolder::remember(path);
    importFixturesFromFile(path);
}

// Tells the user about each way the import can fail and announces the fixtures only at the very
// end. Every earlier return therefore leaves the fixture list as it was.
void DmxMapWidget::importFixturesFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Verdalo::Prompts::warning(this, tr("Error"), tr("Unable to open the file."), QMessageBox::Ok);
        return;
    }
    QTextStream stream(&file);
    AddressMapImport found;
    switch (AddressMapImportReader::read(stream, found)) {
    case AddressMapImportReader::MissingColumns:
    case AddressMapImportReader::Unreadable:
        Verdalo::Prompts::warning(this, tr("Error"),
                                  tr("Unable to read file. Please check that your file is a CSV file, and that it "
                                     "contains column headers for 'DMX Address' and 'Serial Number'."),
                                  QMessageBox::Ok);
        return;
    case AddressMapImportReader::DuplicateColumns:
        Verdalo::Prompts::warning(this, tr("Duplicate Columns"),
                                  tr("The file you are using to import serial numbers appears to have multiple "
                                     "columns with serial numbers or DMX addresses"),
                                  QMessageBox::Ok);
        return;
    case AddressMapImportReader::Read:
        break;
    }

    // Anything but OK, including closing the box, gives up the whole import and not just the
    // incomplete lines.
    if (found.missingFields
        && Verdalo::Prompts::question(this, tr("Empty fields"),
                                      tr("The file you are using to import serial numbers appears to be missing "
                                         "some serial numbers or DMX addresses. Do you want to continue?"),
                                      QMessageBox::Ok | QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;

    // Stays empty when no line was ignored, and then no result box appears. With 10 added, 2
    // duplicates and nothing unreadable, the second text is chosen and its markers become 10 and
    // 2.
    QString result;
    if (found.duplicates == 0 && found.unreadable > 0) {
        result = tr("Added %1 serial numbers.\nIgnored %2 line(s) with unreadable data.")
                     .arg(found.added)
                     .arg(found.unreadable);
    } else if (found.duplicates > 0 && found.unreadable == 0) {
        result = tr("Added %1 serial numbers.\nIgnored %2 duplicate serial numbers.")
                     .arg(found.added)
                     .arg(found.duplicates);
    } else if (found.duplicates > 0 && found.unreadable > 0) {
        result = tr("Added %1 serial numbers.\nIgnored %2 duplicate serial numbers.\nIgnored %3 lines with "
                    "unreadable data.")
                     .arg(found.added)
                     .arg(found.duplicates)
                     .arg(found.unreadable);
    }
    if (!result.isEmpty())
        Verdalo::Prompts::information(this, tr("Import Results"), result, QMessageBox::Ok);

    // Reached after the result box is closed. A file in which every line was ignored still shows
    // its counts but announces no fixtures.
    if (!found.serialNumbers.isEmpty())
        emit fixturesManuallyDiscovered(found.serialNumbers, found.dmxAddresses);
}
