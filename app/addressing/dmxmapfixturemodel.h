#ifndef VERDALO_DMXMAPFIXTUREMODEL_H
#define VERDALO_DMXMAPFIXTUREMODEL_H

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelection>
#include <QList>

class DmxMapFixture;

// The address map's fixture list as a table: name, serial number, DMX
// address and channel count, one row per fixture in the order they came.
// Rows off the map drag out as "fixture/x-fixture" records.
class DmxMapFixtureModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static const QString MimeType;
    enum Column { NameColumn, SerialColumn, DmxColumn, ChannelsColumn, ColumnCount };

    explicit DmxMapFixtureModel(QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const QList<DmxMapFixture*>& fixtures() const { return fixtureList; }
    DmxMapFixture* findFixture(quint64 serialNumber) const;
    int rowOfFixture(quint64 serialNumber) const;
    bool addFixture(DmxMapFixture* fixture);
    bool removeFixture(DmxMapFixture* fixture);
    void clear();
    // Channel claims beyond the first on each channel, by the addresses the
    // fixtures hold; 65,535 at most.
    quint16 countOverlappingChannels() const;
    // Fixtures that hold no known address; 65,535 at most.
    quint16 countUnprogrammedFixtures() const;

public Q_SLOTS:
    void handleMapSelectionChanged();
    void handleFixureDataChanged(quint64 inSerialNum);

Q_SIGNALS:
    void fixtureSelectionChanged(QItemSelection outSelection, bool outSelected);

private:
    QString dmxText(const DmxMapFixture* fixture) const;

    QList<DmxMapFixture*> fixtureList;
    // Row of each listed serial, for lookups by key as the list grows.
    QHash<quint64, int> rowBySerial;
    // Brings the rows of the fixtures from row on up to date.
    void reindexFrom(int row);
};

#endif
