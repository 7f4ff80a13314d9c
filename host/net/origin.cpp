/*
 * Reduces a URL to its origin string by parsing it; unparseable text yields nothing.
 */
#include "net/origin.h"

#include "net/url.h"

namespace veridex::net {

std::optional<std::string> normaliseOrigin(std::string_view text) {
  std::optional<ParsedUrl> parsed = parseUrl(text);
  if (!parsed) return std::nullopt;
  return std::move(parsed->origin);
}

}  // namespace veridex::net
