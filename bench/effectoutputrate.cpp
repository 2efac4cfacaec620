// The effect output end to end: the program's main window, started as the
// program's main starts it, finds simulated supplies of 2 outputs each by
// its own discovery, is switched to All Supplies with every output as the
// user would, and sends the effect on its own timer (the default interval,
// 50 ms). The supplies live in a process of their own (the receivers apart
// from the program): once discovery is over they stop answering and only
// count, per output, the frames (PortOut datagrams) that arrive, reading
// as fast as the system hands them over.
//
// Judged, each run in a fresh program process (the device library is a
// process singleton):
//   frames per second per output at 200 and at 5,200 supplies, over 20 s:
//     at least 19.9 (the timer's 20 less what a late tick may lose);
//   a full send buffer: 5,200 supplies for 60 s on a link that takes
//     datagrams at 1.5 Gbit/s, a little more than the 0.9 Gbit/s the ticks
//     need but far less than a tick's burst (the loopback limited by the
//     system's traffic control, as a network card limits a real link):
//     datagrams the program refused to send, counted from its own log
//     lines, 0; log lines about them at most 1 per second; frames per
//     second per output reported beside them. The limit on the loopback
//     holds the datagrams back but, as a probe of this namespace showed,
//     does not fill the sending socket's buffer; the wait for a full
//     buffer itself is shown on a slowed link beyond veth0 by
//     tests/rigcore/tst_rsocketbatches.
// Prints each figure beside its target and exits non-zero on a miss.
//
// It opens sockets, broadcasts and changes the private namespace's traffic
// control, so it runs only inside tests/support/netns-run:
//   tests/support/netns-run build-bench/bin/bench_effectoutputrate

#include "bulksupplies.h"
#include "controllers/devicemanager.h"
#include "eventloopwaits.h"
#include "forkedrun.h"
#include "mainwindow/mainwindow.h"
#include "networkguard.h"
#include "programsettingsscope.h"
#include "promptscript.h"
#include "ratiotargets.h"
#include "raylinksimulator.h"
#include "testenvironment.h"
#include "throttledlink.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Verdalo::Testing::RaylinkSimulator;

const int OutputsPerSupply = 2;
const quint16 RaylinkPort = 6038;
const quint16 PortOutType = 0x0108;
const int PortOutPortNumber = 16;
const int SetUpMs = 240000;
// Ticks before the frames are counted: the plan is made, the rate settles.
const int WarmUpMs = 2000;
const int RateSeconds = 20;
const int FullBufferSeconds = 60;
const char* const ThrottledRate = "1500mbit";
const double FramesPerSecondTarget = 19.9;
const double LinesPerSecondTarget = 1.0;

// The receivers' commands and answer, over pipes.
const char Discovered = 'D';
const char StartCounting = 'S';
const char StopCounting = 'E';

struct Counted {
    double seconds;
    qint64 frames;
    int outputs;
    qint64 fewestFrames;
};

