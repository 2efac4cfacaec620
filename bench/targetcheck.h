#ifndef VERDALO_BENCH_TARGETCHECK_H
#define VERDALO_BENCH_TARGETCHECK_H

#include <cstdio>

// The ratios a benchmark program is judged by: each is printed beside its
// target, and the program's exit code says whether any missed it.
class TargetCheck
{
public:
    // Prints "label  ratio  (target <= target) ok" or "... MISSED" and
    // remembers a miss; a negative ratio (one that could not be measured)
    // misses too.
    void atMost(const char* label, double ratio, double target)
    {
        const bool met = ratio >= 0 && ratio <= target;
        if (!met)
            missed = true;
        std::printf("  %-34s %6.2f  (target <= %.0f) %s\n", label, ratio, target, met ? "ok" : "MISSED");
    }

    int exitCode() const { return missed ? 1 : 0; }

private:
    bool missed = false;
};

#endif
