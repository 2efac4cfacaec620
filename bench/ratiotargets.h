#ifndef VERDALO_BENCH_RATIOTARGETS_H
#define VERDALO_BENCH_RATIOTARGETS_H

#include <cstdio>

// The ratios a benchmark program is judged by. Each is printed beside its
// target; a ratio on the wrong side of its target, or one that could not be
// measured (negative), is a miss, and a program with a miss exits non-zero.
class RatioTargets
{
public:
    // Prints "what: ratio (target at most target)", with "missed" after a miss.
    void judge(const char* what, double ratio, double target)
    {
        const bool met = ratio >= 0 && ratio <= target;
        if (ratio < 0)
            std::printf("%s: not measured (target at most %.2g) missed\n", what, target);
        else
            std::printf("%s: %.3f (target at most %.2g)%s\n", what, ratio, target, met ? "" : " missed");
        missed = missed || !met;
    }

    // The same for a ratio that must reach its target: "what: ratio (target
    // at least target)", with "missed" after a miss.
    void judgeAtLeast(const char* what, double ratio, double target)
    {
        const bool met = ratio >= 0 && ratio >= target;
        if (ratio < 0)
            std::printf("%s: not measured (target at least %.2g) missed\n", what, target);
        else
            std::printf("%s: %.3f (target at least %.2g)%s\n", what, ratio, target, met ? "" : " missed");
        missed = missed || !met;
    }

    bool anyMissed() const { return missed; }
    int exitCode() const { return missed ? 1 : 0; }

private:
    bool missed = false;
};

#endif
