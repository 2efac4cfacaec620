#ifndef POCKETLINK_EXPORT_H
#define POCKETLINK_EXPORT_H

// The show-player classes are exported by the show-player library and by the
// device library, which builds the same sources in.
#define POCKETLINK_EXPORT __attribute__((visibility("default")))

#endif
