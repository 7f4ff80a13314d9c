/*
 * Encodes and decodes base64 with the standard alphabet and padding. Decoding is strict: the
 * length must be a multiple of four, every character must be in the alphabet, and the unused bits
 * before padding must be zero, so each byte string has one accepted text. appendBase64 does the
 * decoding and leaves out as it was on failure. base64Decode and base64DecodeUnpadded wrap it.
 */
#include "core/base64.h"

#include <array>
#include <cstdint>

namespace veridex {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Above the largest table value, 63 << 18, so ORing four lookups keeps this mark if any one of
// them was invalid.
constexpr std::uint32_t kInvalid = 0x80000000u;

// One table per position in a group of four, each value already shifted into place, so a group
// is four lookups and three ORs; any character outside the alphabet sets the top bit.
constexpr std::array<std::array<std::uint32_t, 256>, 4> makeTables() {
  std::array<std::array<std::uint32_t, 256>, 4> tables{};
  for (auto& table : tables) table.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    const auto c = static_cast<unsigned char>(kAlphabet[i]);
    const auto v = static_cast<std::uint32_t>(i);
    tables[0][c] = v << 18;
    tables[1][c] = v << 12;
    tables[2][c] = v << 6;
    tables[3][c] = v;
  }
  return tables;
}

constexpr auto kTables = makeTables();

std::int32_t valueOf(char c) {
  const std::uint32_t v = kTables[3][static_cast<unsigned char>(c)];
  // Uses the unshifted table, giving 0 to 63, or -1 outside the alphabet.
  return v == kInvalid ? -1 : static_cast<std::int32_t>(v);
}

}  // namespace

bool appendBase64(std::string_view text, std::string& out) {
  if (text.size() % 4 != 0) return false;
  const std::size_t start = out.size();
  if (text.empty()) return true;
  // Counted from the last two characters: "TQ==" has padding 2, "TWE=" padding 1.
  std::size_t padding = text.back() == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
  out.resize(start + maxDecodedSize(text.size()) - padding);
  char* to = out.data() + start;

  // A padded last group is left out of the fast loop, so "TWFuTQ==" has one full group. An "="
  // inside a full group is outside the alphabet and fails the text.
  const std::size_t fullGroups = text.size() / 4 - (padding > 0 ? 1 : 0);
  const char* from = text.data();
  const auto* in = reinterpret_cast<const unsigned char*>(from);
  std::uint32_t invalid = 0;
  for (std::size_t g = 0; g < fullGroups; ++g, in += 4, to += 3) {
    const std::uint32_t n =
        kTables[0][in[0]] | kTables[1][in[1]] | kTables[2][in[2]] | kTables[3][in[3]];
    invalid |= n;
    to[0] = static_cast<char>(n >> 16);
    to[1] = static_cast<char>(n >> 8);
    to[2] = static_cast<char>(n);
  }
  // Checked once at the end: a bad character anywhere fails the whole text.
  if ((invalid & kInvalid) != 0) {
    out.resize(start);
    return false;
  }
  from += fullGroups * 4;
  if (padding == 0) return true;

  // The last group: two or three data characters, whose unused bits must be zero so that one
  // byte string has exactly one text.
  const std::int32_t a = valueOf(from[0]), b = valueOf(from[1]);
  const std::int32_t c = padding == 1 ? valueOf(from[2]) : 0;
  const bool shape = padding == 2 ? from[2] == '=' : true;
  // With padding 2 only 12 bits carry data, so b's low four bits must be zero: "TQ==" decodes to
  // "M", while "TR==" is refused; padding 1 likewise needs c's low two bits zero.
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

std::string base64Encode(std::string_view bytes) {
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  const auto at = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out.push_back(kAlphabet[n >> 18 & 63]);
    out.push_back(kAlphabet[n >> 12 & 63]);
    out.push_back(kAlphabet[n >> 6 & 63]);
    out.push_back(kAlphabet[n & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  // The tail is padded out: one byte "M" gives "TQ==", and two bytes "Ma" give "TWE=".
  const std::uint32_t n = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
  out.push_back(kAlphabet[n >> 18 & 63]);
  out.push_back(kAlphabet[n >> 12 & 63]);
  out.push_back(rest == 2 ? kAlphabet[n >> 6 & 63] : '=');
  out.push_back('=');
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  std::string out;
  if (!appendBase64(text, out)) return std::nullopt;
  return out;
}

std::optional<std::string> base64DecodeUnpadded(std::string_view text) {
  // A remainder of one character can never be valid, and unpadded text must not already end in
  // "="; "TQ" is padded to "TQ==" and then decoded.
  if (text.size() % 4 == 1 || text.ends_with('=')) return std::nullopt;
  std::string padded(text);
  padded.append((4 - text.size() % 4) % 4, '=');
  return base64Decode(padded);
}

}  // namespace veridex
