#ifndef VERDALO_TESTS_MAINWINDOWTESTCASE_H
#define VERDALO_TESTS_MAINWINDOWTESTCASE_H

#include "fakerigcore.h"
#include "startedwindow.h"

#include <QObject>
#include <QSettings>

// The base of the main window's test classes: every test starts from a
// fresh fake facade and empty settings in the program's own scope.
class MainWindowTestCase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useProgramSettingsScope(); }

    void init()
    {
        Verdalo::Testing::FakeRigcore::reset();
        QSettings().clear();
    }
};

#endif
