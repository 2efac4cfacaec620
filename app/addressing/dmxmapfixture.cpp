/*
 * Keeps one fixture's addresses and the row of cells that draw it, one cell per channel. The
 * stored address and the map address are held apart, and setDmxAddress lines the cells up with the
 * map address. Whenever the fixture itself moves or selects a cell, it marks the cell as moving
 * with the fixture for that moment, so that the cell does not report back. A drag travels the
 * other way: the cell reports it, and the map address is read from the cells.
 */
#include "addressing/dmxmapfixture.h"

#include "addressing/dmxmapchannel.h"
#include "addressing/dmxmapscene.h"

#include <QGraphicsScene>

#include <algorithm>
#include <limits>
#include <utility>

// An address not known yet gives map address 0, since the cells need a place. The channel count is
// set last: it builds the cells from the map address.
DmxMapFixture::DmxMapFixture(QObject* parent, QString name, quint64 serialNumber, int numChannels,
                             int storedDmxAddress)
    : QObject(parent)
    , fixtureName(std::move(name))
    , storedAddress(storedDmxAddress)
    , mapAddress(storedDmxAddress == NoAddress || storedDmxAddress == NotRead ? 0 : storedDmxAddress)
{
    setSerialNumber(serialNumber);
    setNumChannels(numChannels);
}

// The cells go first, while this is still a whole fixture: a cell that
// leaves its scene selected makes the scene tell its listeners, who may
// read the cell's fixture.
DmxMapFixture::~DmxMapFixture()
{
    deleteChannels();
}

QString DmxMapFixture::serialText(quint64 serialNumber)
{
    QByteArray text;
    appendSerialText(text, serialNumber);
    return QString::fromLatin1(text);
}

// Digits come out lowest first, so the buffer is filled from its end; the do loop gives 0 one
// digit. Leading zeros are dropped, and exactly twelve digits are split: 0x12AB00000001 gives
// 12AB:00000001, 0x2F gives 2F.
void DmxMapFixture::appendSerialText(QByteArray& out, quint64 serialNumber)
{
    static const char HexDigits[] = "0123456789ABCDEF";
    char digits[17];
    char* const end = digits + sizeof digits;
    char* first = end;
    int count = 0;
    do {
        *--first = HexDigits[serialNumber & 0xf];
        serialNumber >>= 4;
        ++count;
    } while (serialNumber != 0);
    if (count == 12) {
        out.append(first, 4);
        out += ':';
        out.append(first + 4, 8);
    } else {
        out.append(first, count);
    }
}

bool DmxMapFixture::hasKnownStoredAddress() const
{
    return storedAddress != NoAddress && storedAddress >= 0;
}

void DmxMapFixture::setName(const QString& name)
{
    if (name == fixtureName)
        return;
    fixtureName = name;
    refreshCells();
}

void DmxMapFixture::setSerialNumber(quint64 serialNumber)
{
    serial = serialNumber;
    serialString = serialText(serialNumber);
    refreshCells();
}

void DmxMapFixture::refreshCells()
{
    for (DmxMapChannel* cell : qAsConst(channelItems))
        cell->refresh();
}

// Rebuilds the cells for the new count, clamped to at least 1, so first() and last() below have a
// cell. A fixture that would run past the end is moved down: in a universe of 512, address 510
// with 4 channels becomes 508.
void DmxMapFixture::setNumChannels(int n)
{
    n = std::clamp(n, 1, UniverseChannels);
    // A fixture on the map keeps its place there: the new cells join the
    // scene the old ones leave, drawn as they were.
    DmxMapChannel* const shownCell = channelItems.isEmpty() ? nullptr : channelItems.first();
    DmxMapScene* const scene = shownCell ? qobject_cast<DmxMapScene*>(shownCell->scene()) : nullptr;
    channelCount = n;
    if (mapAddress + n > UniverseChannels)
        mapAddress = UniverseChannels - n;
    mapAddress = std::max(mapAddress, 0);
    QList<DmxMapChannel*> cells;
    cells.reserve(n);
    for (int k = 0; k < n; ++k) {
        auto* cell = new DmxMapChannel(this, mapAddress + k, k);
        if (scene) {
            cell->takeLookOf(*shownCell);
            cell->setZValue(static_cast<double>(serial));
        }
        cells.append(cell);
        connect(cell, &DmxMapChannel::channelDragged, this, &DmxMapFixture::handleChannelDragged);
    }
    // The old cells go only now: takeLookOf has read the first of them for each new cell.
    deleteChannels();
    channelItems = cells;
    channelItems.first()->setFirstChannel(true);
    channelItems.last()->setLastChannel(true);
    if (scene)
        showCellsOn(scene);
}

void DmxMapFixture::showCellsOn(DmxMapScene* scene)
{
    for (DmxMapChannel* cell : qAsConst(channelItems)) {
        scene->addChannel(cell);
        cell->setMovingWithFixture(true);
        scene->placeChannel(cell);
        cell->setMovingWithFixture(false);
    }
    scene->updateSelectableBackgroundWhereMoved();
}

int DmxMapFixture::addressWithinUniverse(int address) const
{
    if (address == NoAddress)
        return NoAddress;
    return std::clamp(address, 0, UniverseChannels - channelCount);
}