struct Figures {
    double framesPerSecond;
    double fewestPerSecond;
    int outputs;
    qint64 refused;
    double mostLinesInASecond;
};

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool readByte(int descriptor, char* byte)
{
    ssize_t got;
    do {
        got = ::read(descriptor, byte, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1;
}

// Once discovery is over: one socket takes every datagram to port 6038 of
// any address, and the PortOuts that arrive between the two commands are
// counted per destination and output.
int countFrames(int commands, int answers)
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const int on = 1;
    const int buffer = 64 << 20;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(socket, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(RaylinkPort);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
        return 1;
    const int Batch = 64;
    static char data[Batch][2048];
    union Control {
        char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
        cmsghdr alignment;
    };
    static Control controls[Batch];
    iovec pieces[Batch];
    mmsghdr messages[Batch];
    std::map<std::pair<quint32, int>, qint64> frames;
    bool counting = false;
    double started = 0;
    Counted counted{};
    for (;;) {
        pollfd waits[2] = {{socket, POLLIN, 0}, {commands, POLLIN, 0}};
        if (::poll(waits, 2, 1000) < 0 && errno != EINTR)
            return 1;
        if (waits[1].revents) {
            char command = 0;
            if (!readByte(commands, &command))
                return 0;
            if (command == StartCounting) {
                frames.clear();
                counting = true;
                started = monotonicSeconds();
            } else if (command == StopCounting) {
                counting = false;
                counted.seconds = monotonicSeconds() - started;
                counted.frames = 0;
                counted.outputs = int(frames.size());
                counted.fewestFrames = frames.empty() ? 0 : frames.begin()->second;
                for (const auto& output : frames) {
                    counted.frames += output.second;
                    counted.fewestFrames = qMin(counted.fewestFrames, output.second);
                }
                if (::write(answers, &counted, sizeof counted) != ssize_t(sizeof counted))
                    return 1;
            }
        }
        for (;;) {
            for (int i = 0; i < Batch; ++i) {
                pieces[i] = {data[i], sizeof data[i]};
                messages[i].msg_hdr = msghdr();
                messages[i].msg_hdr.msg_iov = &pieces[i];
                messages[i].msg_hdr.msg_iovlen = 1;
                messages[i].msg_hdr.msg_control = controls[i].bytes;
                messages[i].msg_hdr.msg_controllen = sizeof controls[i].bytes;
            }
            const int received = ::recvmmsg(socket, messages, Batch, MSG_DONTWAIT, nullptr);
            if (received <= 0)
                break;
            if (!counting)
                continue;
            for (int i = 0; i < received; ++i) {
                const unsigned length = messages[i].msg_len;
                const uchar* bytes = reinterpret_cast<const uchar*>(data[i]);
                if (length <= unsigned(PortOutPortNumber) || (bytes[6] | bytes[7] << 8) != PortOutType)
                    continue;
                quint32 destination = 0;
                for (cmsghdr* header = CMSG_FIRSTHDR(&messages[i].msg_hdr); header;
                     header = CMSG_NXTHDR(&messages[i].msg_hdr, header)) {
                    if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                        in_pktinfo info;
                        std::memcpy(&info, CMSG_DATA(header), sizeof info);
                        destination = ntohl(info.ipi_addr.s_addr);
                    }
                }
                ++frames[{destination, bytes[PortOutPortNumber]}];
            }
        }
    }
}

// The receivers' process: the simulated supplies answer the program's
// discovery until it is over, then go and the counting begins.
int runReceivers(int supplies, int commands, int answers)
{
    {
        int argc = 1;
        char name[] = "receivers";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        RaylinkSimulator simulator;
        if (!simulator.listen())
            return 1;
        for (int n = 1; n <= supplies; ++n) {
            if (!simulator.addSupply(supplyWithOutputs(n, OutputsPerSupply)))
                return 1;
        }
        QSocketNotifier command(commands, QSocketNotifier::Read);
        QObject::connect(&command, &QSocketNotifier::activated, &app, [&] {
            char byte = 0;
            readByte(commands, &byte);
            app.quit();
        });
        // A trial at twenty frames a second keeps nothing.
        QObject::connect(&simulator, &RaylinkSimulator::datagramRecorded, &simulator,
                         [&simulator] { simulator.clearDatagrams(); });
        app.exec();
    }
    return countFrames(commands, answers);
}

// The program's refusals to send, from its own log lines: each line, and
// the count a line carries of those held back before it.
struct RefusalLog {
    qint64 refused = 0;
    std::map<qint64, int> linesBySecond;
    QElapsedTimer clock;
};
RefusalLog* refusalLog = nullptr;

void countRefusals(QtMsgType, const QMessageLogContext&, const QString& message)
{
    static const QString prefix = QStringLiteral("RSocket write error: ");
    if (!refusalLog || !message.startsWith(prefix))
        return;
    static const QRegularExpression heldBack(QStringLiteral("\\(and (\\d+) more like it"));
    const QRegularExpressionMatch match = heldBack.match(message);
    refusalLog->refused += 1 + (match.hasMatch() ? match.captured(1).toLongLong() : 0);
    ++refusalLog->linesBySecond[refusalLog->clock.elapsed() / 1000];
}

void runFor(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMax<qint64>(1, deadline.remainingTime())));
}

bool send(int descriptor, char byte)
{
    return ::write(descriptor, &byte, 1) == 1;
}

