#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veridex::files {

inline constexpr std::size_t kMaxImageBytes = 2u * 1024 * 1024;

// "image/png", "image/jpeg" or "image/webp" when the response's content type names that type
// (parameters and case aside) and the body starts as such a file does; nothing otherwise.
std::optional<std::string> checkedImageType(std::string_view contentType, std::string_view body);

// The media type of a Content-Type value: lower case, without parameters and spaces.
std::string mediaTypeOf(std::string_view contentType);

}  // namespace veridex::files
