/*
 * Builds the origins storage may reach: the service origin as given, then each comma-separated
 * configured entry, trimmed and passed through net::normaliseOrigin. Entries that fail to
 * normalise, or that match an origin already listed, are skipped. With no service origin the
 * result is empty, whatever the list holds.
 */
#include "startup/storage_origins.h"

#include <algorithm>

#include "net/origin.h"

namespace veridex::startup {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<std::string> storageTargets(const std::optional<std::string>& serviceOrigin,
                                        std::string_view configuredList) {
  std::vector<std::string> targets;
  if (!serviceOrigin) return targets;
  targets.push_back(*serviceOrigin);
  while (!configuredList.empty()) {
    const std::size_t comma = configuredList.find(',');
    const std::string_view entry = trimmed(configuredList.substr(0, comma));
    // When no comma is left, substr took the whole rest, so the list empties and the loop ends.
    // Otherwise the entry and its comma are dropped, so "a,,b" yields a, then an empty entry that
    // is skipped, then b.
    configuredList.remove_prefix(comma == std::string_view::npos ? configuredList.size()
                                                                 : comma + 1);
    if (entry.empty()) continue;
    auto origin = net::normaliseOrigin(entry);
    if (origin && std::find(targets.begin(), targets.end(), *origin) == targets.end()) {
      targets.push_back(std::move(*origin));
    }
  }
  return targets;
}

}  // namespace veridex::startup