// The program beside its receivers for seconds of counting; false when it
// could not be set up.
bool measure(int supplies, int seconds, bool throttled, Figures* figures)
{
    int commands[2];
    int answers[2];
    if (::pipe(commands) != 0 || ::pipe(answers) != 0)
        return false;
    const pid_t receivers = ::fork();
    if (receivers < 0)
        return false;
    if (receivers == 0) {
        ::close(commands[1]);
        ::close(answers[0]);
        _exit(runReceivers(supplies, commands[0], answers[1]));
    }
    ::close(commands[0]);
    ::close(answers[1]);
    const auto finish = [&](bool result) {
        ::close(commands[1]);
        ::close(answers[0]);
        ::kill(receivers, SIGTERM);
        ::waitpid(receivers, nullptr, 0);
        return result;
    };

    Verdalo::Testing::TestEnvironment environment;
    int argc = 1;
    char name[] = "bench_effectoutputrate";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Verdalo::Testing::enterProgramSettingsScope();
    QSettings().clear();
    Verdalo::Testing::PromptScript user;

    auto window = std::make_unique<VerdaloPro>(nullptr, Qt::WindowFlags());
    window->init();
    window->show();
    auto* manager = window->findChild<DeviceManager*>();
    if (!manager)
        return finish(false);
    const bool found = runUntil(
        [&] {
            const QList<int> uids = manager->listDevicesIDs();
            if (uids.size() != supplies)
                return false;
            for (const int uid : uids) {
                if (manager->getNumberOfOutputs(uid) != OutputsPerSupply)
                    return false;
            }
            return true;
        },
        SetUpMs);
    if (!found || !send(commands[1], Discovered)) {
        std::fprintf(stderr, "bench_effectoutputrate: not every supply was announced with its outputs\n");
        return finish(false);
    }

    // All Supplies from the controller list, then the All check box.
    manager->connectToController(DeviceManager::AllSuppliesUid);
    auto* allOutputs = manager->findChild<QCheckBox*>(QStringLiteral("allPorts_checkBox"));
    if (!allOutputs)
        return finish(false);
    allOutputs->setChecked(true);
    if (throttled && !Verdalo::Testing::ThrottledLink::throttle(QStringLiteral("lo"), QLatin1String(ThrottledRate)))
        return finish(false);

    RefusalLog log;
    log.clock.start();
    refusalLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(countRefusals);
    runFor(WarmUpMs);
    log = RefusalLog();
    log.clock.start();
    if (!send(commands[1], StartCounting))
        return finish(false);
    runFor(seconds * 1000);
    Counted counted{};
    const bool answered = send(commands[1], StopCounting)
        && ::read(answers[0], &counted, sizeof counted) == ssize_t(sizeof counted);
    qInstallMessageHandler(previous);
    refusalLog = nullptr;
    if (throttled)
        Verdalo::Testing::ThrottledLink::lift(QStringLiteral("lo"));
    window.reset();
    if (!answered || counted.outputs <= 0 || counted.seconds <= 0)
        return finish(false);

    figures->outputs = counted.outputs;
    figures->framesPerSecond = double(counted.frames) / counted.outputs / counted.seconds;
    figures->fewestPerSecond = double(counted.fewestFrames) / counted.seconds;
    figures->refused = log.refused;
    figures->mostLinesInASecond = 0;
    for (const auto& second : log.linesBySecond)
        figures->mostLinesInASecond = qMax(figures->mostLinesInASecond, double(second.second));
    return finish(true);
}

} // namespace

int main(int, char*[])
{
    Verdalo::Testing::NetworkGuard::requirePrivateNamespace();
    RatioTargets targets;
    char what[200];
    for (const int supplies : {200, 5200}) {
        Figures figures{};
        const bool measured = measureFiguresInChild<Figures>(
            [&](Figures* out) { return measure(supplies, RateSeconds, false, out); }, &figures);
        std::printf("%5d supplies: %d outputs counted, fewest frames at one output %.2f/s\n", supplies,
                    figures.outputs, figures.fewestPerSecond);
        std::snprintf(what, sizeof what, "%5d supplies: frames per second per output, end to end", supplies);
        targets.judgeAtLeast(what, measured ? figures.framesPerSecond : -1, FramesPerSecondTarget);
    }

    Figures full{};
    const bool measured = measureFiguresInChild<Figures>(
        [&](Figures* out) { return measure(5200, FullBufferSeconds, true, out); }, &full);
    std::printf(" 5200 supplies on a %s link for %d s: %.2f frames per second per output (fewest %.2f), %d outputs"
                " counted (reported, not judged)\n",
                ThrottledRate, FullBufferSeconds, full.framesPerSecond, full.fewestPerSecond, full.outputs);
    targets.judge(" 5200 supplies, a full send buffer: datagrams the program refused", measured ? double(full.refused) : -1,
                  0);
    targets.judge(" 5200 supplies, a full send buffer: lines about refused datagrams in any second",
                  measured ? full.mostLinesInASecond : -1, LinesPerSecondTarget);
    return targets.exitCode();
}
