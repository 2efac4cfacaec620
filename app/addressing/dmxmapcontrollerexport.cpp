// Exporting the fixtures on the map to an address-map CSV file.

#include "addressing/dmxmapcontroller.h"

#include "addressing/addressmapcsvwriter.h"
#include "addressing/dmxmapfixture.h"
#include "addressing/dmxmapfixturemodel.h"
#include "addressing/dmxmapwidget.h"
#include "common/fixtureclassifiers.h"
#include "common/lastfilefolder.h"
#include "common/latin1file.h"
#include "common/prompts.h"
#include "controllers/devicemanager.h"
#include "controllers/productresourcelibrary.h"

#include <QFileInfo>
#include <QMessageBox>

void DmxMapController::attemptExportFixtures()
{
    Operation operation(this);
    int moved = 0;
    const std::vector<AddressMapCsvWriter::Fixture> onMap = exportedFixtures(moved);
    if (onMap.empty()) {
        Verdalo::Prompts::warning(mapWidget, tr("Error"),
                                  tr("This command will only export fixtures that are on the map. Currently the map "
                                     "is empty."),
                                  QMessageBox::Ok);
        return;
    }
    if (moved > 0) {
        const QMessageBox::StandardButton answer = Verdalo::Prompts::question(
            mapWidget, tr("Unprogrammed Fixtures"),
            tr("There are fixtures on the map that have not been programmed to their new addresses yet. Are you "
               "sure you want to export before programming them?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Yes)
            return;
    }

    QString fileName = Verdalo::Prompts::getSaveFileName(mapWidget, tr("Export Fixtures"), LastFileFolder::folder(),
                                                         tr("Comma-Separated Values (*.csv)"));
    if (fileName.isEmpty())
        return;
    const QString suffix = tr(".csv");
    if (!fileName.endsWith(suffix)) {
        fileName += suffix;
        if (QFileInfo::exists(fileName)) {
            const QMessageBox::StandardButton answer = Verdalo::Prompts::warning(
                mapWidget, tr("File Exists"),
                tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(fileName).fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
    }
    LastFileFolder::remember(fileName);
    writeAddressMapCsv(fileName, onMap);
}

// One tight pass over the fixtures: with tens of thousands of them each one
// is a cache miss, and the misses of a short loop overlap where those of the
// formatting would not.
std::vector<AddressMapCsvWriter::Fixture> DmxMapController::exportedFixtures(int& moved) const
{
    std::vector<AddressMapCsvWriter::Fixture> onMap;
    onMap.reserve(size_t(fixtureModel->rowCount()));
    moved = 0;
    for (const DmxMapFixture* fixture : fixtureModel->fixtures()) {
        if (!fixture->isOnMap())
            continue;
        onMap.push_back({fixture->serialNumber(), fixture->dmxAddress()});
        if (fixture->storedDmxAddress() != fixture->dmxAddress())
            ++moved;
    }
    return onMap;
}

void DmxMapController::writeAddressMapCsv(const QString& path, const std::vector<AddressMapCsvWriter::Fixture>& onMap)
{
    if (path.isEmpty())
        return;

    QString supply;
    QString supplyAddress;
    supplyTexts(supply, supplyAddress);
    AddressMapCsvWriter writer(supply, supplyAddress);
    QByteArray content = AddressMapCsvWriter::header();
    // Roughly what a line of serial, address, name and supply takes.
    const int typicalLineLength = 64;
    content.reserve(content.size() + int(onMap.size()) * typicalLineLength);
    for (const AddressMapCsvWriter::Fixture& fixture : onMap) {
        QString name;
        if (isRdmUid(fixture.serialNumber)) {
            name = deviceManager->getFixtureModelDescription(fixture.serialNumber);
            if (name.isEmpty())
                name = QStringLiteral("RDM: Unknown");
        } else {
            name = ProductResourceLibrary::instance().fixtureModelName(fixture.serialNumber);
        }
        writer.appendLine(content, fixture.serialNumber, fixture.dmxAddress, name);
    }
    const int count = int(onMap.size());

    // A list that did not reach the disk is said so, and not logged as
    // exported; an earlier file of the name stays as it was.
    if (!Latin1File::writeBytes(path, content)) {
        Verdalo::Prompts::warning(mapWidget, tr("Error"), tr("Unable to write the file."), QMessageBox::Ok);
        return;
    }
    Q_EMIT logMessage(tr("Exported %1 serial number(s) to %2").arg(count).arg(path));
}
