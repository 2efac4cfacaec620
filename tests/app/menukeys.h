#ifndef VERDALO_TESTS_MENUKEYS_H
#define VERDALO_TESTS_MENUKEYS_H

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QtTest>

// Opens a menu of the window's menu bar with Alt and the menu's mnemonic,
// as a user does; null when the window did not become active or no menu
// opened.
inline QMenu* openMenu(QMainWindow& window, Qt::Key menuKey)
{
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        return nullptr;
    QTest::keyClick(&window, menuKey, Qt::AltModifier);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Opens the menu and chooses the entry with its mnemonic. False when no
// menu opened.
inline bool chooseMenuEntry(QMainWindow& window, Qt::Key menuKey, Qt::Key entryKey)
{
    QMenu* menu = openMenu(window, menuKey);
    if (!menu)
        return false;
    QTest::keyClick(menu, entryKey);
    return true;
}

#endif
