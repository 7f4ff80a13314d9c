/*
 * Checks an upload_begin request before anything is sent. The URL must parse, and its origin must
 * equal one of the targets. The method must be PUT or POST, header names must come from a small
 * allow-list, values must be legal, and the length must be a non-negative integer up to
 * kMaxUploadBytes. Headers are sorted by name, so which refused name is reported does not depend
 * on the order they were given. The first failing check's text is returned.
 */
#include "files/upload_request.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "net/request_checks.h"

namespace veridex::files {
namespace {

// Compared after lowerAscii, so any letter case matches.
constexpr std::array<std::string_view, 4> kExactNames = {"content-type", "content-md5",
                                                         "content-disposition", "cache-control"};
// Matches only when more follows the prefix, so "x-amz-" alone is refused.
constexpr std::array<std::string_view, 3> kPrefixes = {"x-amz-", "x-goog-", "x-ms-"};
// Names longer than this are left out of the refusal text.
constexpr std::size_t kEchoLimit = 64;

// RFC 9110 token characters; anything else could end the header line early.
bool isToken(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

std::string refusedHeader(std::string_view name) {
  // A name is echoed only when it is short and all token characters; "Content-Type:x" has a colon
  // and gets the bare text.
  if (name.size() <= kEchoLimit && isToken(name)) {
    return "upload: header not allowed: " + std::string(name);
  }
  return "upload: header not allowed";
}

}  // namespace

bool isAllowedUploadHeader(std::string_view name) {
  if (!isToken(name)) return false;
  const std::string lower = lowerAscii(name);
  if (std::find(kExactNames.begin(), kExactNames.end(), lower) != kExactNames.end()) return true;
  return std::any_of(kPrefixes.begin(), kPrefixes.end(), [&](std::string_view prefix) {
    return lower.size() > prefix.size() && lower.starts_with(prefix);
  });
}

std::expected<UploadTarget, std::string> checkUploadRequest(const Json& args,
                                                            std::span<const std::string> targets) {
  std::optional<net::ParsedUrl> url = net::parseUrl(args.at("url").get_ref<const std::string&>());
  if (!url) return std::unexpected("upload: url not allowed");
  // Exact string match on the parsed origin, so an empty targets span refuses every URL.
  if (std::find(targets.begin(), targets.end(), url->origin) == targets.end()) {
    return std::unexpected("upload: origin not allowed");
  }

  const auto& method = args.at("method").get_ref<const std::string&>();
  // Case-sensitive: "put" is refused.
  if (method != "PUT" && method != "POST") return std::unexpected("upload: method not allowed");

  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& [name, value] : args.at("headers").items()) {
    if (!value.is_string()) return std::unexpected("upload: invalid header value");
    headers.emplace_back(name, value.get<std::string>());
  }
  // Byte order puts upper-case names first: "Authorization" sorts before "cookie" and is the one
  // named.
  std::sort(headers.begin(), headers.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> seen;
  for (const auto& [name, value] : headers) {
    if (!isAllowedUploadHeader(name)) return std::unexpected(refusedHeader(name));
    // "Content-Type" and "content-type" together would leave storage to pick one.
    std::string lower = lowerAscii(name);
    // seen holds lowercased names, so two spellings of one name are refused, naming the later one
    // in byte order.
    if (std::find(seen.begin(), seen.end(), lower) != seen.end()) {
      return std::unexpected(refusedHeader(name));
    }
    seen.push_back(std::move(lower));
  }
  // Runs only after every name passed, so a bad name is reported before a bad value.
  for (const auto& [name, value] : headers) {
    if (!net::isLegalHeaderValue(value)) return std::unexpected("upload: invalid header value");
  }

  const Json& length = args.at("length");
  // Unsigned, or signed and not negative; floats, strings and -1 are refused.
  if (!length.is_number_integer() ||
      (!length.is_number_unsigned() && length.get<std::int64_t>() < 0)) {
    return std::unexpected("upload: invalid length");
  }
  const std::uint64_t bytes = length.get<std::uint64_t>();
  // kMaxUploadBytes itself passes; one byte more is "too large".
  if (bytes > kMaxUploadBytes) return std::unexpected("upload: too large");

  return UploadTarget{std::move(*url), method, std::move(headers), bytes};
}

}  // namespace veridex::files
