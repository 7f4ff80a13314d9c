/*
 * Maps store keys to and from the names of their record files. A key is checked against a small
 * character set and the "vx." prefix. It is stored under its bytes in lowercase hex plus ".bin",
 * or ".tmp" while being written. A directory entry becomes a key again only if its hex decodes to
 * a key that passes the same check.
 */
#include "store/store_key.h"

#include <algorithm>

#include "store/utf8.h"

namespace veridex::store {
namespace {

constexpr std::string_view kPrefix = "vx.";
constexpr std::string_view kRecordSuffix = ".bin";
constexpr std::string_view kTempSuffix = ".tmp";

bool isKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// Lower case only: the store writes no other names, so reading or removing a key never finds a
// file named in upper case, and listing must not offer one either.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two digits per byte, high nibble first, so "vx" gives "7678".
std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0f]);
  }
  return out;
}

}  // namespace

bool isValidStoreKey(std::string_view key) {
  return key.size() >= kMinKeyBytes && key.size() <= kMaxKeyBytes && key.starts_with(kPrefix) &&
         std::all_of(key.begin(), key.end(), isKeyChar);
}

std::string recordFileName(std::string_view key) { return toHex(key) + std::string(kRecordSuffix); }

std::string tempFileName(std::string_view key) { return toHex(key) + std::string(kTempSuffix); }

std::optional<std::string> keyFromRecordFileName(std::string_view fileName) {
  // Testing the parity of the whole name is enough because the suffix is four bytes, so the hex
  // part has the same parity.
  if (!isValidUtf8(fileName) || !fileName.ends_with(kRecordSuffix) || fileName.size() % 2 != 0) {
    return std::nullopt;
  }
  const std::string_view hex = fileName.substr(0, fileName.size() - kRecordSuffix.size());
  std::string key;
  key.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexValue(hex[i]);
    const int lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key.push_back(static_cast<char>(hi << 4 | lo));
  }
  // Decoding can yield any byte, so the result goes through the key check again; "7678.bin"
  // decodes to "vx", which is too short.
  if (!isValidUtf8(key) || !isValidStoreKey(key)) return std::nullopt;
  return key;
}

}  // namespace veridex::store
