#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veridex {

// The host's one base64 codec: the standard alphabet with "=" padding.
std::string base64Encode(std::string_view bytes);

// Decodes strict standard base64 (length a multiple of four, padding only at the end and only as
// much as needed, unused bits zero, no whitespace) and appends the bytes to out. On anything else
// returns false and leaves out as it was. Strict, so one byte string has exactly one text.
bool appendBase64(std::string_view text, std::string& out);

// The same, as a value: std::nullopt for anything that is not strict base64.
std::optional<std::string> base64Decode(std::string_view text);

// Strict base64 whose padding was left off (as in publishable keys).
std::optional<std::string> base64DecodeUnpadded(std::string_view text);

// The decoded size of a text of that many characters, before padding is taken off.
constexpr std::size_t maxDecodedSize(std::size_t textSize) { return textSize / 4 * 3; }

}  // namespace veridex
