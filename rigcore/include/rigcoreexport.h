#ifndef ZRRIGCORE_RIGCOREEXPORT_H
#define ZRRIGCORE_RIGCOREEXPORT_H

#include <QtGlobal>

// The device library is built with hidden symbols: only what is marked here
// is seen from outside, so the program cannot grow a dependency on the
// library's inner classes by accident.
#if defined(RIGCORE_LIBRARY)
#define RIGCORE_EXPORT Q_DECL_EXPORT
#else
#define RIGCORE_EXPORT Q_DECL_IMPORT
#endif

// A function on the effect tick's path. A tick comes every 50 ms, after the
// event loop has run, and finds the caches and address translations of its
// code cold: the compiler puts these functions side by side, so that the
// tick's code lies on a few pages rather than one per source file.
#if defined(Q_CC_GNU) || defined(Q_CC_CLANG)
#define RIGCORE_TICK_PATH __attribute__((hot))
#else
#define RIGCORE_TICK_PATH
#endif

#endif
