/*
 * Draws 16 bytes from OpenSSL's RAND_bytes and appends them to the prefix as 32 lowercase hex
 * digits, high nibble first, returning empty when the source fails.
 */
#include "files/random_id.h"

#include <openssl/rand.h>

namespace veridex::files {

std::string randomId(std::string_view prefix) {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id(prefix);
  for (unsigned char b : bytes) {
    id.push_back(kHex[b >> 4]);
    id.push_back(kHex[b & 15]);
  }
  return id;
}

}  // namespace veridex::files
