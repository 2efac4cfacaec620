#ifndef VERDALO_TESTS_CONTROLLERPROGRAM_H
#define VERDALO_TESTS_CONTROLLERPROGRAM_H

#include "controllerbar.h"
#include "startedprogram.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

// The started program driving one USB controller that the controller list
// shows by name: finding it there, every channel at one value from the DMX
// page on each effect tick, and the one box its loss brings.
class ControllerProgram : public StartedProgram
{
public:
    // Enough ticks of the default period to say that each one arrived.
    static const int MeasureMs = 800;

    // The uid of the listed controller whose name begins with namePrefix;
    // -1 while none is listed.
    int uidNamed(const QString& namePrefix)
    {
        for (const DisplayDevice* device : manager().getDisplayDevices()) {
            if (device->name().startsWith(namePrefix))
                return device->uid();
        }
        return -1;
    }

    // Once discovered, the controller is listed under name, selected and
    // connected.
    void expectListedAndConnected(const QString& name)
    {
        QTRY_VERIFY(uidNamed(name) >= 0);
        ControllerBar::openControllerList(manager());
        QVERIFY2(ControllerBar::entries(manager()).contains(name),
                 qPrintable(ControllerBar::entries(manager()).join(QLatin1Char('|'))));
        QTRY_COMPARE(manager().getCurrentDeviceUID(), uidNamed(name));
        QVERIFY(manager().getDeviceProperty(uidNamed(name), QStringLiteral("connected")).toBool());
    }

    QTimer* effectTimer() { return VerdaloProTestAccess::effectTimer(*window); }

    // Opens the DMX page and clicks All On at value, as the user does; false
    // when the page did not open.
    bool allOnFromDmxPage(int value)
    {
        window->findChild<QAbstractButton*>(QStringLiteral("DMXButton"))->click();
        BaseFrame* frame = VerdaloProTestAccess::frame(*window, 3);
        if (VerdaloProTestAccess::currentFrame(*window) != frame)
            return false;
        frame->findChild<QSpinBox*>(QStringLiteral("dmxValue_spinBox"))->setValue(value);
        QTest::mouseClick(frame->findChild<QPushButton*>(QStringLiteral("allOnButton")), Qt::LeftButton);
        return true;
    }

    // The effect ticks over MeasureMs. Counted from between two ticks: the
    // send of a tick is done by the time the spy hears its timeout.
    int ticksOverMeasure()
    {
        QSignalSpy ticks(effectTimer(), &QTimer::timeout);
        QTest::qWait(MeasureMs);
        return ticks.count();
    }

    // The fewest ticks MeasureMs must bring at the timer's period.
    int fewestTicks() { return MeasureMs / effectTimer()->interval() / 2; }

    // Once the controller is lost: no controller selected, and however many
    // ticks follow, one critical box naming it.
    void expectReportedOnce(const QString& name, int uid)
    {
        QTRY_COMPARE(manager().getCurrentDeviceUID(), int(DeviceManager::NoControllerUid));
        // Ticks that would still reach the controller.
        QTest::qWait(10 * effectTimer()->interval());

        const QList<Verdalo::Testing::PromptScript::Prompt> asked = user->prompts();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().icon, QMessageBox::Critical);
        QCOMPARE(asked.first().text, QStringLiteral("%1 is no longer available (ID: %2)").arg(name).arg(uid));
    }

    // Reported once as above, and the device left disconnected.
    void expectLostOnce(const QString& name, int uid)
    {
        expectReportedOnce(name, uid);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!manager().getDeviceProperty(uid, QStringLiteral("connected")).toBool());
    }
};

#endif
