#pragma once

#include <string>
#include <string_view>

namespace veridex::files {

// Decodes strict standard base64 (RFC 4648 alphabet, "=" padding, length a multiple of four,
// unused bits zero, no whitespace) and appends the bytes to out. On anything else returns false
// and leaves out as it was.
bool appendBase64(std::string_view text, std::string& out);

// The decoded size of a text of that many characters, before padding is taken off.
constexpr std::size_t maxDecodedSize(std::size_t textSize) { return textSize / 4 * 3; }

}  // namespace veridex::files
