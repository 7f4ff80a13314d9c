/*
 * Validates a net_fetch request object before anything is sent and turns it into a CheckedRequest.
 * checkRequestShape proves the types of url, method, headers and body, which lets checkRequest
 * read them directly. checkRequest then applies the URL, origin, method, header-name and
 * header-value rules in turn and returns at the first failure, so each error reflects the earliest
 * broken rule.
 */
#include "net/request_checks.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "net/errors.h"

namespace veridex::net {
namespace {

// Compared case-sensitively, so "get" is refused.
constexpr std::array<std::string_view, 5> kAllowedMethods = {"GET", "POST", "PUT", "PATCH",
                                                             "DELETE"};
// Kept in lower case; request header names are lowered before lookup, so any case passes.
constexpr std::array<std::string_view, 6> kAllowedHeaders = {
    "accept",           "authorization",  "content-type", "x-client-platform",
    "x-client-version", "idempotency-key"};

// Linear search over any range of strings, used for the fixed arrays and the origin span alike.
bool contains(auto& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool isLegalHeaderValue(std::string_view value) {
  for (unsigned char c : value) {
    // Refuses bytes 0x00 to 0x1f except tab, and DEL; CR and LF fall in that range, so a value
    // cannot end a header line early.
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

std::expected<void, std::string> checkRequestShape(const Json& request) {
  if (!request.is_object()) return std::unexpected(errors::kInvalidRequest);
  const auto invalid = [](std::string_view member) {
    return std::unexpected(std::string(errors::kInvalidRequest) + "." + std::string(member));
  };
  // url is checked before method, so a request missing both reports url.
  for (const char* name : {"url", "method"}) {
    const auto member = request.find(name);
    if (member == request.end()) {
      return std::unexpected(std::string("bridge: missing argument request.") + name);
    }
    if (!member->is_string()) return invalid(name);
  }
  if (const auto headers = request.find("headers"); headers != request.end()) {
    if (!headers->is_object()) return invalid("headers");
    for (const auto& value : *headers) {
      if (!value.is_string()) return invalid("headers");
    }
  }
  if (const auto body = request.find("body"); body != request.end()) {
    if (!body->is_string() && !body->is_null()) return invalid("body");
  }
  return {};
}

std::expected<CheckedRequest, std::string> checkRequest(
    const Json& request, std::span<const std::string> allowedOrigins) {
  if (auto shape = checkRequestShape(request); !shape) return std::unexpected(shape.error());

  // Reading url and method as strings relies on checkRequestShape having passed above.
  std::optional<ParsedUrl> url = parseUrl(request["url"].get_ref<const std::string&>());
  if (!url) return std::unexpected(errors::kUrlNotAllowed);
  if (!contains(allowedOrigins, url->origin)) return std::unexpected(errors::kOriginNotAllowed);

  const auto& method = request["method"].get_ref<const std::string&>();
  if (!contains(kAllowedMethods, method)) return std::unexpected(errors::kMethodNotAllowed);

  std::vector<std::pair<std::string, std::string>> headers;
  if (auto given = request.find("headers"); given != request.end()) {
    for (const auto& [name, value] : given->items()) {
      headers.emplace_back(name, value.get<std::string>());
    }
  }
  // Byte order of the name, so upper-case letters sort before lower-case and "Host" is reached
  // before "accept"; this order decides which bad name the error reports.
  std::sort(headers.begin(), headers.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, value] : headers) {
    // The error carries the name as given, not the lowered one.
    if (!contains(kAllowedHeaders, lowerAscii(name))) {
      return std::unexpected(errors::kHeaderNotAllowed + name);
    }
  }
  // Such a value cannot be sent as given, and must not be smuggled as a second header.
  for (const auto& [name, value] : headers) {
    if (!isLegalHeaderValue(value)) return std::unexpected(errors::kOffline);
  }

  std::optional<std::string> body;
  // A null body passes the shape check but yields no body.
  if (auto given = request.find("body"); given != request.end() && given->is_string()) {
    body = given->get<std::string>();
  }
  return CheckedRequest{std::move(*url), method, std::move(headers), std::move(body)};
}

}  // namespace veridex::net
