/*
 * Keeps, for each column, the width of each row and a sorted count of the widths, so the widest is
 * simply the last key.
 */
#include "addressing/contentwidths.h"

ContentWidths::ContentWidths(int columnCount)
    : columns(columnCount)
{
}

void ContentWidths::set(int row, int column, int width)
{
    if (column < 0 || column >= columns.size() || row < 0)
        return;
    Column& c = columns[column];
    if (row >= c.byRow.size()) {
        c.byRow.resize(row + 1);
    } else {
        // The replaced width leaves the counts first. Rows that resize merely passed over hold an
        // uncounted 0, hence the check against end.
        auto old = c.counts.find(c.byRow.at(row));
        if (old != c.counts.end() && --old.value() == 0)
            c.counts.erase(old);
    }
    c.byRow[row] = width;
    ++c.counts[width];
}

void ContentWidths::clear()
{
    for (Column& c : columns) {
        c.byRow.clear();
        c.counts.clear();
    }
}

int ContentWidths::widest(int column) const
{
    if (column < 0 || column >= columns.size() || columns.at(column).counts.isEmpty())
        return 0;
    return columns.at(column).counts.lastKey();
}
