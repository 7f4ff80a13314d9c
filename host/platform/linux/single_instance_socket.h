#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/single_instance.h"

namespace veridex::platform::gtk {

// The instance name of this user and data directory: two launches that would share storage are
// one instance; the same user with another data directory (a test run) is not.
std::string instanceName(std::string_view applicationId, const std::filesystem::path& dataDir);

// Becomes the running instance, listening on the default GLib main context, or hands deepLinks
// (or a plain activation when empty) to the instance that runs already. onHandOver is called on
// the main loop with the links another launch of the same user sent.
std::expected<InstanceClaim, std::string> claimOrHandOver(const std::string& name,
                                                          std::span<const std::string> deepLinks,
                                                          HandOverHandler onHandOver);

}  // namespace veridex::platform::gtk
