// The program over the real device library with a simulated Enttec-protocol
// widget on the in-process chip bus: the widget is listed and connected on
// its own, every effect tick reaches it as a DMX message byte for byte, an
// older firmware is offered and uploaded from the image beside the program,
// the output period of the options reaches the widget, a widget pulled
// out ends in one message box, and one pulled out and plugged in again,
// round after round, is connected again by a refresh. The waits are
// recorded, not spent, but for the widget run as enttec-sim on a chip bus
// folder.

#include "common/baseframe.h"
#include "enttecwidgetpeer.h"
#include "fakeftdibus.h"
#include "rigcore.h"
#include "sleeprecorder.h"
#include "startedprogram.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Verdalo::Testing;
using Verdalo::Ftdi::FT_IO_ERROR;

namespace {

const QString Offer = QStringLiteral("Newer Portiva Pro firmware version available");
const QString Success = QStringLiteral("Update Successful");
const QString Failure = QStringLiteral("Update Failed");
const QString Unavailable = QStringLiteral("Rigcore Update");

// One widget on the bus, in place before the program starts.
struct Widget {
    FakeFtdiBus bus;
    FakeFtdiChip& chip;
    EnttecWidgetPeer peer;

    Widget(quint32 serial, quint16 firmware)
        : chip(bus.addChip())
    {
        chip.setDescription("DMX USB PRO");
        peer.serial = serial;
        peer.firmwareVersion = firmware;
        chip.setPeer(&peer);
    }
};

// The widget's uid among the program's devices; -1 while it has none.
int widgetUid(DeviceManager& manager, quint32 serial)
{
    const quint64 wanted = (Q_UINT64_C(0x454E) << 32) | serial;
    for (int uid : manager.listDevicesIDs()) {
        if (manager.getDeviceProperty(uid, QStringLiteral("device_type")).toInt() == 7
            && manager.getDeviceProperty(uid, QStringLiteral("serial_number")).toULongLong() == wanted)
            return uid;
    }
    return -1;
}

// A widget on the bus and the program beside it, the waits recorded.
struct WidgetRun {
    Widget widget;
    SleepRecorder sleeps;
    StartedProgram program;
    int uid = -1;

    WidgetRun(quint32 serial, quint16 firmware) : widget(serial, firmware) {}

    // Starts the program; true once it has found the widget and selected it.
    bool startSelecting()
    {
        if (!program.start() || !program.openWindow())
            return false;
        DeviceManager& manager = program.manager();
        return QTest::qWaitFor([&] { return (uid = widgetUid(manager, widget.peer.serial)) >= 0; })
            && QTest::qWaitFor([&] { return manager.getCurrentDeviceUID() == uid; });
    }
};

// A widget that can be pulled out and plugged in again.
class PluggableWidget
{
public:
    virtual ~PluggableWidget() = default;
    // True once the widget is on the bus and answers.
    virtual bool plugIn() = 0;
    // Takes the widget off the bus; the DMX frames the host sent it since
    // it was plugged in, -1 when it was not in.
    virtual int pull() = 0;
    // Whether a DMX frame from the host has reached it since it was
    // plugged in.
    virtual bool receiving() = 0;
};

// On the in-process bus from the start, the waits recorded.
class BusWidget : public PluggableWidget
{
public:
    explicit BusWidget(quint32 serial) : widget(serial, 0x0203) {}

    bool plugIn() override
    {
        if (!in)
            widget.bus.plugIn(widget.chip);
        in = true;
        return true;
    }

    int pull() override
    {
        if (!in)
            return -1;
        widget.bus.unplug(widget.chip);
        in = false;
        const int frames = widget.peer.hostFrames();
        widget.peer.resetCounts();
        return frames;
    }

    bool receiving() override { return widget.peer.hostFrames() > 0; }

private:
    Widget widget;
    SleepRecorder sleeps;
    bool in = true;
};

// enttec-sim on a socket of a chip bus folder, which the program is started
// with: pulled out, the process ends and its socket goes; plugged in, a new
// process answers on the same socket. The waits are spent.
class SocketWidget : public PluggableWidget
{
public:
    explicit SocketWidget(quint32 serial) : serialText(QString::number(serial, 16))
    {
        qputenv("VERDALO_FTDI_BUS", QFile::encodeName(folder.path()));
    }

