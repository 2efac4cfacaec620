#include "addressing/dmxmapfixturemodel.h"

#include "addressing/dmxmapfixture.h"

#include <QBrush>
#include <QColor>
#include <QDataStream>
#include <QDebug>
#include <QFont>
#include <QMimeData>

#include <algorithm>

const QString DmxMapFixtureModel::MimeType = QStringLiteral("fixture/x-fixture");

namespace {

const QChar Delta(0x0394);
const int CountLimit = 65535;

quint16 saturated(int count)
{
    return quint16(std::min(count, CountLimit));
}

} // namespace

DmxMapFixtureModel::DmxMapFixtureModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// A table: the rows have no children, or a view that asks would find the
// whole list again beneath every row.
int DmxMapFixtureModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : fixtureList.size();
}

int DmxMapFixtureModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QString DmxMapFixtureModel::dmxText(const DmxMapFixture* fixture) const
{
    if (fixture->storedDmxAddress() == DmxMapFixture::NoAddress && !fixture->isOnMap())
        return QStringLiteral("?");
    QString text = QString::number(fixture->dmxAddress() + 1);
    if (fixture->storedDmxAddress() != fixture->dmxAddress())
        text += QLatin1Char(' ') + Delta;
    return text;
}

QVariant DmxMapFixtureModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= fixtureList.size())
        return QVariant();
    const DmxMapFixture* fixture = fixtureList.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return fixture->name();
        case SerialColumn:
            return fixture->serialNumberString();
        case DmxColumn:
            return dmxText(fixture);
        case ChannelsColumn:
            return QString::number(fixture->numChannels());
        default:
            return QVariant();
        }
    case Qt::ToolTipRole:
        // The whole name, for a Name column narrower than the longest.
        return index.column() == NameColumn ? QVariant(fixture->name()) : QVariant();
    case Qt::FontRole:
        return QFont();
    case Qt::BackgroundRole:
        return fixture->isOnMap() ? QVariant(QColor(220, 220, 220)) : QVariant();
    default:
        return QVariant();
    }
}

bool DmxMapFixtureModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= fixtureList.size() || index.column() != ChannelsColumn
        || role != Qt::EditRole)
        return false;
    bool isNumber = false;
    const int channels = value.toInt(&isNumber);
    if (!isNumber || channels < 1 || channels > DmxMapFixture::UniverseChannels)
        return false;
    fixtureList.at(index.row())->setNumChannels(channels);
    emit dataChanged(index, index);
    return true;
}

QVariant DmxMapFixtureModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return tr("Name");
    case SerialColumn:
        return tr("Serial #");
    case DmxColumn:
        return tr("DMX");
    case ChannelsColumn:
        return tr("Channels");
    default:
        return QVariant();
    }
}

QStringList DmxMapFixtureModel::mimeTypes() const
{
    return {MimeType};
}

QMimeData* DmxMapFixtureModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray records;
    QDataStream stream(&records, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    QByteArray text;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.column() != NameColumn || index.row() >= fixtureList.size())
            continue;
        const DmxMapFixture* fixture = fixtureList.at(index.row());
        stream << quint64(fixture->serialNumber()) << qint32(fixture->numChannels());
        text += fixture->name().toLatin1() + '\t' + fixture->serialNumberString().toLatin1() + '\t'
            + QByteArray::number(fixture->storedDmxAddress()) + '\n';
    }
    auto* mime = new QMimeData;
    mime->setData(MimeType, records);
    mime->setData(QStringLiteral("text/plain"), text);
    return mime;
}

bool DmxMapFixtureModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid())
        return false;
    const int rows = fixtureList.size();
    if (count == -1)
        count = rows;
    if (row >= rows || qint64(row) + count <= 0)
        return false;
    const int first = std::max(row, 0);
    const int last = int(std::min<qint64>(qint64(row) + count - 1, rows - 1));
    if (last < first)
        return false;
    beginRemoveRows(QModelIndex(), first, last);
    for (int r = last; r >= first; --r) {
        DmxMapFixture* fixture = fixtureList.takeAt(r);
        rowBySerial.remove(fixture->serialNumber());
        disconnect(fixture, &DmxMapFixture::fixtureDataChanged, this, &DmxMapFixtureModel::handleFixureDataChanged);
    }
    reindexFrom(first);
    endRemoveRows();
    return true;
}

