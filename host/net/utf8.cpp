#include "net/utf8.h"

namespace veridex::net {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Lead {
  int continuations;    // -1: not a lead byte
  unsigned char lower;  // bounds of the first continuation byte
  unsigned char upper;
};

// The first continuation byte is narrowed to rule out overlong forms, surrogates and values
// above U+10FFFF.
Lead leadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

}  // namespace

std::string decodeUtf8Lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    Lead lead = leadOf(b);
    if (lead.continuations < 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    unsigned char lower = lead.lower;
    unsigned char upper = lead.upper;
    bool complete = true;
    for (int k = 0; k < lead.continuations; ++k, ++j) {
      if (j >= bytes.size()) {
        complete = false;
        break;
      }
      auto c = static_cast<unsigned char>(bytes[j]);
      if (c < lower || c > upper) {
        complete = false;
        break;
      }
      lower = 0x80;
      upper = 0xBF;
    }
    // An incomplete sequence is one replacement; the byte that broke it is read afresh.
    if (complete) {
      out.append(bytes.substr(i, j - i));
    } else {
      out += kReplacement;
    }
    i = j;
  }
  return out;
}

}  // namespace veridex::net