    ~SocketWidget() override
    {
        pull();
        qunsetenv("VERDALO_FTDI_BUS");
    }

    bool plugIn() override
    {
        if (!folder.isValid())
            return false;
        framesArrived = false;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(ENTTEC_SIM), {QStringLiteral("--socket"), folder.filePath(QStringLiteral("widget.sock")),
                                                   QStringLiteral("--serial"), QStringLiteral("0x") + serialText,
                                                   QStringLiteral("--report-first-frame")});
        return process.waitForReadyRead(10000) && process.readLine().trimmed() == "ready";
    }

    int pull() override
    {
        if (process.state() == QProcess::NotRunning)
            return -1;
        process.terminate();
        if (!process.waitForFinished(10000))
            return -1;
        // "output N host N out N"
        const QList<QByteArray> words = process.readAll().simplified().split(' ');
        const int at = words.indexOf("host");
        return at >= 0 && at + 1 < words.size() ? words.at(at + 1).toInt() : -1;
    }

    // enttec-sim says so once, on its first frame from the host.
    bool receiving() override
    {
        while (!framesArrived && process.canReadLine())
            framesArrived = process.readLine().trimmed() == "receiving";
        return framesArrived;
    }

private:
    QTemporaryDir folder;
    QString serialText;
    QProcess process;
    bool framesArrived = false;
};

QByteArray image()
{
    QByteArray bytes(6144, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13 + 1);
    return bytes;
}

} // namespace

class EnttecEndToEndTest : public QObject
{
    Q_OBJECT

    QString startFolder;
    std::unique_ptr<QTemporaryDir> place;

    // The program's working folder, with the firmware image beside it or not.
    bool enterFolder(bool withImage)
    {
        place = std::make_unique<QTemporaryDir>();
        if (!place->isValid() || !QDir::setCurrent(place->path()))
            return false;
        if (!withImage)
            return true;
        if (!QDir(place->path()).mkpath(QStringLiteral("PVProFirmware")))
            return false;
        QFile file(place->path() + QStringLiteral("/PVProFirmware/rdm_203.bin"));
        return file.open(QIODevice::WriteOnly) && file.write(image()) == 6144;
    }

    static QString firmwareLabel(StartedProgram& program)
    {
        auto* label = program.window->findChild<QLabel*>(QStringLiteral("firmwareVersionLabel"));
        return label ? label->text() : QStringLiteral("(no label)");
    }

private Q_SLOTS:
    void initTestCase() { startFolder = QDir::currentPath(); }

    void cleanup()
    {
        QDir::setCurrent(startFolder);
        place.reset();
    }

    void listedConnectedAndTicking()
    {
        WidgetRun run(0xE001, 0x0203);
        QVERIFY2(run.startSelecting(), qPrintable(run.program.rig.errorText()));
        Widget& widget = run.widget;
        StartedProgram& program = run.program;
        DeviceManager& manager = program.manager();
        const int uid = run.uid;
        QVERIFY(widget.chip.isOpen());
        QVERIFY(manager.getDeviceProperty(uid, QStringLiteral("connected")).toBool());
        QVERIFY2(manager.currentControllerText().contains(QStringLiteral("Portiva Pro SN: 0000e001")),
                 qPrintable(manager.currentControllerText()));
        QCOMPARE(firmwareLabel(program), QStringLiteral("Portiva Pro v2.3"));
        QVERIFY(!program.user->titles().contains(Offer));

        // The frame handed over for one tick reaches the widget as it is.
        for (int seed = 1; seed <= 3; ++seed) {
            QByteArray frame(512, '\0');
            for (int i = 0; i < frame.size(); ++i)
                frame[i] = char(i * seed + 5);
            widget.peer.clearMessages();
            manager.sendBuffer(0, reinterpret_cast<const uchar*>(frame.constData()), frame.size());
            QCOMPARE(widget.peer.labels(), QList<quint8>({6}));
            QCOMPARE(widget.peer.messages().first().data, QByteArray(1, '\0') + frame);
        }

        // The window's own ticks each send one DMX message.
        widget.peer.clearMessages();
        for (int tick = 0; tick < 3; ++tick)
            VerdaloProTestAccess::tick(*program.window);
        QCOMPARE(widget.peer.labels(), QList<quint8>({6, 6, 6}));
        for (const EnttecWidgetPeer::Message& message : widget.peer.messages())
            QCOMPARE(message.data.at(0), '\0');
        QTRY_VERIFY(widget.peer.dmxFrames().size() >= 6);

        QCOMPARE(program.close(), 0);
    }

