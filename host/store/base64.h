#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veridex::store {

// Standard alphabet with "=" padding.
std::string base64Encode(std::string_view bytes);

// Strict standard base64: length a multiple of 4, padding only at the end and only as much as
// needed, unused bits zero, no whitespace. Anything else is not base64.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace veridex::store
