// Everything the store reads from outside: record files, the keychain item, directory entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base64.h"
#include "store/record.h"
#include "store/store_key.h"
#include "store/utf8.h"

using namespace veridex::store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  VaultKey key;
  for (std::size_t i = 0; i < kVaultKeyBytes; ++i) key.data()[i] = static_cast<unsigned char>(i);

  // As a record file: it must never open, or open to something.
  const auto opened = openRecord(key, "vx.fuzz", input);
  if (opened) (void)isValidUtf8(*opened);

  // As a plaintext: sealing then opening gives it back, and under no other name.
  Nonce nonce{};
  for (std::size_t i = 0; i < nonce.size() && i < size; ++i) nonce[i] = data[i];
  const auto sealed = sealRecord(key, nonce, "vx.fuzz", input);
  if (!sealed) std::abort();
  const auto back = openRecord(key, "vx.fuzz", *sealed);
  if (!back || *back != input) std::abort();
  if (openRecord(key, "vx.fuzz2", *sealed)) std::abort();

  // As a keychain item: a decoded item encodes back to the same text.
  if (const auto decoded = veridex::base64Decode(input);
      decoded && veridex::base64Encode(*decoded) != input) {
    std::abort();
  }

  // As a directory entry: a key found in a name maps back to exactly that name.
  if (const auto found = keyFromRecordFileName(input)) {
    if (!isValidStoreKey(*found) || recordFileName(*found) != input) std::abort();
  }
  return 0;
}
