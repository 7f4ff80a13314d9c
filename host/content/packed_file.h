#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace veridex::content {

// One compiled-in file: its path as the page requests it, its Brotli stream and the size of the
// text that stream decodes to.
struct PackedFile {
  std::string_view path;
  const char* compressed;
  std::size_t compressedSize;
  std::size_t size;
};

// The table that veridex_pack generates from the built client and the brand folder.
std::span<const PackedFile> packedFiles();

}  // namespace veridex::content
