/*
 * Sorts the rows of a source model by text keys that are computed once and kept per source row.
 * The source's signals shift or drop the keys, and lessThan fetches them through sortKey, which
 * fills in the missing ones. The same signals count the changed rows: when too many arrive in one
 * turn of the event loop, the toolkit's dynamic sorting is suspended, and endTurn switches it on
 * again for a single sort.
 */
#include "addressing/sortfilterproxymodel.h"

#include "addressing/dmxmapfixturemodel.h"

#include <QMetaObject>
#include <QRegularExpression>

SortFilterProxyModel::SortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // The toolkit starts with dynamic sorting on; here it stays off until setDynamicSortFilter
    // asks for it.
    QSortFilterProxyModel::setDynamicSortFilter(false);
}

// Pads numbers to ten digits so that comparing texts orders them by value: "1/2" becomes
// "0000000001/0000000002" and sorts before "1/10".
QString SortFilterProxyModel::naturalSortKey(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    QString key = text.simplified();
    int position = 0;
    for (;;) {
        const QRegularExpressionMatch match = digits.match(key, position);
        if (!match.hasMatch())
            break;
        const int start = match.capturedStart(1);
        bool ok = false;
        const qulonglong value = match.captured(1).toULongLong(&ok);
        // The limit, 4294967295, has ten digits, so a padded number is exactly ten characters long
        // and the search goes on right behind it.
        if (ok && value <= 0xFFFFFFFFULL)
            key.replace(start, match.capturedLength(1), QString::asprintf("%010llu", value));
        position = start + 10;
    }
    return key;
}

void SortFilterProxyModel::setSourceModel(QAbstractItemModel* model)
{
    // Without this, signals of the previous source would go on shifting keys that belong to the
    // new one.
    for (QMetaObject::Connection& connection : sourceConnections)
        disconnect(connection);
    forgetAllKeys();
    // Connected before the base class connects, so the keys follow the rows
    // before anything compares the changed or added ones.
    if (model) {
        sourceConnections[0] = connect(model, &QAbstractItemModel::dataChanged, this,
                                       [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                           forgetKeys(topLeft.row(), bottomRight.row());
                                           countChangedRows(bottomRight.row() - topLeft.row() + 1);
                                       });
        sourceConnections[1] = connect(model, &QAbstractItemModel::rowsInserted, this,
                                       [this](const QModelIndex&, int first, int last) {
                                           insertKeys(first, last);
                                           countChangedRows(last - first + 1);
                                       });
        // Removed rows are not counted, since the remaining ones keep their order.
        sourceConnections[2] = connect(model, &QAbstractItemModel::rowsRemoved, this,
                                       [this](const QModelIndex&, int first, int last) { removeKeys(first, last); });
        sourceConnections[3] = connect(model, &QAbstractItemModel::rowsMoved, this, [this]() { forgetAllKeys(); });
        sourceConnections[4] = connect(model, &QAbstractItemModel::modelReset, this, [this]() { forgetAllKeys(); });
        sourceConnections[5] =
            connect(model, &QAbstractItemModel::layoutChanged, this, [this]() { forgetAllKeys(); });
    }
    QSortFilterProxyModel::setSourceModel(model);
}

void SortFilterProxyModel::setDynamicSortFilter(bool enable)
{
    sortsDynamically = enable;
    // While a sort is pending the toolkit's sorting stays off; endTurn then applies the wish
    // stored here.
    if (!sortPending)
        QSortFilterProxyModel::setDynamicSortFilter(enable);
}

// Placing a row costs a few comparisons but also a pass over the whole
// row mapping; beyond a few dozen rows in one turn a single sort is cheaper.
void SortFilterProxyModel::countChangedRows(int rows)
{
    if (!sortsDynamically)
        return;
    // The queued call runs once control is back in the event loop, so one call ends the turn for
    // all changes counted until then.
    if (!turnCounted) {
        turnCounted = true;
        QMetaObject::invokeMethod(this, [this]() { endTurn(); }, Qt::QueuedConnection);
    }
    rowsChangedThisTurn += rows;
    // This runs before the toolkit's own handler, so the batch that crosses the limit is already
    // taken in with dynamic sorting off.
    if (!sortPending && rowsChangedThisTurn > PlacedPerTurn) {
        sortPending = true;
        QSortFilterProxyModel::setDynamicSortFilter(false);
    }
}

void SortFilterProxyModel::endTurn()
{
    turnCounted = false;
    rowsChangedThisTurn = 0;
    if (!sortPending)
        return;
    sortPending = false;
    // Turning the toolkit's dynamic sorting back on sorts the whole list.
    if (sortsDynamically)
        QSortFilterProxyModel::setDynamicSortFilter(true);
}

void SortFilterProxyModel::forgetKeys(int firstRow, int lastRow)
{
    // The keys may be fewer than the source's rows, or none, because sortKey creates them on
    // demand.
    const int last = qMin(lastRow, keyKnown.size() - 1);
    for (int row = qMax(firstRow, 0); row <= last; ++row)
        keyKnown[row] = false;
}

void SortFilterProxyModel::insertKeys(int firstRow, int lastRow)
{
    // Rows past the known keys need no entry yet. Otherwise later keys move along: after inserting
    // rows 3 and 4, the key of the old row 3 is at 5.
    if (firstRow < 0 || firstRow > keys.size() || lastRow < firstRow)
        return;
    const int count = lastRow - firstRow + 1;
    keys.insert(firstRow, count, QString());
    keyKnown.insert(firstRow, count, false);
}

void SortFilterProxyModel::removeKeys(int firstRow, int lastRow)
{
    if (firstRow < 0 || firstRow >= keys.size() || lastRow < firstRow)
        return;
    const int count = qMin(lastRow, keys.size() - 1) - firstRow + 1;
    keys.remove(firstRow, count);
    keyKnown.remove(firstRow, count);
}

void SortFilterProxyModel::forgetAllKeys() const
{
    keys.clear();
    keyKnown.clear();
    // No valid index has column -1, so the next sortKey call starts afresh.
    keyColumn = -1;
}

const QString& SortFilterProxyModel::sortKey(const QModelIndex& sourceIndex) const
{
    const int column = sourceIndex.column();
    if (column != keyColumn) {
        forgetAllKeys();
        keyColumn = column;
    }
    const int row = sourceIndex.row();
    if (row >= keys.size()) {
        // Grown to the full row count at once: lessThan holds a reference to one key while it
        // fetches the other, and growing in between would leave that reference dangling.
        const int rows = qMax(row + 1, sourceModel()->rowCount());
        keys.resize(rows);
        keyKnown.resize(rows);
    }
    if (!keyKnown.at(row)) {
        const QString text = sourceModel()->data(sourceIndex, Qt::DisplayRole).toString();
        keys[row] = column == DmxMapFixtureModel::DmxColumn ? naturalSortKey(text) : text;
        keyKnown[row] = true;
    }
    return keys.at(row);
}

bool SortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Keys are kept for one column at a time, so fetching two columns through sortKey would
    // discard the first key while it is still in use.
    if (left.column() != right.column()) {
        const QString leftText = sourceModel()->data(left, Qt::DisplayRole).toString();
        const QString rightText = sourceModel()->data(right, Qt::DisplayRole).toString();
        return QString::localeAwareCompare(leftText, rightText) < 0;
    }
    return QString::localeAwareCompare(sortKey(left), sortKey(right)) < 0;
}
