#ifndef ZRCOMMONUTILS_UPDORAGLOBAL_H
#define ZRCOMMONUTILS_UPDORAGLOBAL_H

#include <QtGlobal>

// The library is built with hidden symbols; only what carries this mark is
// part of its interface. The version model stays internal.
#if defined(UPDORA_LIBRARY)
#define UPDORA_EXPORT Q_DECL_EXPORT
#else
#define UPDORA_EXPORT Q_DECL_IMPORT
#endif

#endif
