#ifndef VERDALO_TESTS_MAPTESTWINDOW_H
#define VERDALO_TESTS_MAPTESTWINDOW_H

#include "addressing/dmxmapwidget.h"
#include "controllers/devicemanager.h"
#include "fakerigcore.h"
#include "fixturelisttestbed.h"
#include "promptscript.h"

#include <QAction>
#include <QSettings>
#include <QtTest>

#include <memory>

// The address map window as its controller makes it: over a controller
// manager on the fake device library, with the fixture list set as its
// table model, and a scripted user.
struct MapWindow {
    MapWindow()
    {
        Verdalo::Testing::FakeRigcore::reset();
        manager = std::make_unique<DeviceManager>();
        window = std::make_unique<DmxMapWidget>(manager.get(), nullptr);
        window->setTableModel(&list.proxy);
    }

    ~MapWindow()
    {
        window.reset();
        manager.reset();
    }

    bool show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }

    QAction* action(const char* name) const { return window->findChild<QAction*>(QLatin1String(name)); }

    template <typename T>
    T* widget(const char* name) const
    {
        return window->findChild<T*>(QLatin1String(name));
    }

    Verdalo::Testing::PromptScript user;
    FixtureList list;
    std::unique_ptr<DeviceManager> manager;
    std::unique_ptr<DmxMapWidget> window;
};

#endif