    // The tick renders its frame straight into the widget's message. What
    // goes out is what the effect renders into a cleared frame: no channel
    // of an earlier, wider frame is left behind when the range narrows, and
    // a frame sent by hand in between changes nothing.
    void ticksRenderIntoTheWidgetsMessage()
    {
        WidgetRun run(0xE006, 0x0203);
        QVERIFY2(run.startSelecting(), qPrintable(run.program.rig.errorText()));
        VerdaloPro& window = *run.program.window;
        DeviceManager& manager = run.program.manager();
        EnttecWidgetPeer& peer = run.widget.peer;
        VerdaloProTestAccess::useTimer(window, false);
        QVERIFY(manager.effectFrameBuffer());

        BaseFrame* frame = VerdaloProTestAccess::currentFrame(window);
        QVERIFY(frame);
        const auto rendered = [&] {
            QByteArray channels(512, '\0');
            int startCode = -1;
            const int length = frame->fillBuffer(&startCode, reinterpret_cast<uchar*>(channels.data()),
                                                 manager.getStartDmx(), manager.getEndDmx(), manager.getFrameSize(),
                                                 manager.isReducedFrame());
            return QByteArray(1, char(startCode)) + channels.left(length);
        };
        const auto tickSends = [&](const QByteArray& expected) {
            peer.clearMessages();
            VerdaloProTestAccess::tick(window);
            return peer.messages().size() == 1 && peer.messages().first().label == 6
                && peer.messages().first().data == expected;
        };

        QVERIFY(QMetaObject::invokeMethod(&manager, "handleDmxRangeChanged", Q_ARG(int, 0), Q_ARG(int, 511)));
        const QByteArray wide = rendered();
        QCOMPARE(wide.size(), 513);
        QVERIFY2(wide.mid(1 + 100).count('\0') < 412, "the effect lights channels past the narrower range");
        QVERIFY(tickSends(wide));

        QVERIFY(QMetaObject::invokeMethod(&manager, "handleDmxRangeChanged", Q_ARG(int, 10), Q_ARG(int, 99)));
        const QByteArray narrow = rendered();
        QCOMPARE(narrow.mid(1 + 100), QByteArray(narrow.size() - 101, '\0'));
        QVERIFY(tickSends(narrow));

        const QByteArray byHand(512, '\x5a');
        manager.sendBuffer(0, reinterpret_cast<const uchar*>(byHand.constData()), byHand.size());
        QVERIFY(tickSends(narrow));
        QCOMPARE(run.program.close(), 0);
    }

    void firmwareOffer_data()
    {
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<quint32>("serial");
        QTest::newRow("image beside the program") << true << 0xE002u;
        QTest::newRow("image missing") << false << 0xE003u;
    }

