// The Lumavet node count window: one row per output of the current
// controller, filled as the discovery it starts reports counts.

#include "supplyconfig/vmqconfigurationframe.h"

#include "common/overridecursorguard.h"
#include "controllers/devicemanager.h"
#include "ui_vmqconfigurationframe.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// The window grows one pixel per round until its horizontal scroll bar
// goes; a style that keeps the bar must not keep the loop running.
const int FirstMargin = 2;
const int MaxGrowthRounds = 32;

} // namespace

QTableWidgetItem* VMQConfigurationFrame::nodeCountCell(const QString& text)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

void VMQConfigurationFrame::on_lumavetNodeCountButton_clicked()
{
    deviceManager->setRestoreLastPort(false);
    deviceManager->setPaused(true);
    const int rows = deviceManager->getCurrentPortCount();
    deleteNodeCountTable();
    Q_EMIT useTimer(true);
    Q_EMIT useTimer(false);

    nodeCountTable = std::make_unique<QTableWidget>(rows, 2);
    QTableWidget* table = nodeCountTable.get();
    table->setWindowModality(Qt::ApplicationModal);
    table->setWindowTitle(tr("Nodes"));
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    table->setHorizontalHeaderLabels({tr("Port Number"), tr("Node Count")});
    for (int row = 0; row < rows; ++row) {
        table->setItem(row, 0, nodeCountCell(QString::number(row + 1)));
        table->setItem(row, 1, nodeCountCell(tr("unknown")));
    }
    table->resizeRowsToContents();
    table->resizeColumnsToContents();
    fitNodeCountTable(rows, FirstMargin);
    placeNodeCountTable();
    table->installEventFilter(this);
    table->show();
    for (int round = 1; round <= MaxGrowthRounds && table->horizontalScrollBar()->isVisible(); ++round) {
        fitNodeCountTable(rows, FirstMargin + round);
        // The scroll bar's visibility follows the new size only once the
        // table has been laid out again.
        QCoreApplication::sendPostedEvents(table);
    }

    QCoreApplication::processEvents();
    // Events processed just now may have closed or replaced the window.
    if (nodeCountTable.get() != table)
        return;
    discoveryCursor = std::make_unique<OverrideCursorGuard>(Qt::WaitCursor);
    deviceManager->currentDeviceDiscoverLights();
}

void VMQConfigurationFrame::fitNodeCountTable(int rows, int margin)
{
    QTableWidget* table = nodeCountTable.get();
    table->resize(table->columnWidth(0) + table->columnWidth(1) + margin,
                  table->rowHeight(0) * (rows + 1) + margin);
}

void VMQConfigurationFrame::placeNodeCountTable()
{
    // Without an active window (the program is in the background) the
    // frame's own window is the reference.
    const QWidget* anchor = QApplication::activeWindow();
    if (!anchor)
        anchor = window();
    QTableWidget* table = nodeCountTable.get();
    table->move(anchor->x() + (anchor->width() - table->width()) / 2,
                anchor->y() + (anchor->height() - table->height()) / 2);
}

void VMQConfigurationFrame::handleUpdatedNodeCount(int uid, int portNum, int nodeCount)
{
    // Counts of another controller (a discovery started elsewhere) do not
    // belong in this window and do not end its wait.
    if (nodeCountTable && uid == deviceManager->getCurrentDeviceUID()) {
        discoveryCursor.reset();
        if (portNum >= 1 && portNum <= nodeCountTable->rowCount())
            nodeCountTable->setItem(portNum - 1, 1, nodeCountCell(QString::number(nodeCount)));
    }
    deviceManager->setPaused(false);
}
