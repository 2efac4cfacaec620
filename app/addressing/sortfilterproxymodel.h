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
// data changed. Rows do not move on every change: the fixture table sorts
// once per event-loop turn after changes, and rows added while the proxy
// sorts dynamically take their place on the next turn, so spreading
// thousands of fixtures costs one sort rather than one per fixture.
class SortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SortFilterProxyModel(QObject* parent);

    // Every run of decimal digits written with ten digits (runs beyond 32
    // bits stay as they are), white space simplified.
    static QString naturalSortKey(const QString& text);

    void setSourceModel(QAbstractItemModel* model) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Hides the toolkit's own dynamic sorting, which moves a row at every
    // change of its data; see the class comment.
    void setDynamicSortFilter(bool enable);
    bool dynamicSortFilter() const { return sortsDynamically; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const QString& sortKey(const QModelIndex& sourceIndex) const;
    void forgetKeys(int firstRow, int lastRow);
    void forgetAllKeys() const;
    void scheduleSort();
    void sortIfScheduled();

    // Per source row: the key of the column the keys were made for.
    mutable QVector<QString> keys;
    mutable QVector<bool> keyKnown;
    mutable int keyColumn = -1;
    bool sortsDynamically = false;
    bool sortScheduled = false;
    QMetaObject::Connection sourceConnections[6];
};

#endif
