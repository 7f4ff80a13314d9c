/*
 * Runs libcurl's process-wide initialisation once, on the first call, and gives every caller that
 * one outcome as success or an error string.
 */
#include "net/curl_global.h"

#include <curl/curl.h>

#include <mutex>

namespace veridex::net {

std::expected<void, std::string> ensureCurlGlobal() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_ALL); });
  if (result != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(result)));
  return {};
}

}  // namespace veridex::net
