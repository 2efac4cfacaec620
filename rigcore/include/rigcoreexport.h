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

#endif
