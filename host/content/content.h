#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "content/packed_file.h"

namespace veridex::content {

inline constexpr std::string_view kNoncePlaceholder = "__VX_NONCE__";

struct Served {
  int status;
  std::string contentType;
  std::string body;
  std::optional<std::string> contentSecurityPolicy;  // HTML only
};

// Looks the path up ("/" means "/index.html"; a query or fragment is ignored) and decodes it.
// HTML gets each nonce placeholder replaced by nonce and carries policy. Unknown paths are 404
// with an empty body. Nothing is read from the file system.
Served serve(std::string_view path, std::string_view nonce, std::string_view policy);

// The same over any table; the compiled-in one is packedFiles().
Served serveFrom(std::span<const PackedFile> table, std::string_view path, std::string_view nonce,
                 std::string_view policy);

std::size_t fileCount();

// The content type for a path, by its extension.
std::string_view contentTypeFor(std::string_view path);

// The table key a request path maps to, or nothing for a path that cannot name a file.
std::optional<std::string> lookupKey(std::string_view requestPath);

}  // namespace veridex::content
