/*
 * Keeps the vault key on an anonymous page of its own. The page is mapped, locked where possible
 * and left out of core dumps. The key is built there with placement new and wiped on drop and on
 * destruction.
 */
#include "store/held_key.h"

#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace veridex::store {

HeldKey::HeldKey() {
  const long size = ::sysconf(_SC_PAGESIZE);
  pageSize_ = size > 0 ? static_cast<std::size_t>(size) : 4096;
  void* page =
      ::mmap(nullptr, pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) throw std::bad_alloc();
  page_ = page;
  // A failed lock is only recorded; the key is still held on the unlocked page.
  locked_ = ::mlock(page_, pageSize_) == 0;
#ifdef MADV_DONTDUMP
  (void)::madvise(page_, pageSize_, MADV_DONTDUMP);
#endif
  key_ = new (page_) VaultKey();
}

HeldKey::~HeldKey() {
  key_->~VaultKey();
  OPENSSL_cleanse(page_, pageSize_);
  if (locked_) (void)::munlock(page_, pageSize_);
  (void)::munmap(page_, pageSize_);
}

void HeldKey::hold(const VaultKey& key) {
  *key_ = key;
  held_ = true;
}

void HeldKey::drop() {
  // Only the key bytes are wiped and the VaultKey stays constructed, so hold can copy into it
  // again.
  OPENSSL_cleanse(key_->data(), kVaultKeyBytes);
  held_ = false;
}

}  // namespace veridex::store
