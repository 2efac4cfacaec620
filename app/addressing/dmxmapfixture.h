#ifndef VERDALO_DMXMAPFIXTURE_H
#define VERDALO_DMXMAPFIXTURE_H

#include "addressing/dmxmapfixturelabel.h"

#include <QList>
#include <QObject>
#include <QByteArray>
#include <QString>

class DmxMapChannel;
class DmxMapScene;

// One fixture of the address map: its serial number and name, how many
// channels it occupies, the address it holds and the address it has on the
// map, and one cell per channel that the map's scene shows.
class DmxMapFixture : public QObject
{
    Q_OBJECT

public:
    // "No address": not yet read or set.
    static constexpr int NoAddress = 999;
    // Entered by hand with an address, not read from the fixture.
    static constexpr int NotRead = -1;
    static constexpr int UniverseChannels = 512;

    DmxMapFixture(QObject* parent, QString name, quint64 serialNumber, int numChannels, int storedDmxAddress);
    ~DmxMapFixture() override;

    // The serial in upper-case hexadecimal without leading zeros; a text of
    // twelve digits (an RDM UID) reads as four digits, ":" and eight.
    static QString serialText(quint64 serialNumber);
    // The same text appended as Latin-1, for files of thousands of lines.
    static void appendSerialText(QByteArray& out, quint64 serialNumber);

    QString name() const { return fixtureName; }
    quint64 serialNumber() const { return serial; }
    QString serialNumberString() const { return serialString; }
    int numChannels() const { return channelCount; }
    int storedDmxAddress() const { return storedAddress; }
    int dmxAddress() const { return mapAddress; }
    bool isOnMap() const { return onMap; }
    bool isPlacedOnMap() const { return placedOnMap; }
    bool isManuallyAdded() const { return manuallyAdded; }
    const QList<DmxMapChannel*>& channels() const { return channelItems; }
    // The stored address is one the fixture really holds (not 999, not -1).
    bool hasKnownStoredAddress() const;

    void setName(const QString& name);
    void setSerialNumber(quint64 serialNumber);
    // Replaces the cells by n new ones (n held to 1..512), moving the map
    // address down where the cells would run past the last channel. On the
    // map the new cells take the old ones' place.
    void setNumChannels(int n);
    // 999 stays "no address"; any other value is held so that every cell
    // lies on a channel of the universe.
    void setDmxAddress(int address);
    // Off the map the fixture moves to the address it holds; on the map it
    // stays.
    void setStoredDmxAddress(int address);
    void resetToStoredAddress();
    void setOnMap(bool on);
    void setPlacedOnMap(bool placed);
    void setManuallyAdded(bool manual);

    // Moves every cell by delta channels without changing the map address;
    // the cell the user drags calls it so that the others follow.
    void moveChannels(int delta);
    void setSelected(bool selected);
    bool isAnyChannelSelected() const;
    void selectRedChannel();
    void selectGreenChannel();

    // The label drawn once across the fixture's cells, for the cells' slices.
    const DmxMapFixtureLabel& label(const DmxMapFixtureLabel::Style& style);

public Q_SLOTS:
    void handleChannelDragged(DmxMapChannel* inChannel, int inNewChannel);

Q_SIGNALS:
    void fixtureDataChanged(quint64 outSerialNum);

private:
    // Selects or deselects one cell as the fixture does it: the cell does not
    // hand the change back, and a fixture cell moves in the stacking order.
    void selectCell(DmxMapChannel* cell, bool selected);
    void selectOnly(int index);
    int addressWithinUniverse(int address) const;
    void showCellsOn(DmxMapScene* scene);
    // The name or serial the cells' label shows has changed.
    void refreshCells();
    void deleteChannels();

    QString fixtureName;
    quint64 serial = 0;
    QString serialString;
    int channelCount = 0;
    int storedAddress = NoAddress;
    int mapAddress = 0;
    bool onMap = false;
    bool placedOnMap = false;
    bool manuallyAdded = false;
    QList<DmxMapChannel*> channelItems;
    DmxMapFixtureLabel labelStrip;
};

#endif
