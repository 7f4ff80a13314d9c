#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veridex::files {

// How long a transfer may take: a bound on the whole of it, or on a stretch without progress.
struct TransferBounds {
  std::chrono::milliseconds total{0};  // 0: none
  std::chrono::seconds idle{0};        // 0: none
  std::chrono::seconds connect{30};
};

// The options every file-road request shares with the relay (net::setGuardedRequest) and its
// bounds. False when libcurl refuses one of them; nothing is sent then.
bool configureSafely(CURL* easy, CURLU* url, const TransferBounds& bounds);

// The request's header lines: the given ones, and empty overrides for what libcurl would add of
// its own (Accept, Expect, and the form content type of a POST without one).
struct curl_slist* headerLines(const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace veridex::files
