#pragma once

#include <cstddef>

namespace veridex {

// The bytes a page sent with a command (a request body), read once, front to back, by one thread
// at a time. Reading may block until more arrive.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `into`: how many were read, 0 at the end, -1 when reading failed.
  virtual long read(char* into, std::size_t size) = 0;
};

}  // namespace veridex
