#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veridex::startup {

// The origins the file road may reach: the service origin first, then each entry of the
// comma-separated list, normalised like the service origin, without repeats. Entries that do not
// normalise are dropped. Nothing in demo mode (no service origin): the page then has no storage.
std::vector<std::string> storageTargets(const std::optional<std::string>& serviceOrigin,
                                        std::string_view configuredList);

}  // namespace veridex::startup
