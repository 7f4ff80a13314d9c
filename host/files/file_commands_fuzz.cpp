// Feeds page-supplied text to the file road's parsers: the upload checks, the strict base64
// decoder and the save-name reduction, with their invariants asserted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "files/save_name.h"
#include "files/upload_request.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

const std::vector<std::string> kTargets = {"https://files.example.in"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veridex::files;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Strict: what decodes is the one encoding of its bytes, and every encoding decodes back.
  std::string decoded;
  if (veridex::appendBase64(input, decoded)) require(veridex::base64Encode(decoded) == input);
  std::string back;
  require(veridex::appendBase64(veridex::base64Encode(input), back) && back == input);

  if (auto name = reduceSuggestedName(input)) {
    require(!name->empty() && name->size() <= 120 && name->front() != '.');
    for (char c : *name) {
      require((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-');
    }
  }

  const auto args = veridex::Json::parse(input, nullptr, false);
  if (args.is_object() && args.contains("url") && args["url"].is_string() &&
      args.contains("method") && args["method"].is_string() && args.contains("headers") &&
      args["headers"].is_object() && args.contains("length") &&
      args["length"].is_number_integer()) {
    if (auto target = checkUploadRequest(args, kTargets)) {
      require(target->url.origin == kTargets[0]);
      require(target->method == "PUT" || target->method == "POST");
      require(target->length <= kMaxUploadBytes);
      for (const auto& [name, value] : target->headers) require(isAllowedUploadHeader(name));
    }
  }
  return 0;
}
