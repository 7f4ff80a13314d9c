/*
 * Decodes strict base64 in place. The output grows once to its final size, and full four-character
 * groups decode through a 256-entry table. The padded last group is checked for zero unused bits.
 * Any failure shrinks out back to where it started.
 */
#include "files/chunk_base64.h"

#include <array>
#include <cstdint>

namespace veridex::files {
namespace {

constexpr std::array<std::int16_t, 256> makeTable() {
  std::array<std::int16_t, 256> table{};
  // -1 marks every byte outside the alphabet, including "=", whitespace, "-" and "_".
  table.fill(-1);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int16_t>(i);
  }
  return table;
}

constexpr auto kTable = makeTable();

// The cast to unsigned char makes bytes above 0x7f index entries 128 to 255.
std::int32_t valueOf(char c) { return kTable[static_cast<unsigned char>(c)]; }

}  // namespace

bool appendBase64(std::string_view text, std::string& out) {
  if (text.size() % 4 != 0) return false;
  const std::size_t start = out.size();
  if (text.empty()) return true;
  // Only the last two characters count as padding. A third "=" further in decodes as -1 and is
  // refused, as in "Q===".
  std::size_t padding = text.back() == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
  // For example, "QUJD" grows out by 3, "QUI=" by 2 and "QQ==" by 1.
  out.resize(start + maxDecodedSize(text.size()) - padding);
  char* to = out.data() + start;

  const std::size_t fullGroups = text.size() / 4 - (padding > 0 ? 1 : 0);
  const char* from = text.data();
  for (std::size_t g = 0; g < fullGroups; ++g, from += 4, to += 3) {
    const std::int32_t a = valueOf(from[0]), b = valueOf(from[1]), c = valueOf(from[2]),
                       d = valueOf(from[3]);
    // Any -1 makes the OR negative.
    if ((a | b | c | d) < 0) {
      out.resize(start);
      return false;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | d);
    to[0] = static_cast<char>(n >> 16);
    to[1] = static_cast<char>(n >> 8 & 0xff);
    to[2] = static_cast<char>(n & 0xff);
  }
  if (padding == 0) return true;

  // The last group: two or three data characters, whose unused bits must be zero so that one
  // byte string has exactly one text.
  const std::int32_t a = valueOf(from[0]), b = valueOf(from[1]);
  const std::int32_t c = padding == 1 ? valueOf(from[2]) : 0;
  const bool shape = padding == 2 ? from[2] == '=' : true;
  // "QR==" is refused because R is 17 and 17 & 0x0f is 1. "QQ==" passes with Q = 16, giving n =
  // 0x410000 and the one byte 0x41.
  if ((a | b | c) < 0 || !shape || (padding == 2 && (b & 0x0f) != 0) ||
      (padding == 1 && (c & 0x03) != 0)) {
    out.resize(start);
    return false;
  }
  const std::uint32_t n = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6);
  to[0] = static_cast<char>(n >> 16);
  if (padding == 1) to[1] = static_cast<char>(n >> 8 & 0xff);
  return true;
}

}  // namespace veridex::files