Qt::ItemFlags DmxMapFixtureModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= fixtureList.size())
        return Qt::ItemIsDropEnabled;
    const DmxMapFixture* fixture = fixtureList.at(index.row());
    if (fixture->isOnMap())
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (index.column() == ChannelsColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

DmxMapFixture* DmxMapFixtureModel::findFixture(quint64 serialNumber) const
{
    const int row = rowOfFixture(serialNumber);
    return row < 0 ? nullptr : fixtureList.at(row);
}

int DmxMapFixtureModel::rowOfFixture(quint64 serialNumber) const
{
    return rowBySerial.value(serialNumber, -1);
}

void DmxMapFixtureModel::reindexFrom(int row)
{
    for (int r = row; r < fixtureList.size(); ++r)
        rowBySerial.insert(fixtureList.at(r)->serialNumber(), r);
}

bool DmxMapFixtureModel::addFixture(DmxMapFixture* fixture)
{
    if (rowBySerial.contains(fixture->serialNumber()))
        return false;
    const int row = fixtureList.size();
    beginInsertRows(QModelIndex(), row, row);
    fixtureList.append(fixture);
    rowBySerial.insert(fixture->serialNumber(), row);
    connect(fixture, &DmxMapFixture::fixtureDataChanged, this, &DmxMapFixtureModel::handleFixureDataChanged);
    endInsertRows();
    return true;
}

bool DmxMapFixtureModel::removeFixture(DmxMapFixture* fixture)
{
    const int row = rowOfFixture(fixture->serialNumber());
    if (row < 0)
        return false;
    disconnect(fixture, &DmxMapFixture::fixtureDataChanged, this, &DmxMapFixtureModel::handleFixureDataChanged);
    if (fixtureList.at(row) != fixture) {
        qDebug().noquote() << QStringLiteral("Failed to find expected item %1").arg(fixture->serialNumberString());
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    fixtureList.removeAt(row);
    rowBySerial.remove(fixture->serialNumber());
    reindexFrom(row);
    endRemoveRows();
    return true;
}

void DmxMapFixtureModel::clear()
{
    if (fixtureList.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, fixtureList.size() - 1);
    const QList<DmxMapFixture*> doomed = fixtureList;
    fixtureList.clear();
    rowBySerial.clear();
    qDeleteAll(doomed);
    endRemoveRows();
}

quint16 DmxMapFixtureModel::countOverlappingChannels() const
{
    int claims[DmxMapFixture::UniverseChannels] = {};
    int overlaps = 0;
    for (const DmxMapFixture* fixture : fixtureList) {
        if (!fixture->hasKnownStoredAddress())
            continue;
        const int first = fixture->storedDmxAddress();
        const int end = std::min(first + fixture->numChannels(), int(DmxMapFixture::UniverseChannels));
        for (int channel = first; channel < end; ++channel) {
            if (claims[channel] != 0)
                ++overlaps;
            ++claims[channel];
        }
    }
    return saturated(overlaps);
}

quint16 DmxMapFixtureModel::countUnprogrammedFixtures() const
{
    const int count = int(std::count_if(fixtureList.cbegin(), fixtureList.cend(), [](const DmxMapFixture* fixture) {
        return fixture->storedDmxAddress() == DmxMapFixture::NoAddress
            || fixture->storedDmxAddress() == DmxMapFixture::NotRead;
    }));
    return saturated(count);
}

void DmxMapFixtureModel::handleMapSelectionChanged()
{
    for (int row = 0; row < fixtureList.size(); ++row) {
        DmxMapFixture* fixture = fixtureList.at(row);
        if (!fixture->isOnMap())
            continue;
        const QItemSelection rowSelection(index(row, NameColumn), index(row, ChannelsColumn));
        emit fixtureSelectionChanged(rowSelection, fixture->isAnyChannelSelected());
    }
}

void DmxMapFixtureModel::handleFixureDataChanged(quint64 inSerialNum)
{
    const int row = rowOfFixture(inSerialNum);
    if (row >= 0)
        emit dataChanged(index(row, NameColumn), index(row, ChannelsColumn));
}
