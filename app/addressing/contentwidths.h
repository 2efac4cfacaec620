#ifndef VERDALO_CONTENTWIDTHS_H
#define VERDALO_CONTENTWIDTHS_H

#include <QMap>
#include <QVector>

// The widest cell of each column of a table that grows row by row, kept
// up to date per changed cell, so that fitting the columns to their
// contents costs the same for the ten-thousandth row as for the first
// (instead of measuring every row again).
class ContentWidths
{
public:
    explicit ContentWidths(int columns);

    // The width the cell (row, column) needs now; rows are added at the end.
    void set(int row, int column, int width);
    void clear();
    // The widest cell of the column; 0 while it has none.
    int widest(int column) const;

private:
    struct Column
    {
        QVector<int> byRow;
        // How many cells have each width: the widest survives a narrower
        // replacement of one of them.
        QMap<int, int> counts;
    };

    QVector<Column> columns;
};

#endif
