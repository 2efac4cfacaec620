/*
 * Keeps the list of programmed serial numbers, shows it in a table, exports it as CSV and programs
 * imported CSV rows into the fixtures. An import runs from on_importButton_clicked through
 * importFile and readImportFile to programSerialNumbers, which passes each accepted row to
 * handleNewSerialNumberMapping before programming it. That slot fills five parallel lists, whose
 * index is also the table row, and two hashes that find a fixture's row again. It also lets events
 * through, so the running flag held by Run keeps an import, export or clearing from starting in
 * the middle of a run.
 */
#include "addressing/serialnumberframe.h"

#include "ui_serialnumberframe.h"

#include "addressing/rownumberheader.h"
#include "addressing/serialnumberimportreader.h"
#include "addressing/serialnumbertext.h"
#include "common/csvline.h"
#include "common/fixtureclassifiers.h"
#include "common/lastfilefolder.h"
#include "common/latin1file.h"
#include "common/prompts.h"
#include "common/waits.h"
#include "controllers/devicemanager.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidgetItem>
#include <QTextCodec>
#include <QTextStream>
#include <QTimer>

namespace {

// The table shows the IP address before the fixture name, while the CSV lines put the fixture
// first, so these numbers do not apply to the export. ColumnCount sizes contentWidths and bounds
// the loop in fitColumns, so it has to stay last.
enum TableColumn { SerialColumn = 0, DmxColumn = 1, SupplyColumn = 2, IpColumn = 3, FixtureColumn = 4, ColumnCount = 5 };

const int FirstColumnStartWidth = 268;
const int UidDigits = 12;
const int ManufacturerDigits = 4;
const int FirstDmxAddress = 1;
const int LastDmxAddress = 512;

const QString CsvExtension = QStringLiteral(".csv");

QString csvFilter()
{
    // Translated at the moment a dialog asks for it; a constant at file level would be set before
    // a translator can be installed.
    return SerialNumberFrame::tr("Comma-Separated Values (*.csv)");
}

// An RDM UID given as 12 digits is listed as manufacturer, ":" and device.
QString listedSerial(const QString& serialNumber)
{
    // "123456789ABC" becomes "1234:56789ABC". A UID that already has its colon is 13 characters
    // long and passes unchanged, as does a shorter maker serial.
    if (serialNumber.size() != UidDigits)
        return serialNumber;
    return serialNumber.left(ManufacturerDigits) + QLatin1Char(':') + serialNumber.mid(ManufacturerDigits);
}

} // namespace

// The frame is busy with an import or a programming run for the lifetime
// of one of these: its buttons are disabled and the run is not entered
// again from the events it lets through.
class SerialNumberFrame::Run
{
public:
    // Runs do not nest: the destructor of an inner one would clear the flag while the outer one is
    // still at work. Callers therefore test running and return before they create one.
    explicit Run(SerialNumberFrame& frame)
        : frame(frame)
    {
        // Set before updateButtons, which derives the button states from it; the destructor keeps
        // the same order.
        frame.running = true;
        frame.updateButtons();
    }
    ~Run()
    {
        frame.running = false;
        frame.updateButtons();
    }
    // A copy would end the run twice, the first time while the original is still alive.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    SerialNumberFrame& frame;
};

SerialNumberFrame::SerialNumberFrame(DeviceManager* deviceManager, QWidget* parent)
    : BaseFrame(deviceManager, parent)
    , ui(new Ui::SerialNumberFrameClass)
    , contentWidths(ColumnCount)
    , columnFitPending(false)
    , running(false)
{
    ui->setupUi(this);
    // The new header has to be in place before verticalHeader() is asked for below, or the
    // settings would go to the header it replaces.
    ui->snTableWidget->setVerticalHeader(new RowNumberHeader(ui->snTableWidget));
    QHeaderView* rows = ui->snTableWidget->verticalHeader();
    // With fixed sections the default height also holds for rows added later, and the user cannot
    // drag it.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(25);
    ui->snTableWidget->setColumnWidth(SerialColumn, FirstColumnStartWidth);
    ui->snTableWidget->resizeColumnsToContents();
}

// Defined here because the unique_ptr deletes the Ui class, which the header merely declares and
// which is complete in this file.
SerialNumberFrame::~SerialNumberFrame() = default;

