#ifndef VERDALO_FTDIEXPORT_H
#define VERDALO_FTDIEXPORT_H

// The layer is compiled into whichever library drives the chips (the device
// library or the show-player library); its seam stays visible so that a test
// can put a simulated bus in place from outside that library.
#define VERDALO_FTDI_EXPORT __attribute__((visibility("default")))

#endif
