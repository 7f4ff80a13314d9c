#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace veridex::net {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// A URL that passed the origin rules. The request is made from `handle` itself, so what was
// checked is exactly what is fetched.
struct ParsedUrl {
  CurlUrl handle;
  std::string origin;
};

// Parses an absolute http(s) URL and derives its origin; nothing for text that a browser and
// libcurl might read differently, and nothing for URLs without an allowed origin.
std::optional<ParsedUrl> parseUrl(std::string_view text);

}  // namespace veridex::net
