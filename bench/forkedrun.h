#ifndef VERDALO_BENCH_FORKEDRUN_H
#define VERDALO_BENCH_FORKEDRUN_H

#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// Runs one measurement in a child process, forked before Qt starts there,
// and returns the seconds it reports; negative when it failed. The device
// library's facade is a process singleton whose tables only grow, so a
// measurement that must meet it fresh cannot be repeated in one process.
inline double measureInChild(const std::function<double()>& measure)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        close(channel[0]);
        const double seconds = measure();
        const bool written = write(channel[1], &seconds, sizeof(seconds)) == ssize_t(sizeof(seconds));
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    double seconds = -1;
    if (read(channel[0], &seconds, sizeof(seconds)) != ssize_t(sizeof(seconds)))
        seconds = -1;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return seconds;
}

#endif
