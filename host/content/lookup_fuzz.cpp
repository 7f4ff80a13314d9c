// Request paths come from the page; the lookup must never turn one into a traversal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/content.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto key = veridex::content::lookupKey(input);
  if (key) {
    if (key->empty() || key->front() != '/') std::abort();
    if (key->find("/../") != std::string::npos || key->ends_with("/..")) std::abort();
    if (key->find_first_of("?#") != std::string::npos) std::abort();
  }
  const auto served = veridex::content::serve(input, "AAAA", "default-src 'none'");
  if (served.status != 200 && !served.body.empty()) std::abort();
  return 0;
}
