#ifndef VERDALO_BENCH_FORKEDRUN_H
#define VERDALO_BENCH_FORKEDRUN_H

#include <cstdio>
#include <functional>
#include <type_traits>

#include <sys/wait.h>
#include <unistd.h>

// Runs one measurement in a child process, forked before Qt starts there,
// and hands back the figures it reports in *figures (a plain struct of
// numbers); false when it failed or reported nothing. The device library's
// facade is a process singleton whose tables only grow, so a measurement
// that must meet it fresh cannot be repeated in one process.
template <typename Figures>
bool measureFiguresInChild(const std::function<bool(Figures*)>& measure, Figures* figures)
{
    static_assert(std::is_trivially_copyable<Figures>::value, "figures cross a pipe");
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(channel[0]);
        Figures measured{};
        const bool ok = measure(&measured);
        const bool written = ok && write(channel[1], &measured, sizeof(measured)) == ssize_t(sizeof(measured));
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    const bool received = read(channel[0], figures, sizeof(Figures)) == ssize_t(sizeof(Figures));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return received;
}

// The same for a measurement that reports one number, the seconds it took;
// negative when it failed.
inline double measureInChild(const std::function<double()>& measure)
{
    double seconds = -1;
    const bool received = measureFiguresInChild<double>(
        [&](double* figure) {
            *figure = measure();
            return true;
        },
        &seconds);
    return received ? seconds : -1;
}

#endif
