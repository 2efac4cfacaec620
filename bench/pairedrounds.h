#ifndef VERDALO_BENCH_PAIREDROUNDS_H
#define VERDALO_BENCH_PAIREDROUNDS_H

#include <algorithm>
#include <ctime>
#include <vector>

// The CPU time of the calling thread, in seconds: time the thread was not
// running, as another process took the core, is not counted.
inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The ratio of work's CPU time over its floor's, for an operation too short
// for two separate runs to agree on a shared machine: work and floor run
// batch times each, back to back, round after round (which goes first
// alternates), so that the machine's load at any moment weighs on both
// alike, and the median of the rounds' ratios is returned. Each step
// returns false on a failure; the result is then negative, as it is when a
// floor's batch took no measurable time.
template <typename Work, typename Floor>
double medianRatioOfPairedRounds(int rounds, int batch, Work work, Floor floor)
{
    const auto timed = [batch](auto& step) {
        const double start = threadCpuSeconds();
        for (int i = 0; i < batch; ++i) {
            if (!step())
                return -1.0;
        }
        return threadCpuSeconds() - start;
    };
    std::vector<double> ratios;
    ratios.reserve(size_t(rounds));
    for (int round = 0; round < rounds; ++round) {
        const bool workFirst = round % 2 == 0;
        const double first = workFirst ? timed(work) : timed(floor);
        const double second = workFirst ? timed(floor) : timed(work);
        const double workTime = workFirst ? first : second;
        const double floorTime = workFirst ? second : first;
        if (workTime < 0 || floorTime <= 0)
            return -1;
        ratios.push_back(workTime / floorTime);
    }
    if (ratios.empty())
        return -1;
    const auto middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    return *middle;
}

#endif
