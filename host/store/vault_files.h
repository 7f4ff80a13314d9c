#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// File-system steps of the vault. Errors are readable descriptions of errno; nothing throws.
// Only a missing file or directory is "absent": any other failure is reported, so a passing disk
// error never looks like an empty store.
namespace veridex::store::files {

std::string describeErrno(int err);

// The file's bytes, at most limit + 1 of them, or nothing when the file does not exist.
std::expected<std::optional<std::string>, std::string> readFile(const std::filesystem::path& file,
                                                                std::size_t limit);

// Creates dir and every missing parent, each private to the user (0700).
std::expected<void, std::string> makePrivateDirectories(const std::filesystem::path& dir);

// Writes bytes to dir/tempName (0600), flushes it to disk, renames it onto dir/finalName and
// flushes the directory, so a crash leaves either the old file or the new one, and a reply sent
// after this returns is backed by the disk.
std::expected<void, std::string> replaceFileDurably(const std::filesystem::path& dir,
                                                    const std::string& tempName,
                                                    const std::string& finalName,
                                                    std::string_view bytes);

// Removes dir/name and flushes dir. A file that does not exist is not an error.
std::expected<void, std::string> removeFile(const std::filesystem::path& dir,
                                            const std::string& name);

// The names in dir (without "." and ".."), or nothing when dir does not exist.
std::expected<std::optional<std::vector<std::string>>, std::string> listNames(
    const std::filesystem::path& dir);

// Removes dir and everything in it. A dir that does not exist is not an error.
std::expected<void, std::string> removeTree(const std::filesystem::path& dir);

}  // namespace veridex::store::files
