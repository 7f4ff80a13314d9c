/*
 * libFuzzer entry point that feeds one input to several parsers and aborts when a property fails.
 * The properties are that origin normalisation and lossy UTF-8 decoding are idempotent, that kept
 * response headers serialise, and that accepted requests target an allowed origin with legal
 * header values.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/origin.h"
#include "net/request_checks.h"
#include "net/response_headers.h"
#include "net/utf8.h"

namespace {

using veridex::Json;

const std::vector<std::string> kAllowed = {"https://api.example.com", "http://127.0.0.1:8080"};

// std::abort rather than assert, so the check still holds under NDEBUG and the fuzzer records a
// crash.
void require(bool condition) {
  if (!condition) std::abort();
}

// Lines of the input as url, method, then header name and value pairs; a last odd line is the body.
Json requestFromLines(std::string_view input) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The <= bound yields one line even for empty input, and a final empty line after a trailing
  // newline: "a\n" gives "a" and "".
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  Json request = Json::object();
  request["url"] = lines.size() > 0 ? lines[0] : "";
  request["method"] = lines.size() > 1 ? lines[1] : "GET";
  Json headers = Json::object();
  std::size_t i = 2;
  // For "u\nGET\nA\nb\nbody", header A is set to b and the loop stops at i = 4, leaving "body" as
  // the body. A repeated name keeps its last value.
  for (; i + 1 < lines.size(); i += 2) headers[lines[i]] = lines[i + 1];
  request["headers"] = headers;
  if (i < lines.size()) request["body"] = lines[i];
  return request;
}

void checkInvariants(const Json& request) {
  auto checked = veridex::net::checkRequest(request, kAllowed);
  if (!checked) {
    require(!checked.error().empty());
    return;
  }
  bool allowed = false;
  for (const auto& origin : kAllowed) allowed = allowed || origin == checked->url.origin;
  require(allowed);
  for (const auto& [name, value] : checked->headers) {
    require(veridex::net::isLegalHeaderValue(value));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  if (auto origin = veridex::net::normaliseOrigin(input)) {
    require(veridex::net::normaliseOrigin(*origin) == origin);
  }

  std::string text = veridex::net::decodeUtf8Lossy(input);
  require(veridex::net::decodeUtf8Lossy(text) == text);

  veridex::net::ResponseHeaders headers;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('\n', start);
    end = end == std::string_view::npos ? input.size() : end + 1;
    headers.onLine(input.substr(start, end - start));
    start = end;
  }
  // Dumping throws on invalid UTF-8; every kept value must already be clean.
  try {
    (void)headers.toJson().dump();
    (void)Json(text).dump();
  } catch (...) {
    std::abort();
  }

  checkInvariants(requestFromLines(input));
  // Passing false as the third argument makes parse return a discarded value instead of throwing
  // on malformed JSON.
  Json parsed = Json::parse(input, nullptr, false);
  if (!parsed.is_discarded()) checkInvariants(parsed);
  return 0;
}