QString SerialNumberFrame::startMessage()
{
    return tr("Starting Serial Number Import/Export");
}

void SerialNumberFrame::handleNewControllerSelected(bool is_allSupplies)
{
    setEnabled(!is_allSupplies);
}

// Rows ----------------------------------------------------------------------

int SerialNumberFrame::rowOf(const QString& key) const
{
    // The key is sorted into one hash or the other by the same test as in remember; if the two
    // differed, a known fixture would not be found and would get a second row. "1234:56789ABC" and
    // "123456789abc" parse to the same value and so share a row.
    quint64 value = 0;
    if (SerialNumberText::parse(key, value))
        return rowBySerial.value(value, -1);
    return rowByText.value(key, -1);
}

// Stored row numbers stay valid because rows are appended at the end or cleared all together.
// Removing or moving a single row would require both hashes to be corrected.
void SerialNumberFrame::remember(const QString& key, int row)
{
    quint64 value = 0;
    if (SerialNumberText::parse(key, value))
        rowBySerial.insert(value, row);
    else
        rowByText.insert(key, row);
}

void SerialNumberFrame::setCell(int row, int column, const QString& text)
{
    QTableWidget* table = ui->snTableWidget;
    // The table takes ownership of the item and deletes the one it replaces, so a row updated in
    // place needs no clean-up.
    table->setItem(row, column, new QTableWidgetItem(text));
    // Measured after the item is set, because the hint is taken from what the model holds.
    // fitColumns later asks for the widest value of a column without visiting its cells.
    contentWidths.set(row, column, table->sizeHintForIndex(table->model()->index(row, column)).width());
}

void SerialNumberFrame::handleNewSerialNumberMapping(QString serialNumber, QString dmxValue, QString supplyName,
                                                     QString fixtureName, QString ipAddress)
{
    // From here on the listed form is used for lookup, display and export alike.
    const QString key = listedSerial(serialNumber);
    int row = rowOf(key);
    if (row >= 0) {
        // The serial is replaced too, so the list shows the spelling that came last. The hashes
        // need no change, since the fixture keeps its row.
        serialNumbers[row] = key;
        dmxAddresses[row] = dmxValue;
        supplyNames[row] = supplyName;
        fixtureNames[row] = fixtureName;
        ipAddresses[row] = ipAddress;
        // The lines are written again from the first at the next export.
        if (row < csvLineRows)
            csvLineRows = 0;
    } else {
        // The old length is the index of the new entry in all five lists and also the table's row
        // count, so insertRow appends.
        row = serialNumbers.size();
        serialNumbers << key;
        dmxAddresses << dmxValue;
        supplyNames << supplyName;
        fixtureNames << fixtureName;
        ipAddresses << ipAddress;
        remember(key, row);
        // The row must exist before setCell puts items into it.
        ui->snTableWidget->insertRow(row);
        // Only while the lines are complete: after a change in place the
        // next export writes them all.
        if (csvLineRows == row)
            completeCsvLines();
    }
    setCell(row, SerialColumn, key);
    setCell(row, DmxColumn, dmxValue);
    setCell(row, SupplyColumn, supplyName);
    setCell(row, IpColumn, ipAddress);
    setCell(row, FixtureColumn, fixtureName);

    updateButtons();
    scheduleColumnFit();
    // Comes last because a slot run from here may clear the list: neither the row number nor the
    // lists' contents may be relied on afterwards.
    QCoreApplication::processEvents();
}

void SerialNumberFrame::on_clearButton_clicked()
{
    // The button is disabled during a run, but this test also covers calls that do not come from a
    // click.
    if (running)
        return;
    // Lists, hashes, widths, CSV text and table are emptied together. A hash entry left behind
    // would send handleNewSerialNumberMapping to a row that no longer exists.
    serialNumbers.clear();
    dmxAddresses.clear();
    supplyNames.clear();
    fixtureNames.clear();
    ipAddresses.clear();
    rowBySerial.clear();
    rowByText.clear();
    contentWidths.clear();
    csvLines.clear();
    // Zero also makes completeCsvLines write the header again when the next first row arrives.
    csvLineRows = 0;
    ui->snTableWidget->clearContents();
    ui->snTableWidget->setRowCount(0);
    updateButtons();
    scheduleColumnFit();
}