void DmxMapFixture::setDmxAddress(int address)
{
    mapAddress = addressWithinUniverse(address);
    // A fixture without an address keeps its cells together at the top of
    // the universe, where a drag leaves them whole.
    const int firstCell = mapAddress == NoAddress ? UniverseChannels - channelCount : mapAddress;
    // The cells move as one; none of them reports its move back.
    for (int k = 0; k < channelItems.size(); ++k) {
        DmxMapChannel* cell = channelItems.at(k);
        cell->setMovingWithFixture(true);
        cell->setChannel(firstCell + k);
        cell->setMovingWithFixture(false);
    }
    emit fixtureDataChanged(serial);
}

void DmxMapFixture::setStoredDmxAddress(int address)
{
    storedAddress = address;
    // A fixture the user has put on the map stays where it was put; the
    // address it holds only tells whether it is still to be programmed.
    if (!onMap)
        resetToStoredAddress();
    emit fixtureDataChanged(serial);
}

// An unknown stored address keeps the current map address. One whose footprint does not fit goes
// to 0 instead of being clamped: stored 510 with 4 channels gives 0, where setDmxAddress alone
// would give 508.
void DmxMapFixture::resetToStoredAddress()
{
    int address = mapAddress;
    if (storedAddress != NoAddress && storedAddress != NotRead)
        address = storedAddress;
    if (channelCount + address > UniverseChannels)
        address = 0;
    setDmxAddress(address);
}

void DmxMapFixture::setOnMap(bool on)
{
    onMap = on;
    emit fixtureDataChanged(serial);
}

void DmxMapFixture::setPlacedOnMap(bool placed)
{
    placedOnMap = placed;
}

void DmxMapFixture::setManuallyAdded(bool manual)
{
    manuallyAdded = manual;
}

// Shifts the cells only: mapAddress is not changed here and fixtureDataChanged is not emitted.
void DmxMapFixture::moveChannels(int delta)
{
    auto* scene = channelItems.isEmpty() ? nullptr : qobject_cast<DmxMapScene*>(channelItems.first()->scene());
    for (DmxMapChannel* cell : qAsConst(channelItems)) {
        cell->setMovingWithFixture(true);
        cell->setChannel(cell->channel() + delta);
        if (scene)
            scene->placeChannel(cell);
        cell->setMovingWithFixture(false);
    }
}

// A selected cell of a placed fixture is raised to the top; otherwise the serial number is the
// height, which keeps overlapping fixtures in a fixed order. Background cells keep theirs.
void DmxMapFixture::selectCell(DmxMapChannel* cell, bool selected)
{
    cell->setMovingWithFixture(true);
    cell->setSelected(selected);
    if (!cell->isBackground()) {
        cell->setZValue(selected && placedOnMap ? std::numeric_limits<double>::max()
                                                : static_cast<double>(serial));
    }
    cell->setMovingWithFixture(false);
}

void DmxMapFixture::setSelected(bool selected)
{
    DmxMapScene::SelectionBatch batch(channelItems);
    for (DmxMapChannel* cell : qAsConst(channelItems)) {
        if (cell->isSelected() != selected)
            selectCell(cell, selected);
    }
}

bool DmxMapFixture::isAnyChannelSelected() const
{
    return std::any_of(channelItems.cbegin(), channelItems.cend(),
                       [](const DmxMapChannel* cell) { return cell->isSelected(); });
}

// An index without a cell, such as -1, clears the whole selection. Unlike selectCell, this leaves
// the cells' height alone.
void DmxMapFixture::selectOnly(int index)
{
    DmxMapScene::SelectionBatch batch(channelItems);
    for (int k = 0; k < channelItems.size(); ++k) {
        DmxMapChannel* cell = channelItems.at(k);
        const bool selected = k == index;
        if (cell->isSelected() != selected) {
            cell->setMovingWithFixture(true);
            cell->setSelected(selected);
            cell->setMovingWithFixture(false);
        }
    }
}

void DmxMapFixture::selectRedChannel()
{
    selectOnly(0);
}

// Index 1 with exactly 3 channels, index 2 with more; with fewer, nothing stays selected.
void DmxMapFixture::selectGreenChannel()
{
    if (channelCount == 3)
        selectOnly(1);
    else if (channelCount > 3)
        selectOnly(2);
    else
        selectOnly(-1);
}

// The strip belongs to the fixture and is updated at each call, so a reference kept from before
// shows the last style asked for.
const DmxMapFixtureLabel& DmxMapFixture::label(const DmxMapFixtureLabel::Style& style)
{
    labelStrip.update(style);
    return labelStrip;
}

// Whichever cell was dragged, the address is read from the first one, where the fixture starts.
void DmxMapFixture::handleChannelDragged(DmxMapChannel* inChannel, int inNewChannel)
{
    Q_UNUSED(inChannel)
    Q_UNUSED(inNewChannel)
    mapAddress = addressWithinUniverse(channelItems.first()->channel());
    emit fixtureDataChanged(serial);
}

void DmxMapFixture::deleteChannels()
{
    // However many selected cells go, the scene tells its listeners once.
    DmxMapScene::SelectionBatch batch(channelItems);
    const QList<DmxMapChannel*> cells = channelItems;
    // The member list is emptied before the cells go, so listeners called meanwhile find none of
    // the cells being deleted.
    channelItems.clear();
    for (DmxMapChannel* cell : cells) {
        if (QGraphicsScene* scene = cell->scene())
            scene->removeItem(cell);
        delete cell;
    }
}
