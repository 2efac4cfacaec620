/*
 * Reads the frame's table as text and clicks its buttons, finding both by object name, so the
 * names used here must match those in the frame.
 */
#ifndef VERDALO_TESTS_SERIALNUMBERFRAMETESTING_H
#define VERDALO_TESTS_SERIALNUMBERFRAMETESTING_H

#include "addressing/serialnumberframe.h"

#include <QAbstractButton>
#include <QFile>
#include <QStringList>
#include <QTableWidget>
#include <QtTest>

// What the user sees of the serial-number frame.
namespace SerialNumberFrameView {

inline QTableWidget* table(SerialNumberFrame& frame)
{
    return frame.findChild<QTableWidget*>(QStringLiteral("snTableWidget"));
}

inline QAbstractButton* button(SerialNumberFrame& frame, const char* name)
{
    // Null when no button has this name, and click() dereferences its argument, so a wrong name
    // crashes the test.
    return frame.findChild<QAbstractButton*>(QLatin1String(name));
}

// Each row's cells joined by "|", in the table's column order.
inline QStringList rows(SerialNumberFrame& frame)
{
    QTableWidget* t = table(frame);
    QStringList list;
    for (int row = 0; row < t->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < t->columnCount(); ++column) {
            const QTableWidgetItem* item = t->item(row, column);
            // A cell without an item is marked, which keeps it apart from one whose text is empty.
            cells << (item ? item->text() : QStringLiteral("(none)"));
        }
        list << cells.join(QLatin1Char('|'));
    }
    return list;
}

inline void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short or failed write also gives false, since write() returns the count taken or -1.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace SerialNumberFrameView

#endif
