/*
 * Finds the per-user data directory from XDG_DATA_HOME or HOME and creates it for its owner alone;
 * the environment lookup is passed in, so resolveDataDir can run against any set of variables.
 */
#include "startup/data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace veridex::startup {
namespace {

std::optional<std::filesystem::path> absolutePath(const std::optional<std::string>& value) {
  // An empty value counts as unset, so XDG_DATA_HOME="" falls through to HOME.
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::string systemError(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

}  // namespace

GetEnv processEnvironment() {
  // Reads the live environment on every call.
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::expected<std::filesystem::path, std::string> resolveDataDir(const GetEnv& getEnv) {
  // A relative XDG_DATA_HOME is to be ignored, not resolved against the working directory.
  if (auto xdg = absolutePath(getEnv("XDG_DATA_HOME"))) {
    return *xdg / kApplicationId;
  }
  auto home = absolutePath(getEnv("HOME"));
  if (!home) return std::unexpected("no home directory: HOME is unset or not an absolute path");
  return *home / ".local" / "share" / kApplicationId;
}

std::expected<void, std::string> ensurePrivateDirectory(const std::filesystem::path& dir) {
  std::filesystem::path partial;
  for (const auto& part : dir.lexically_normal()) {
    partial /= part;
    // Skips the root and the empty last element a trailing slash leaves, so "/a/b/" makes "/a" and
    // then "/a/b".
    if (part.empty() || partial == partial.root_path()) continue;
    // An existing part is accepted whatever its mode; only the final directory is checked and
    // restricted below.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(systemError("cannot create", partial, errno));
    }
  }
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0)
    return std::unexpected(systemError("cannot read", dir, errno));
  if (!S_ISDIR(info.st_mode)) return std::unexpected("not a directory: " + dir.string());
  // The 0700 given to mkdir is narrowed by the umask, and an existing directory keeps its own
  // mode, so any other permission bits are reset here.
  if ((info.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) {
    return std::unexpected(systemError("cannot restrict", dir, errno));
  }
  return {};
}

}  // namespace veridex::startup
