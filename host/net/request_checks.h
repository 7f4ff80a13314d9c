#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "net/url.h"

namespace veridex::net {

// A net_fetch request that may leave the host.
struct CheckedRequest {
  ParsedUrl url;
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;  // byte order of name, as given
  std::optional<std::string> body;
};

// Every check that runs before anything is sent: the shape of the request, then URL, origin,
// method and header names in that order, then header values. Fails with the net_fetch error text.
std::expected<CheckedRequest, std::string> checkRequest(
    const Json& request, std::span<const std::string> allowedOrigins);

// A value HTTP can carry: no control characters except tab. Bytes above 0x7f pass as obs-text.
bool isLegalHeaderValue(std::string_view value);

// The shape of a NetRequest, the one check of it: an object with url and method strings; headers,
// when present, an object of strings; body, when present, a string or null. The error names the
// first member at fault as the bridge reports it ("bridge: missing argument request.url").
std::expected<void, std::string> checkRequestShape(const Json& request);

}  // namespace veridex::net
