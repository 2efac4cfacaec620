#ifndef VERDALO_TESTS_PEAKRESIDENT_H
#define VERDALO_TESTS_PEAKRESIDENT_H

#include <QtGlobal>

namespace Verdalo {
namespace Testing {

// The process's peak resident size in kB since the last reset, -1 where the
// kernel does not tell it.
qint64 peakResidentKb();

// Starts the peak resident size again from the current size, so that a test
// measures what its own step took; false where the kernel refuses.
bool resetPeakResident();

} // namespace Testing
} // namespace Verdalo

#endif
