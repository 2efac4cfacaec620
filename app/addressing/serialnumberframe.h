#ifndef VERDALO_SERIALNUMBERFRAME_H
#define VERDALO_SERIALNUMBERFRAME_H

#include "addressing/contentwidths.h"
#include "common/baseframe.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class SerialNumberFrameClass;
}

class QTextStream;

// The centre frame that lists the serial numbers programmed in this run:
// which fixture got which DMX address, on which supply, with the fixture's
// name and the controller's IP address or USB serial number. Rows come
// from every part of the program that programs an address, and from the
// frame's own import, which programs a CSV list of serials and addresses
// into every fixture on every output of every controller. The list can be
// exported as CSV; the main window writes the same text when it closes.
//
// A row stands for one fixture: serials are compared by value (1a2b3c4d,
// 1A2B3C4D and 01A2B3C4D are one fixture); a text that is no serial number
// at all is compared as it stands.
class SerialNumberFrame : public BaseFrame
{
    Q_OBJECT

public:
    SerialNumberFrame(DeviceManager* deviceManager, QWidget* parent);
    ~SerialNumberFrame() override;

    QString startMessage() override;

    // The list as CSV: a header and one line per row, each ending in a
    // line feed; empty for an empty list.
    QString toCsv() const;

public Q_SLOTS:
    // Adds a row, or updates the fixture's row in place.
    void handleNewSerialNumberMapping(QString serialNumber, QString dmxValue, QString supplyName, QString fixtureName,
                                      QString ipAddress);
    void handleNewControllerSelected(bool is_allSupplies) override;
    // Programs one fixture as the import programs a row; the serial number
    // as hexadecimal digits without a colon, the 1-based DMX address in
    // decimal. Nothing while an import runs.
    void programSingleSerialNumbers(QString serialNumber, QString dmxValue, QString supplyName, QString fixtureName,
                                    QString ipAddress);

Q_SIGNALS:
    void logMessage(QString msg);
    // false stops the main window's effect timer, true restarts it.
    void useTimer(bool useIt);

private Q_SLOTS:
    void on_importButton_clicked();
    void on_exportButton_clicked();
    void on_clearButton_clicked();
    void fitColumns();

private:
    friend class SerialNumberFrameTestAccess;
    class Run;

    void exportToFile(QString fileName);
    void importFile(QString fileName);
    bool readImportFile(QTextStream& stream, QStringList& dmxList, QStringList& serialList, QStringList& supplyList,
                        QStringList& fixtureList, QStringList& ipList);
    void programSerialNumbers(QStringList dmxList, QStringList serialList, QStringList supplyList,
                              QStringList fixtureList, QStringList ipList);

    // The row of the fixture named by key; -1 when it has none.
    int rowOf(const QString& key) const;
    void remember(const QString& key, int row);
    void setCell(int row, int column, const QString& text);
    // Brings csvLines up to the last row.
    void completeCsvLines() const;
    void appendCsvLine(QString& csv, int row) const;
    void scheduleColumnFit();
    void updateButtons();

    std::unique_ptr<Ui::SerialNumberFrameClass> ui;
    QStringList serialNumbers;
    QStringList dmxAddresses;
    QStringList supplyNames;
    QStringList fixtureNames;
    QStringList ipAddresses;
    QHash<quint64, int> rowBySerial;
    QHash<QString, int> rowByText;
    ContentWidths contentWidths;
    // The CSV file of the first csvLineRows rows, header first, written as
    // the rows arrive: an export then hands out one text instead of reading
    // thousands of small ones scattered in memory. A row changed in place
    // makes it stale (0) until the next export writes it all again.
    mutable QString csvLines;
    mutable int csvLineRows = 0;
    bool columnFitPending;
    // An import or a programming run is under way: it is not started again
    // from inside itself (adding a row runs the event loop).
    bool running;
};

#endif