void SerialNumberFrame::updateButtons()
{
    const bool hasRows = !serialNumbers.isEmpty();
    ui->importButton->setEnabled(!running);
    ui->exportButton->setEnabled(hasRows && !running);
    ui->clearButton->setEnabled(hasRows && !running);
}

// Fitting every column to every row for every added row would make a long
// import slower with each row; the widths are kept per cell instead and
// applied once per turn of the event loop.
void SerialNumberFrame::scheduleColumnFit()
{
    if (columnFitPending)
        return;
    columnFitPending = true;
    // Passing this as the context drops the call if the frame is destroyed before the timer fires.
    QTimer::singleShot(0, this, &SerialNumberFrame::fitColumns);
}

void SerialNumberFrame::fitColumns()
{
    // Cleared before the widths are applied, so that a row arriving later can schedule the next
    // fit. Left set, it would block further fits.
    columnFitPending = false;
    QTableWidget* table = ui->snTableWidget;
    // The grid line takes one pixel of a column: a widest cell of 80 needs a column of 81. The
    // header wins when its own hint is larger, for example 95.
    const int grid = table->showGrid() ? 1 : 0;
    for (int column = 0; column < ColumnCount; ++column) {
        const int header = table->horizontalHeader()->sectionSizeHint(column);
        table->setColumnWidth(column, qMax(contentWidths.widest(column) + grid, header));
    }
}

// CSV -----------------------------------------------------------------------

QString SerialNumberFrame::toCsv() const
{
    if (serialNumbers.isEmpty())
        return QString();
    // The kept text is the whole file, header included: handing it out
    // shares it rather than copying it.
    completeCsvLines();
    return csvLines;
}

void SerialNumberFrame::completeCsvLines() const
{
    // With 10 rows listed and csvLineRows at 9, one line is appended; after a change in place it
    // is 0, and the header and all 10 lines are written anew.
    if (csvLineRows >= serialNumbers.size())
        return;
    if (csvLineRows == 0) {
        // Emptied rather than released: lines written again after a change
        // in place reuse the memory the earlier ones took.
        csvLines.resize(0);
        // Roughly what a row of serial, address, names and address takes.
        const int typicalRowLength = 64;
        csvLines.reserve(serialNumbers.size() * typicalRowLength);
        // SerialNumberImportReader finds its columns by these names, which is why an exported list
        // can be imported again. Changing a name here means changing its pattern there.
        csvLines += CsvLine::join({QStringLiteral("Serial Number"), QStringLiteral("DMX Address"),
                                   QStringLiteral("Supply"), QStringLiteral("Fixture"),
                                   QStringLiteral("IP Address/Device Serial Number")});
        csvLines += QLatin1Char('\n');
    }
    // The member itself is the loop counter, so the count and the text stay in step with each
    // line.
    for (; csvLineRows < serialNumbers.size(); ++csvLineRows)
        appendCsvLine(csvLines, csvLineRows);
}

// The order of the fields must match the header written in completeCsvLines. The flag is true for
// the first field of a line and false for the others.
void SerialNumberFrame::appendCsvLine(QString& csv, int row) const
{
    CsvLine::append(csv, serialNumbers.at(row), true);
    CsvLine::append(csv, dmxAddresses.at(row), false);
    CsvLine::append(csv, supplyNames.at(row), false);
    CsvLine::append(csv, fixtureNames.at(row), false);
    CsvLine::append(csv, ipAddresses.at(row), false);
    csv += QLatin1Char('\n');
}

