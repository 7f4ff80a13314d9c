// Feeds page-supplied text to the checks that stand between the page and the handlers: the
// argument check and the open_web path rule, with their invariants asserted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/open_web.h"
#include "commands/permissions.h"
#include "net/origin.h"

namespace {

// Aborts rather than asserting, so the check holds in builds that define NDEBUG and the fuzzer
// records the input.
void require(bool condition) {
  if (!condition) std::abort();
}

const std::optional<std::string> kService = "https://api.example.com";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Any byte sequence is tried as a path, including ones that are not valid JSON or UTF-8.
  const auto url = veridex::commands::webPageUrl(kService, input);
  if (url) {
    // An accepted path must yield exactly the base plus the path, keep the service origin and hold
    // no backslash.
    require(*url == *kService + std::string(input));
    require(veridex::net::normaliseOrigin(*url) == kService);
    require(input.find('\\') == std::string_view::npos);
  }

  // Parsing without exceptions: text that is not JSON comes back discarded and skips the argument
  // checks.
  const auto args = veridex::Json::parse(input, nullptr, false);
  if (!args.is_discarded()) {
    for (const auto& commands :
         {veridex::commands::hostCommands(), veridex::commands::fileCommands()}) {
      // Whatever a host or file command accepts must be null or an object.
      for (const auto command : commands) {
        if (veridex::commands::checkArguments(command, args)) {
          require(args.is_null() || args.is_object());
        }
      }
    }
    // Acceptance must guarantee the members exist with the right kinds, so these at() calls cannot
    // throw.
    if (veridex::commands::checkArguments("upload_chunk", args)) {
      require(args.at("offset").is_number_integer() && args.at("uploadId").is_string());
    }
    if (veridex::commands::checkArguments("net_fetch", args)) {
      require(args.at("request").at("url").is_string());
      require(args.at("request").at("method").is_string());
    }
  }
  return 0;
}
