#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace veridex::files {

// Writes bytes to a fresh temporary file beside target, flushes it to disk, renames it onto target
// and flushes the directory: a crash at any moment leaves the old file (or none) or the whole new
// one. The temporary file is removed on every failure. Errors are "save: " and the reason.
std::expected<void, std::string> saveAtomically(const std::filesystem::path& target,
                                                std::string_view bytes);

}  // namespace veridex::files