    void firmwareOffer()
    {
        QFETCH(bool, withImage);
        QFETCH(quint32, serial);
        QVERIFY(enterFolder(withImage));
        Widget widget(serial, 0x0202);
        widget.peer.uploadedVersion = 0x0203;
        SleepRecorder sleeps;
        QSignalSpy progress(&ZRRigcore::Rigcore::Instance(), &ZRRigcore::Rigcore::updateFirmwareProgress);
        StartedProgram program;
        QVERIFY2(program.start(), qPrintable(program.rig.errorText()));
        program.user->answerButton(QMessageBox::Yes);
        program.user->answerButton(QMessageBox::Ok);
        QVERIFY(program.openWindow());
        DeviceManager& manager = program.manager();

        QTRY_VERIFY(program.user->titles().contains(withImage ? Success : Failure));
        const QList<PromptScript::Prompt> prompts = program.user->prompts();
        QCOMPARE(prompts.size(), 2);
        QCOMPARE(prompts.at(0).title, Offer);
        QCOMPARE(prompts.at(0).text, QStringLiteral("Your Portiva Pro has firmware version 2.2.\n\nThe latest version "
                                                     "is 2.3.\n\nWould you like to update?"));
        const int uid = widgetUid(manager, serial);
        QVERIFY(uid >= 0);
        if (withImage) {
            QCOMPARE(widget.peer.pagesTaken(), 96);
            QCOMPARE(widget.peer.image(), image());
            QCOMPARE(progress.count(), 96);
            QCOMPARE(progress.last().at(0).toInt(), 100);
            QCOMPARE(prompts.at(1).text, QStringLiteral("Your Portiva Pro has been successfully updated to version 2.3."));
            QTRY_COMPARE(firmwareLabel(program), QStringLiteral("Portiva Pro v2.3"));
            QVERIFY(sleeps.waits().contains(3000));
        } else {
            QCOMPARE(widget.peer.labels().count(2), 0);
            QCOMPARE(progress.count(), 0);
            QCOMPARE(firmwareLabel(program), QStringLiteral("Portiva Pro v2.2"));
        }
        QVERIFY2(widget.chip.isOpen(), "the widget stays connected");
        QCOMPARE(manager.getCurrentDeviceUID(), uid);
        QVERIFY(!manager.isPaused());
        QCOMPARE(program.close(), 0);
    }

    void optionsSetTheOutputPeriod()
    {
        WidgetRun run(0xE004, 0x0203);
        run.widget.peer.setOutputRate(10);
        QVERIFY2(run.startSelecting(), qPrintable(run.program.rig.errorText()));
        Widget& widget = run.widget;
        StartedProgram& program = run.program;

        program.user->answerDialog(QDialog::Accepted, [](QDialog* dialog) {
            dialog->findChild<QSpinBox*>(QStringLiteral("refreshDelaySpinbox"))->setValue(40);
            dialog->done(QDialog::Accepted);
        });
        QVERIFY(QMetaObject::invokeMethod(program.window.get(), "doOptionsAction"));
        QCOMPARE(widget.peer.outputRate(), quint8(25));
        QCOMPARE(widget.peer.messages().last().label, quint8(4));
        QCOMPARE(VerdaloProTestAccess::effectTimer(*program.window)->interval(), 40);
        QCOMPARE(program.close(), 0);
    }

    // The widget pulled out and plugged in again, round after round, on the
    // in-process bus and as enttec-sim on a chip bus folder, then the list
    // refreshed: after each refresh the widget is connected again and the
    // effect's frames reach it. The program notices the pull on its next
    // frame (one box), before or after the widget is back, or not at all
    // when no frame went out in between; a refresh while the widget is out
    // leaves it not connected until the next one.
    void replugRounds_data()
    {
        QTest::addColumn<bool>("socketFolder");
        QTest::addColumn<QString>("order");
        // The device library keeps its devices for the process: a widget of
        // its own per row.
        QTest::addColumn<quint32>("serial");
        const QList<QPair<const char*, QString>> orders{
            {"box, plugged in, refresh", QStringLiteral("box plug refresh")},
            {"plugged in at once, box, refresh", QStringLiteral("plug box refresh")},
            {"no frame in between: plugged in, refresh", QStringLiteral("quiet plug refresh")},
            {"box, refresh too early, plugged in, refresh", QStringLiteral("box refresh absent plug refresh")},
        };
        quint32 serial = 0xE010;
        for (bool socketFolder : {false, true}) {
            for (const auto& order : orders) {
                QTest::addRow("%s, %s", socketFolder ? "enttec-sim" : "in-process bus", order.first)
                    << socketFolder << order.second << serial++;
            }
        }
    }

