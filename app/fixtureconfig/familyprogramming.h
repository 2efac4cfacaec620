#ifndef VERDALO_FAMILYPROGRAMMING_H
#define VERDALO_FAMILYPROGRAMMING_H

#include "controllers/devicemanager.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QString>

// Small steps the family pages of the fixture configuration frame and the
// fixed-colour dialog share when they program fixtures.
namespace FamilyProgramming {

// A fixture byte written or read (the value read is not used: it arrives
// as a reply) through the controller manager. Tables of these are plain
// function pointers: the sanitized build misreads member calls made through
// table entries.
using ByteWrite = bool (*)(DeviceManager& manager, quint64 sn, quint8 value);
using ByteRead = bool (*)(DeviceManager& manager, quint64 sn);

template <bool (DeviceManager::*Operation)(quint64, quint8)>
bool writeByte(DeviceManager& manager, quint64 sn, quint8 value)
{
    return (manager.*Operation)(sn, value);
}

template <bool (DeviceManager::*Operation)(quint64, quint8&)>
bool readByte(DeviceManager& manager, quint64 sn)
{
    quint8 value = 0;
    return (manager.*Operation)(sn, value);
}

// The wait cursor for as long as the object lives, on every way out.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The fixture reset the given number of times; each reset waits on its
// own. The result of the first.
inline bool resetFixture(DeviceManager& manager, quint64 sn, int times)
{
    bool first = true;
    for (int i = 0; i < times; ++i) {
        const bool ok = manager.fixtureReset(sn);
        if (i == 0)
            first = ok;
    }
    return first;
}

// The step on every listed fixture that the family test accepts, in list
// order.
template <typename Step>
void forEachListed(const QComboBox* list, bool (*family)(quint64), Step step)
{
    for (int i = 0; i < list->count(); ++i) {
        const quint64 sn = list->itemData(i, Qt::UserRole).toULongLong();
        if (family(sn))
            step(sn);
    }
}

// Serial numbers in the family pages' log lines and questions.
inline QString upperHex(quint64 sn)
{
    return QString::number(sn, 16).toUpper();
}

// A setting is programmed when every setting is, or when what the user
// chose differs from what was read back; a combo box without a current
// item (a reply beyond its list) has nothing to program.
inline bool comboChanged(bool all, const QComboBox* combo, const QLabel* current)
{
    if (combo->currentIndex() < 0)
        return false;
    return all || combo->currentText() != current->text();
}

// The value the curve items stand for: "Normal" 1, "Linear" 0, "Tungsten" 2.
inline quint8 curveValue(int item)
{
    return quint8(item == 0 ? 1 : item == 1 ? 0 : item);
}

// The item that shows a curve value read back.
inline int curveItem(int value)
{
    return value == 0 ? 1 : value == 1 ? 0 : value;
}

} // namespace FamilyProgramming

#endif
