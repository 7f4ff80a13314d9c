#include "net/curl_global.h"

#include <mutex>

#include <curl/curl.h>

namespace veridex::net {

std::expected<void, std::string> ensureCurlGlobal() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_ALL); });
  if (result != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(result)));
  return {};
}

}  // namespace veridex::net
