#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/result.h"

namespace veridex::net {

// Collects the response headers the page may see, from the final response only: interim
// (1xx) responses and trailers are never passed on.
class ResponseHeaders {
 public:
  // One raw header line as the HTTP client reports it, line ending included or not.
  void onLine(std::string_view line);
  // Names in lower case, ordered by name.
  Json toJson() const;

 private:
  std::map<std::string, std::string> kept_;
  std::string lastName_;
  bool inHead_ = false;
};

}  // namespace veridex::net