void SerialNumberFrame::on_exportButton_clicked()
{
    if (running)
        return;
    QString fileName =
        Verdalo::Prompts::getSaveFileName(this, tr("Save File"), LastFileFolder::folder(), csvFilter());
    if (fileName.isEmpty())
        return;
    // The save dialog has asked about the name it returned, not about the
    // one with the extension added.
    if (!fileName.endsWith(CsvExtension)) {
        fileName += CsvExtension;
        if (QFileInfo::exists(fileName)) {
            // No is the preselected answer, so a hasty Enter keeps the existing file.
            const QMessageBox::StandardButton answer = Verdalo::Prompts::warning(
                this, tr("File Exists"),
                tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(fileName).fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
    }
    // Reached once the name is settled, so a cancelled export leaves the remembered folder as it
    // was.
    LastFileFolder::remember(fileName);
    exportToFile(fileName);
}

void SerialNumberFrame::exportToFile(QString fileName)
{
    if (fileName.isEmpty())
        return;
    if (!Latin1File::write(fileName, toCsv())) {
        Verdalo::Prompts::warning(this, tr("Error"), tr("Unable to write the file."));
        return;
    }
    // The file name is filled in last: inserted first, a "%1" inside it could be taken for a place
    // marker by the next arg().
    Q_EMIT logMessage(tr("Exported %1 serial number(s) to %2").arg(serialNumbers.size()).arg(fileName));
}

// Import and programming ------------------------------------------------------

void SerialNumberFrame::on_importButton_clicked()
{
    if (running)
        return;
    // Held from before the dialog opens until the function returns, so no second import or single
    // programming can start while the dialog is waiting.
    const Run run(*this);
    Q_EMIT useTimer(false);
    deviceManager->sendShortDmxFrame(DeviceManager::AllSuppliesUid);
    const QString fileName =
        Verdalo::Prompts::getOpenFileName(this, tr("Open File"), LastFileFolder::folder(), csvFilter());
    if (!fileName.isEmpty()) {
        LastFileFolder::remember(fileName);
        importFile(fileName);
    }
    // Also reached after a cancelled dialog or a refused file, so the timer is started again in
    // those cases. programSerialNumbers emits a pair of its own because programSingleSerialNumbers
    // gets there without this one.
    Q_EMIT useTimer(true);
}

void SerialNumberFrame::importFile(QString fileName)
{
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Verdalo::Prompts::warning(this, tr("Error"), tr("Unable to open the file."));
        return;
    }
    QTextStream stream(&file);
    // The locale's codec applies to a file without a byte order mark; the automatic detection lets
    // a mark at the start override it.
    stream.setCodec(QTextCodec::codecForLocale());
    stream.setAutoDetectUnicode(true);
    QStringList dmxList;
    QStringList serialList;
    QStringList supplyList;
    QStringList fixtureList;
    QStringList ipList;
    const bool accepted = readImportFile(stream, dmxList, serialList, supplyList, fixtureList, ipList);
    // The lists now hold what programming needs, so the file is not kept open during the run.
    file.close();
    if (accepted)
        programSerialNumbers(dmxList, serialList, supplyList, fixtureList, ipList);
}

// Reads the rows and turns the reader's outcome into a yes or no, asking the user where there is
// doubt. The lists are filled even when the file is refused, so the caller may use them only when
// the answer is true.
bool SerialNumberFrame::readImportFile(QTextStream& stream, QStringList& dmxList, QStringList& serialList,
                                       QStringList& supplyList, QStringList& fixtureList, QStringList& ipList)
{
    SerialNumberRows rows;
    const SerialNumberImportReader::Outcome outcome = SerialNumberImportReader::read(stream, rows);
    dmxList = rows.dmxAddresses;
    serialList = rows.serialNumbers;
    supplyList = rows.supplies;
    fixtureList = rows.fixtures;
    ipList = rows.ipAddresses;

    // Both helpers return what readImportFile passes on: refuse answers false, ask answers true
    // for OK alone, so cancelling or closing the question stops the import.
    auto refuse = [this](const QString& title, const QString& text) {
        Verdalo::Prompts::warning(this, title, text, QMessageBox::Ok);
        return false;
    };
    auto ask = [this](const QString& title, const QString& text) {
        return Verdalo::Prompts::question(this, title, text, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    const QString serialTitle = tr("Error Importing Serial Numbers");
    // There is no default case: an outcome without a case of its own reaches the final return and
    // is refused.
    switch (outcome) {
    case SerialNumberImportReader::Accepted:
        return true;
    case SerialNumberImportReader::MissingColumns:
    case SerialNumberImportReader::Unreadable:
        return refuse(tr("Error"), tr("Unable to read file. Please check that your file is a CSV file, and that it "
                                      "contains column headers for 'DMX Address' and 'Serial Number'."));
    case SerialNumberImportReader::DuplicateColumns:
        return refuse(tr("Duplicate Columns"), tr("The file you are using to import serial numbers appears to have "
                                                  "multiple columns with serial numbers or DMX addresses"));
    case SerialNumberImportReader::IllegalDmxAddress:
        return refuse(tr("Error Importing DMX Addresses"),
                      tr("The file you are using to import the serial numbers is using illegal DMX values."));
    case SerialNumberImportReader::IllegalSerialLength:
        return refuse(serialTitle, tr("The file you are using to import the serial numbers is using values with "
                                      "illegal length."));
    case SerialNumberImportReader::IllegalSerialValue:
        return refuse(serialTitle,
                      tr("The file you are using to import the serial numbers is using illegal values."));
    case SerialNumberImportReader::DuplicateSerialNumber:
        Verdalo::Prompts::information(this, tr("Corrupted File"),
                                      tr("There are some duplicate serial numbers in the import file. You need to "
                                         "correct your file in order to proceed with the serial number importing."),
                                      QMessageBox::Ok);
        return false;
    case SerialNumberImportReader::EmptyDmxAddresses:
        return ask(tr("Empty DMX Addresses"), tr("Some DMX address are empty or unknown. Do you want to continue?"));
    case SerialNumberImportReader::MissingSerialNumbers:
        return ask(tr("Missing Serial Numbers"),
                   tr("Some of the serial numbers are missing! Do you want to continue?"));
    case SerialNumberImportReader::DuplicateDmxAddresses:
        return ask(tr("Duplicate DMX Addresses"), tr("Two or more serial numbers will be programmed to the same DMX "
                                                     "address. Do you want to continue?"));
    }
    return false;
}

void SerialNumberFrame::programSingleSerialNumbers(QString serialNumber, QString dmxValue, QString supplyName,
                                                   QString fixtureName, QString ipAddress)
{
    if (running)
        return;
    const Run run(*this);
    // One-element lists send the single fixture through the same checks as an imported row.
    programSerialNumbers({dmxValue}, {serialNumber}, {supplyName}, {fixtureName}, {ipAddress});
}

// Sets no guard itself: on_importButton_clicked and programSingleSerialNumbers hold a Run around
// it. The lists are taken by value, so they cannot change under the loop while events run.
void SerialNumberFrame::programSerialNumbers(QStringList dmxList, QStringList serialList, QStringList supplyList,
                                             QStringList fixtureList, QStringList ipList)
{
    if (serialList.isEmpty())
        return;
    Q_EMIT useTimer(false);
    // Rows that fail a check are skipped with continue, not return: the cursor, the fixture reset
    // and the timer are restored after the loop, and an early return would miss them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    deviceManager->enterAdvancedModeAllSupplies();

    for (int i = 0; i < serialList.size(); ++i) {
        const QString serialText = serialList.at(i);
        // value() gives an empty text where a list is shorter than the serials. An empty address
        // is then skipped as invalid, while an empty name is simply listed.
        const QString dmxText = dmxList.value(i);
        // Digits only: the colon form is the list's, not the programming's.
        quint64 sn = 0;
        if (serialText.contains(QLatin1Char(':')) || !SerialNumberText::parse(serialText, sn) ||
            !SerialNumberText::namesOneFixture(sn)) {
            Q_EMIT logMessage(tr("Invalid serial number: %1, skipping").arg(serialText));
            continue;
        }
        bool isNumber = false;
        // The number, not the text, is listed and logged from here on: "007" becomes 7.
        const int dmx = dmxText.toInt(&isNumber, 10);
        if (!isNumber || dmx < FirstDmxAddress || dmx > LastDmxAddress) {
            Q_EMIT logMessage(tr("Invalid DMX address: %1, skipping").arg(dmxText));
            continue;
        }
        // The import reader has already dropped these fixtures; this test catches those that
        // arrive through programSingleSerialNumbers.
        if (isFlarionHXTFixture(sn) || isPellisFixture(sn))
            continue;
        Q_EMIT logMessage(tr("Programming serial number %1 to DMX address %2.").arg(serialText).arg(dmx));
        handleNewSerialNumberMapping(serialText, QString::number(dmx), supplyList.value(i), fixtureList.value(i),
                                     ipList.value(i));
        // The address is passed counted from 0: 1 becomes 0 and 512 becomes 511.
        deviceManager->programDmxAddressAllSupplies(sn, dmx - 1);
    }

    // From here the steps run once for the whole list, after its last address, even if no row
    // passed the checks.
    sleepProgramming();
    deviceManager->resetFixturesOnAllSupplies();
    QApplication::restoreOverrideCursor();
    Q_EMIT logMessage(tr("Done importing serial numbers"));
    QApplication::beep();
    Q_EMIT useTimer(true);
}
