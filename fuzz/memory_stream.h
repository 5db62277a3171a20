// The fuzz input as a stream, for the readers that take one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace tletrack::fuzz {

// A stream over a copy of the bytes, kept in *bytes: fmemopen wants a buffer
// it may call its own, and one byte at least. An empty input is a stream at
// its end at once. nullptr when no stream can be made.
inline std::FILE* OpenMemoryStream(const std::uint8_t* data, std::size_t size,
                                   std::vector<char>* bytes) {
  bytes->assign(data, data + size);
  bytes->push_back('\0');
  std::FILE* stream = fmemopen(bytes->data(), size == 0 ? 1 : size, "r");
  if (stream != nullptr && size == 0) std::fgetc(stream);
  return stream;
}

}  // namespace tletrack::fuzz
