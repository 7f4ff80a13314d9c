/*
 * Runs the store's commands over one directory of encrypted record files, one file per valid key,
 * named from that key. vaultKey loads the vault key lazily and caches it in heldKey_, while
 * keyState_ records whether the key is held, known to be absent or not yet read. get and loadKey
 * never create a key; set asks for one to be created if it is missing. Each write seals with the
 * key name as additional data and a fresh random nonce, then replaces the record through a
 * temporary file. File errors are prefixed "vault: " and keychain removal errors "keychain: ".
 */
#include "store/secure_store.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "store/key_loading.h"
#include "store/record.h"
#include "store/store_key.h"
#include "store/utf8.h"
#include "store/vault_files.h"

namespace veridex::store {
namespace {

std::unexpected<std::string> vaultError(const std::string& description) {
  return std::unexpected("vault: " + description);
}

std::unexpected<std::string> invalidKey() {
  return std::unexpected(std::string("vault: invalid key"));
}

}  // namespace

SecureStore::SecureStore(std::filesystem::path vaultDir,
                         std::shared_ptr<platform::Keychain> keychain)
    : vaultDir_(std::move(vaultDir)), keychain_(std::move(keychain)) {}

std::expected<const VaultKey*, std::string> SecureStore::vaultKey(KeyCreation creation) {
  // Once held, the key is returned without asking the keychain again, so later keychain outages
  // cost no read or write.
  if (keyState_ == KeyState::Held) return heldKey_.get();
  // A keychain already found empty is not asked again for a non-creating call; only set goes back
  // to create the key.
  if (keyState_ == KeyState::Absent && creation == KeyCreation::Never) return nullptr;
  auto loaded = loadVaultKey(*keychain_, creation);
  // An error leaves keyState_ unchanged, so the next command asks the keychain again. This is how
  // a key unreadable at start is picked up once the keychain recovers.
  if (!loaded) return std::unexpected(loaded.error());
  if (!loaded->has_value()) {
    keyState_ = KeyState::Absent;
    return nullptr;
  }
  heldKey_.hold(**loaded);
  keyState_ = KeyState::Held;
  return heldKey_.get();
}

CommandResult SecureStore::loadKey() {
  auto key = vaultKey(KeyCreation::Never);
  if (!key) return std::unexpected(key.error());
  // Success is null whether a key was found or not; only an error is reported.
  return Json(nullptr);
}

CommandResult SecureStore::get(std::string_view key) {
  if (!isValidStoreKey(key)) return invalidKey();
  const std::string fileName = recordFileName(key);

  // Only an absent record means "nothing stored"; the keychain is not touched for it.
  auto record = files::readFile(vaultDir_ / fileName, kMaxRecordBytes);
  if (!record) return vaultError(record.error());
  if (!record->has_value()) return Json(nullptr);

  auto vaultKey = this->vaultKey(KeyCreation::Never);
  if (!vaultKey) return std::unexpected(vaultKey.error());
  // With no key in the keychain no record can open, so an existing record reads as nothing stored
  // rather than as an error.
  if (*vaultKey == nullptr) return Json(nullptr);

  auto plain = openRecord(**vaultKey, key, **record);
  if (!plain) {
    switch (plain.error()) {
      // Too short to hold a nonce: answered as nothing stored, but the file is kept, unlike the
      // NotAuthentic case below.
      case OpenFailure::TooShort:
        return Json(nullptr);
      case OpenFailure::NotAuthentic:
        // Written under an older key, moved from another key's name, or damaged: it will never
        // open, so it goes. A failed delete changes nothing about the answer.
        (void)files::removeFile(vaultDir_, fileName);
        return Json(nullptr);
      case OpenFailure::CipherError:
        return vaultError("decryption failed");
    }
  }
  // An authentic plaintext that is not UTF-8 is an error, and the record is kept.
  if (!isValidUtf8(*plain)) return vaultError("not utf-8");
  return Json(std::move(*plain));
}

CommandResult SecureStore::set(std::string_view key, std::string_view value) {
  // The size is checked before the key name, so an oversized value gets this error even under an
  // invalid name, and the keychain is not touched.
  if (value.size() > kMaxValueBytes) return vaultError("value too large");
  if (!isValidStoreKey(key)) return invalidKey();

  auto vaultKey = this->vaultKey(KeyCreation::IfMissing);
  if (!vaultKey) return std::unexpected(vaultKey.error());

  // A fresh random nonce on every write, because reusing a nonce under one GCM key breaks its
  // confidentiality and authenticity.
  Nonce nonce;
  if (!secureRandom(nonce.data(), nonce.size())) return vaultError("secure random source failed");
  auto record = sealRecord(**vaultKey, nonce, key, value);
  if (!record) return vaultError(record.error());

  // Directories are created only here, so commands before the first write see an absent directory.
  if (auto made = files::makePrivateDirectories(vaultDir_); !made) return vaultError(made.error());
  // The record is written under a per-key temporary name and then replaces the real one, so a
  // failed write leaves the older record readable.
  if (auto written =
          files::replaceFileDurably(vaultDir_, tempFileName(key), recordFileName(key), *record);
      !written) {
    return vaultError(written.error());
  }
  return Json(nullptr);
}

CommandResult SecureStore::remove(std::string_view key) {
  if (!isValidStoreKey(key)) return invalidKey();
  // Removing a record that is not there succeeds, as the tests rely on.
  if (auto removed = files::removeFile(vaultDir_, recordFileName(key)); !removed) {
    return vaultError(removed.error());
  }
  return Json(nullptr);
}

CommandResult SecureStore::keys() {
  auto names = files::listNames(vaultDir_);
  if (!names) return vaultError(names.error());
  std::vector<std::string> keys;
  // An absent vault directory lists as empty. Names that give no key, such as temporary files, are
  // skipped.
  if (names->has_value()) {
    for (const auto& name : **names) {
      if (auto key = keyFromRecordFileName(name)) keys.push_back(std::move(*key));
    }
  }
  // Sorted by byte value, so upper-case keys come before lower-case ones.
  std::sort(keys.begin(), keys.end());
  return Json(std::move(keys));
}

CommandResult SecureStore::wipe() {
  // Records first: if they cannot all go, the key stays, so the survivors remain readable.
  if (auto removed = files::removeTree(vaultDir_); !removed) return vaultError(removed.error());
  if (auto removed = keychain_->remove(vaultKeyItem()); !removed) {
    return std::unexpected("keychain: " + removed.error());
  }
  // The next write creates a fresh key.
  heldKey_.drop();
  // Absent, not Unread: a get after a wipe answers null without asking the keychain, and the next
  // set creates a new key.
  keyState_ = KeyState::Absent;
  return Json(nullptr);
}

}  // namespace veridex::store