    void replugRounds()
    {
        QFETCH(bool, socketFolder);
        QFETCH(QString, order);
        QFETCH(quint32, serial);
        std::unique_ptr<PluggableWidget> widget;
        if (socketFolder)
            widget = std::make_unique<SocketWidget>(serial);
        else
            widget = std::make_unique<BusWidget>(serial);
        QVERIFY(widget->plugIn());
        StartedProgram program;
        QVERIFY2(program.start(), qPrintable(program.rig.errorText()));
        QVERIFY(program.openWindow());
        VerdaloPro& window = *program.window;
        DeviceManager& manager = program.manager();
        int uid = -1;
        QTRY_VERIFY_WITH_TIMEOUT((uid = widgetUid(manager, serial)) >= 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(manager.getCurrentDeviceUID(), uid, 20000);

        // Each round with enttec-sim spends the device library's waits.
        const int rounds = socketFolder ? 3 : 5;
        int boxes = 0;
        for (int round = 0; round < rounds; ++round) {
            const QString when = QStringLiteral("round %1: ").arg(round);
            // Some ticks reach the widget before it goes.
            QTRY_VERIFY2_WITH_TIMEOUT(widget->receiving(), qPrintable(when + QStringLiteral("no frame")), 20000);
            program.user->answerButton(QMessageBox::Ok);
            const bool quiet = order.startsWith(QLatin1String("quiet"));
            if (quiet)
                VerdaloProTestAccess::useTimer(window, false);
            const int frames = widget->pull();
            QVERIFY2(frames > 0, qPrintable(when + QString::number(frames)));
            for (const QString& step : order.split(QLatin1Char(' '))) {
                if (step == QLatin1String("plug")) {
                    QVERIFY(widget->plugIn());
                } else if (step == QLatin1String("box")) {
                    ++boxes;
                    QTRY_COMPARE_WITH_TIMEOUT(program.user->titles().count(Unavailable), boxes, 20000);
                    QVERIFY(!manager.getDeviceProperty(uid, QStringLiteral("connected")).toBool());
                } else if (step == QLatin1String("refresh")) {
                    manager.on_refreshButton_clicked();
                } else if (step == QLatin1String("absent")) {
                    QVERIFY2(manager.currentControllerText().contains(QStringLiteral("(Not Connected)")),
                             qPrintable(when + manager.currentControllerText()));
                    QVERIFY(!manager.getDeviceProperty(uid, QStringLiteral("discovered")).toBool());
                }
            }
            if (quiet)
                VerdaloProTestAccess::useTimer(window, true);
            QTRY_VERIFY2_WITH_TIMEOUT(manager.getCurrentDeviceUID() == uid
                                          && manager.getDeviceProperty(uid, QStringLiteral("connected")).toBool(),
                                      qPrintable(when + manager.currentControllerText()), 20000);
            QVERIFY2(!manager.currentControllerText().contains(QStringLiteral("(Not Connected)")),
                     qPrintable(when + manager.currentControllerText()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(widget->receiving(), 20000);
        QVERIFY(widget->pull() > 0);
        QCOMPARE(program.user->titles().count(Unavailable), boxes);
        program.user->answerButton(QMessageBox::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(program.user->titles().count(Unavailable), boxes + 1, 20000);
        QCOMPARE(program.close(), 0);
    }

    void pulledWidget()
    {
        WidgetRun run(0xE005, 0x0203);
        QVERIFY2(run.startSelecting(), qPrintable(run.program.rig.errorText()));
        Widget& widget = run.widget;
        StartedProgram& program = run.program;
        DeviceManager& manager = program.manager();
        const int uid = run.uid;
        QTRY_VERIFY(!widget.peer.dmxFrames().isEmpty());

        program.user->answerButton(QMessageBox::Ok);
        widget.chip.failCall(FakeFtdiChip::Write, FT_IO_ERROR);
        QTRY_VERIFY(program.user->titles().contains(Unavailable));
        // The ticks go on; no second box comes.
        QSignalSpy ticks(VerdaloProTestAccess::effectTimer(*program.window), &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 5);
        QCOMPARE(program.user->titles().count(Unavailable), 1);
        const PromptScript::Prompt box = program.user->prompts().last();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QStringLiteral("Portiva Pro SN: 0000e005 is no longer available (ID: %1)").arg(uid));
        QVERIFY(!widget.chip.isOpen());
        QVERIFY(!manager.getDeviceProperty(uid, QStringLiteral("discovered")).toBool());
        QVERIFY(manager.getCurrentDeviceUID() != uid);
        QCOMPARE(program.close(), 0);
    }
};

VERDALO_TEST_MAIN(EnttecEndToEndTest)
#include "tst_enttecendtoend.moc"
