#ifndef VERDALO_TESTS_SUPPLYFRAMETESTING_H
#define VERDALO_TESTS_SUPPLYFRAMETESTING_H

#include "baseframe.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWidget>
#include <QtTest>

// What the tests of the supply configuration frame look at: its controls
// by object name, the colour its effect puts on every channel, and the node
// count window it opens.
namespace SupplyFrameTesting {

template <typename T>
T* control(QWidget& frame, const QString& name)
{
    T* found = frame.findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// The level of the solid colour on all 512 channels of one tick; -1 when
// the frame filled nothing or the channels differ.
inline int level(BaseFrame& frame)
{
    unsigned char buffer[512] = {};
    int startCode = -1;
    if (frame.fillBuffer(&startCode, buffer, 10, 20, 512, false) != 512 || startCode != 0)
        return -1;
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), 512);
    return bytes == QByteArray(512, bytes.at(0)) ? quint8(bytes.at(0)) : -1;
}

// The first argument of every emission, e.g. the lines of a log signal.
inline QStringList texts(const QSignalSpy& spy)
{
    QStringList lines;
    for (const QList<QVariant>& emission : spy)
        lines << emission.at(0).toString();
    return lines;
}

// The node count window on screen, if any.
inline QTableWidget* shownNodeCountTable()
{
    QTableWidget* table = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<QTableWidget*>(window); found && found->isVisible())
            table = found;
    }
    return table;
}

} // namespace SupplyFrameTesting

#endif
