#include "net/url.h"

#include <cstdint>

#include "core/text.h"

namespace veridex::net {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A browser drops tabs and newlines, trims spaces and controls, maps "\" to "/" and
// percent-encodes non-ASCII; libcurl does none of that. Refusing such text keeps both readings
// equal.
bool onlyUnambiguousBytes(std::string_view text) {
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7f || c == '\\') return false;
  }
  return !text.empty();
}

bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || isDigit(c) || c == '-' || c == '.' || c == '_';
}

// "1", "0", "255" but not "01": anything else is an IPv4 spelling a browser would rewrite.
bool isCanonicalOctet(std::string_view part) {
  if (part.empty() || part.size() > 3) return false;
  for (char c : part) {
    if (!isDigit(c)) return false;
  }
  if (part.size() > 1 && part[0] == '0') return false;
  int value = 0;
  for (char c : part) value = value * 10 + (c - '0');
  return value <= 255;
}

// A browser treats a host whose last label is a number as an IPv4 address and accepts octal,
// hex and shortened forms ("0x7f.1" is 127.0.0.1). Only the dotted-decimal form is taken.
bool hostIsSafe(std::string_view host) {
  for (char c : host) {
    if (!isHostChar(c)) return false;
  }
  // Empty labels are left to nobody: only one trailing dot, which a browser keeps in the origin.
  std::string_view trimmed = host;
  if (!trimmed.empty() && trimmed.back() == '.') trimmed.remove_suffix(1);
  if (trimmed.empty() || trimmed.front() == '.' || trimmed.find("..") != std::string_view::npos) {
    return false;
  }
  std::string_view last =
      trimmed.substr(trimmed.rfind('.') == std::string_view::npos ? 0 : trimmed.rfind('.') + 1);
  bool numeric = !last.empty();
  for (char c : last) numeric = numeric && isDigit(c);
  if (last.size() >= 2 && last[0] == '0' && last[1] == 'x') {
    numeric = true;
    for (char c : last.substr(2)) numeric = numeric && isHexDigit(c);
  }
  if (!numeric) return true;
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    std::string_view part = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!isCanonicalOctet(part)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

std::optional<std::string> portOf(std::string_view port) {
  if (port.empty() || port.size() > 5 || port[0] == '0') return std::nullopt;
  std::uint32_t value = 0;
  for (char c : port) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return std::string(port);
}

std::optional<std::string> curlPart(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string out(value);
  curl_free(value);
  return out;
}

}  // namespace

std::optional<ParsedUrl> parseUrl(std::string_view text) {
  if (!onlyUnambiguousBytes(text)) return std::nullopt;

  // Only "scheme://authority": a browser also accepts "https:host" and "https:///host".
  std::size_t schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  std::string scheme = lowerAscii(text.substr(0, schemeEnd));
  if (scheme != "https" && scheme != "http") return std::nullopt;

  std::string_view rest = text.substr(schemeEnd + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // User info ("@") is never allowed; "[" would be IPv6, whose spellings a browser rewrites.
  if (authority.find_first_of("@[]%") != std::string_view::npos) return std::nullopt;

  std::size_t colon = authority.find(':');
  std::string host = lowerAscii(authority.substr(0, colon));
  std::optional<std::string> port;
  if (colon != std::string_view::npos) {
    port = portOf(authority.substr(colon + 1));
    if (!port) return std::nullopt;
  }
  if (!hostIsSafe(host)) return std::nullopt;
  if (scheme == "http" && host != "localhost" && host != "127.0.0.1") return std::nullopt;

  CurlUrl handle(curl_url());
  if (!handle) return std::nullopt;
  std::string owned(text);
  if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }

  // libcurl must have read the same scheme, host and port, and no user info.
  std::optional<std::string> curlScheme = curlPart(handle.get(), CURLUPART_SCHEME);
  std::optional<std::string> curlHost = curlPart(handle.get(), CURLUPART_HOST);
  std::optional<std::string> curlPort = curlPart(handle.get(), CURLUPART_PORT);
  if (!curlScheme || lowerAscii(*curlScheme) != scheme) return std::nullopt;
  if (!curlHost || lowerAscii(*curlHost) != host) return std::nullopt;
  if (curlPort != port) return std::nullopt;
  if (curlPart(handle.get(), CURLUPART_USER) || curlPart(handle.get(), CURLUPART_PASSWORD) ||
      curlPart(handle.get(), CURLUPART_OPTIONS) || curlPart(handle.get(), CURLUPART_ZONEID)) {
    return std::nullopt;
  }

  const char* defaultPort = scheme == "https" ? "443" : "80";
  std::string origin = scheme + "://" + host;
  if (port && *port != defaultPort) origin += ":" + *port;
  return ParsedUrl{std::move(handle), std::move(origin)};
}

}  // namespace veridex::net
