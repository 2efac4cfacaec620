#ifndef VERDALO_TESTS_SUPPLYFRAMETESTING_H
#define VERDALO_TESTS_SUPPLYFRAMETESTING_H

#include "common/baseframe.h"
#include "controllers/devicemanager.h"
#include "promptscript.h"
#include "sleeprecorder.h"
#include "supplyconfig/vmqconfigurationframe.h"

#include <QApplication>
#include <QCursor>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWidget>
#include <QtTest>

#include <memory>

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

// What a frame test over the fake facade holds for each case: the waits
// recorded, the user's answers scripted, a controller manager, the frame
// on screen, and the parent of the case's test controllers.
class FrameFixture
{
public:
    std::unique_ptr<Verdalo::Testing::SleepRecorder> sleeps;
    std::unique_ptr<Verdalo::Testing::PromptScript> prompts;
    std::unique_ptr<DeviceManager> manager;
    std::unique_ptr<VMQConfigurationFrame> frame;
    QObject devices;

    template <typename T>
    T* control(const QString& name)
    {
        return SupplyFrameTesting::control<T>(*frame, name);
    }

    // A clean settings store, and the seams in place before anything waits
    // or asks.
    void beginCase()
    {
        QSettings().clear();
        sleeps = std::make_unique<Verdalo::Testing::SleepRecorder>();
        prompts = std::make_unique<Verdalo::Testing::PromptScript>();
    }

    // The frame over the manager, shown; false when it never came on screen.
    bool showFrame()
    {
        frame = std::make_unique<VMQConfigurationFrame>(manager.get(), nullptr);
        frame->show();
        return QTest::qWaitForWindowExposed(frame.get());
    }

    // The frame goes before the manager it uses and the controllers before
    // the seams; every scripted answer must have been asked for and no busy
    // cursor left behind.
    void endCase()
    {
        frame.reset();
        manager.reset();
        qDeleteAll(devices.children());
        QCOMPARE(prompts->unanswered(), 0);
        prompts.reset();
        sleeps.reset();
        QCOMPARE(QApplication::overrideCursor(), static_cast<QCursor*>(nullptr));
    }
};

} // namespace SupplyFrameTesting

#endif
