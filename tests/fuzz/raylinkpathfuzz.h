#ifndef VERDALO_FUZZ_RAYLINKPATHFUZZ_H
#define VERDALO_FUZZ_RAYLINKPATHFUZZ_H

#include <cstddef>
#include <cstdint>

// One input for the whole Raylink path: datagrams handed to the real
// endpoint of the device library's facade, which decodes them and hands
// them to its factory, its devices and their fixtures, with calls on the
// facade between them. The same entry point serves libFuzzer and the
// deterministic driver of the test suite.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#endif
