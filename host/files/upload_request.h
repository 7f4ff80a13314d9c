#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "net/url.h"

namespace veridex::files {

inline constexpr std::uint64_t kMaxUploadBytes = 512ull * 1024 * 1024;
inline constexpr std::size_t kMaxChunkBytes = 4u * 1024 * 1024;

// Where one upload's bytes go, as upload_begin named it and the checks let it.
struct UploadTarget {
  net::ParsedUrl url;
  std::string method;                                        // "PUT" or "POST"
  std::vector<std::pair<std::string, std::string>> headers;  // byte order of name, as given
  std::uint64_t length = 0;
};

// The checks of upload_begin, in this order: URL, origin (one of `targets`), method, header
// names (byte order; the first refused one is named), header values, length. args was
// type-checked by the bridge. Errors are the command's texts ("upload: ...").
std::expected<UploadTarget, std::string> checkUploadRequest(const Json& args,
                                                            std::span<const std::string> targets);

// A name storage accepts from the page: content type, MD5 and disposition, cache control, and the
// storage services' own x-amz-, x-goog- and x-ms- headers.
bool isAllowedUploadHeader(std::string_view name);

}  // namespace veridex::files
