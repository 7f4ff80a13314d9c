#include "files/atomic_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/random_id.h"
#include "files/spool.h"

namespace veridex::files {
namespace {

std::unexpected<std::string> failed(int err) {
  return std::unexpected("save: " + describeErrno(err));
}

std::string temporaryName(const std::filesystem::path& target) {
  const std::string tag = randomId("");
  if (tag.empty()) return {};
  // Appended piece by piece: "." + a temporary trips GCC 12's -Werror=restrict in Release builds.
  std::string name(".");
  name.append(target.filename().string()).append(".").append(tag, 0, 16).append(".tmp");
  return name;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::expected<void, std::string> saveAtomically(const std::filesystem::path& target,
                                                std::string_view bytes) {
  const std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
  const std::string tempName = temporaryName(target);
  if (tempName.empty()) return std::unexpected("save: no secure random source");
  const std::filesystem::path temp = dir / tempName;

  // 0666 less the umask: the person's own file, readable as their other files are.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return failed(errno);
  // A file saved over keeps who may read it: a private one stays private.
  struct stat existing {};
  const bool keepMode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  if ((keepMode && ::fchmod(fd, existing.st_mode & 0777) != 0) || !writeAll(fd, bytes) ||
      ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return failed(err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return failed(err);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return failed(err);
  }
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    // The file is whole and in place; a directory that cannot be flushed does not undo that.
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

}  // namespace veridex::files
