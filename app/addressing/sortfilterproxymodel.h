#ifndef VERDALO_SORTFILTERPROXYMODEL_H
#define VERDALO_SORTFILTERPROXYMODEL_H

#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

// The address map's fixture list as the table shows it: the DMX column
// sorts by the numbers in it (2 before 10), every other column by the
// locale's text order, so channel counts sort as text (12 before 3).
//
// Sort keys are kept per source row and computed again only for rows whose
// data changed. While sorting dynamically, a changed or added row moves to
// its place at once by binary search among the others, so a discovery
// report or a reply costs the same however long the list is. When more
// rows than PlacedPerTurn change within one event-loop turn (spreading
// thousands of fixtures, an import), the rest are left where they are and
// the whole list sorts once when the turn is over.
class SortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // Changed rows placed one by one within a turn before the list waits
    // for one sort at the end of it.
    static constexpr int PlacedPerTurn = 64;

    explicit SortFilterProxyModel(QObject* parent);

    // Every run of decimal digits written with ten digits (runs beyond 32
    // bits stay as they are), white space simplified.
    static QString naturalSortKey(const QString& text);

    void setSourceModel(QAbstractItemModel* model) override;

    void setDynamicSortFilter(bool enable);
    bool dynamicSortFilter() const { return sortsDynamically; }

    // True from the change that went beyond PlacedPerTurn until the sort at
    // the end of that turn.
    bool isSortPending() const { return sortPending; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const QString& sortKey(const QModelIndex& sourceIndex) const;
    void forgetKeys(int firstRow, int lastRow);
    void insertKeys(int firstRow, int lastRow);
    void removeKeys(int firstRow, int lastRow);
    void forgetAllKeys() const;
    void countChangedRows(int rows);
    void endTurn();

    // Per source row: the key of the column the keys were made for.
    mutable QVector<QString> keys;
    mutable QVector<bool> keyKnown;
    mutable int keyColumn = -1;
    bool sortsDynamically = false;
    bool turnCounted = false;
    int rowsChangedThisTurn = 0;
    bool sortPending = false;
    QMetaObject::Connection sourceConnections[6];
};

#endif
