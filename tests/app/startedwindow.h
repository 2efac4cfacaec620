#ifndef VERDALO_TESTS_STARTEDWINDOW_H
#define VERDALO_TESTS_STARTEDWINDOW_H

#include "controllers/devicemanager.h"
#include "devicemanagertestaccess.h"
#include "mainwindow/mainwindow.h"
#include "programsettingsscope.h"
#include "recordingframe.h"
#include "testcontrollers.h"
#include "verdaloprotestaccess.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QTextEdit>

// Tests set the program's settings scope before they write settings, so
// that the window they build reads what they wrote.
inline void useProgramSettingsScope()
{
    Verdalo::Testing::enterProgramSettingsScope();
}

// A main window started as the program starts it (constructed, init run,
// not shown) over the fake facade; or only constructed, for a test that
// sets something up before init.
class StartedWindow
{
public:
    explicit StartedWindow(bool runInit = true)
    {
        if (runInit)
            window.init();
    }

    DeviceManager& manager() { return *VerdaloProTestAccess::manager(window); }

    // The frame buttons by id, then the map button as id 7.
    QAbstractButton* button(int id)
    {
        static const char* const names[] = {"fixedColor_Button",  "washRainbow_Button", "streak_Button",
                                            "DMXButton",          "VMQButton",          "programming_Button",
                                            "SNButton",           "mapFixturesButton"};
        return window.findChild<QAbstractButton*>(QLatin1String(names[id]));
    }

    // "0123456M" with "-" for each disabled button, by the button's own flag.
    QString enabledButtons()
    {
        QString text;
        for (int id = 0; id <= 7; ++id)
            text += button(id)->testAttribute(Qt::WA_ForceDisabled) ? QLatin1Char('-')
                                                                    : QLatin1Char(id == 7 ? 'M' : char('0' + id));
        return text;
    }

    QStringList logLines()
    {
        const QString text = window.findChild<QTextEdit*>(QStringLiteral("logger"))->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    // Puts recording frames in place of the frames 0 to 3.
    void recordEffectFrames()
    {
        for (int index = 0; index < 4; ++index) {
            recorders[index] = new RecordingFrame(index, &journal, &window);
            VerdaloProTestAccess::replaceFrame(window, index, recorders[index]);
        }
    }

    // A controller as discovery and the selection leave it: announced,
    // selected, connected on its first output; the frames usable.
    int selectController(quint32 interfaceType, quint32 deviceType, int outputs = 2)
    {
        auto* device = Verdalo::Testing::addTestController(&controllers, interfaceType, deviceType, outputs);
        known << device->getUid();
        DeviceManagerTestAccess::setKnownControllers(manager(), known);
        DeviceManagerTestAccess::select(manager(), device->getUid(), true);
        DeviceManagerTestAccess::selectOutputs(manager(), 0, false);
        Q_EMIT manager().enableCenterFrame(true);
        return device->getUid();
    }

    void selectAllSupplies()
    {
        DeviceManagerTestAccess::select(manager(), DeviceManager::AllSuppliesUid, true);
        Q_EMIT manager().enableCenterFrame(true);
    }

    // Declared first: the controllers must outlive the window, whose
    // controller manager still asks about them while it is destroyed.
    QObject controllers;
    QList<int> known;
    VerdaloPro window;
    QStringList journal;
    RecordingFrame* recorders[4] = {};
};

#endif
