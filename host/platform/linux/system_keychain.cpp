/*
 * Makes the Linux system keychain a Secret Service keychain whose calls use the given timeout.
 */
#include "platform/linux/keychain_secret_service.h"
#include "store/store_service.h"

namespace veridex::store {

std::shared_ptr<platform::Keychain> makeSystemKeychain(std::chrono::milliseconds timeout) {
  return std::make_shared<platform::SecretServiceKeychain>(timeout);
}

}  // namespace veridex::store
