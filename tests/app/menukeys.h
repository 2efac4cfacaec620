#ifndef VERDALO_TESTS_MENUKEYS_H
#define VERDALO_TESTS_MENUKEYS_H

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QtTest>

// Chooses a menu entry with the keyboard as a user does: Alt and the
// menu's mnemonic open the menu, the entry's mnemonic chooses the entry.
// False when the window did not become active or no menu opened.
inline bool chooseMenuEntry(QMainWindow& window, Qt::Key menuKey, Qt::Key entryKey)
{
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    QTest::keyClick(&window, menuKey, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    QTest::keyClick(menu, entryKey);
    return true;
}

#endif
