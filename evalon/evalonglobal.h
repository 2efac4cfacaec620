#ifndef EVALON_EVALONGLOBAL_H
#define EVALON_EVALONGLOBAL_H

#include <QtGlobal>

// The script console is a shared library of its own; the program links it at
// load time and reaches it only through the classes marked here.
#if defined(EVALON_LIBRARY)
#define EVALON_EXPORT Q_DECL_EXPORT
#else
#define EVALON_EXPORT Q_DECL_IMPORT
#endif

#endif
