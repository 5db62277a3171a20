// The fuzz targets' entry functions. Each takes one input as bytes, runs it
// through the library and returns nullptr when every property it checks
// holds, or the property that failed. libFuzzer calls them through
// LLVMFuzzerTestOneInput in the fuzz build; the tests replay the seed corpus
// and every input kept from a crash through the same functions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tletrack::fuzz {

// The whole input as an element file, read by BulkKepReader from memory.
const char* ElementReaderInput(const std::uint8_t* data, std::size_t size);

// The whole input as an element file of any form, read from a buffer and
// from a stream, which must agree: the OMM sets must carry usable elements
// that the parser keeps.
const char* OmmReaderInput(const std::uint8_t* data, std::size_t size);

// The input's first line as element line 1, the next as line 2, for KepParser.
const char* ParserInput(const std::uint8_t* data, std::size_t size);

// A first line of minutes since epoch (up to 8, separated by commas; any
// number strtod reads, "nan" and "1e300" included), then two element lines:
// every tracker runs the parsed set at every one of those minutes.
const char* TrackerInput(const std::uint8_t* data, std::size_t size);

}  // namespace tletrack::fuzz

// In the fuzz build each target's file defines libFuzzer's entry over its
// function; a failed property stops the run as a crash, with its message.
#ifdef TLETRACK_LIBFUZZER
#include <cstdio>
#include <cstdlib>
#define TLETRACK_FUZZ_ENTRY(function)                                                 \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    if (const char* failed = tletrack::fuzz::function(data, size)) {                  \
      std::fprintf(stderr, "property failed: %s\n", failed);                          \
      std::abort();                                                                   \
    }                                                                                 \
    return 0;                                                                         \
  }
#else
#define TLETRACK_FUZZ_ENTRY(function)
#endif
