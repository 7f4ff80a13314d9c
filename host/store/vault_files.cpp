#include "store/vault_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace veridex::store::files {
namespace {

using Failure = std::unexpected<std::string>;

Failure failure(int err) { return Failure(describeErrno(err)); }

// Closes a descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closing reports write-back errors on some file systems, so writers check it.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

int openDirectory(const std::filesystem::path& dir) {
  return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::expected<void, std::string> writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

int fsyncRetrying(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

std::string describeErrno(int err) {
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = ::strerror_r(err, buffer, sizeof buffer);
  return text != nullptr ? std::string(text) : "error " + std::to_string(err);
}

std::expected<std::optional<std::string>, std::string> readFile(const std::filesystem::path& file,
                                                                std::size_t limit) {
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return failure(errno);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return failure(errno);
  if (!S_ISREG(st.st_mode)) return failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

  std::string data;
  const std::size_t cap = limit + 1;
  data.resize(std::min<std::size_t>(cap, static_cast<std::size_t>(st.st_size) + 1));
  std::size_t filled = 0;
  while (filled < cap) {
    if (filled == data.size()) data.resize(std::min(cap, data.size() * 2 + 4096));
    const ssize_t n = ::read(fd.get(), data.data() + filled, data.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(errno);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  data.resize(filled);
  return std::optional<std::string>(std::move(data));
}

std::expected<void, std::string> makePrivateDirectories(const std::filesystem::path& dir) {
  std::filesystem::path current;
  for (const auto& part : dir) {
    const std::filesystem::path parent = current.empty() ? "." : current;
    current /= part;
    if (::mkdir(current.c_str(), 0700) == 0) {
      // The new directory's own name must reach the disk too, or the first record can vanish
      // with it after a power cut.
      Fd parentFd(openDirectory(parent));
      if (parentFd.get() < 0 || fsyncRetrying(parentFd.get()) != 0) return failure(errno);
      continue;
    }
    const int err = errno;
    if (err != EEXIST) return failure(err);
    struct stat st {};
    if (::stat(current.c_str(), &st) != 0) return failure(errno);
    if (!S_ISDIR(st.st_mode)) return failure(ENOTDIR);
  }
  return {};
}

std::expected<void, std::string> replaceFileDurably(const std::filesystem::path& dir,
                                                    const std::string& tempName,
                                                    const std::string& finalName,
                                                    std::string_view bytes) {
  Fd dirFd(openDirectory(dir));
  if (dirFd.get() < 0) return failure(errno);

  // O_NOFOLLOW: a link planted under the temporary name must not redirect the write elsewhere.
  // O_NONBLOCK: a FIFO planted there fails instead of blocking the store forever.
  Fd file(::openat(dirFd.get(), tempName.c_str(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
  if (file.get() < 0) return failure(errno);
  const auto discardTemp = [&](int err) {
    ::unlinkat(dirFd.get(), tempName.c_str(), 0);
    return failure(err);
  };
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return discardTemp(errno);
  if (!S_ISREG(st.st_mode)) return discardTemp(EINVAL);
  // A leftover temporary file keeps its old mode through O_TRUNC.
  if ((st.st_mode & 07777) != 0600 && ::fchmod(file.get(), 0600) != 0) return discardTemp(errno);

  if (auto written = writeAll(file.get(), bytes); !written) {
    ::unlinkat(dirFd.get(), tempName.c_str(), 0);
    return written;
  }
  if (fsyncRetrying(file.get()) != 0) return discardTemp(errno);
  if (file.close() != 0) return discardTemp(errno);
  if (::renameat(dirFd.get(), tempName.c_str(), dirFd.get(), finalName.c_str()) != 0) {
    return discardTemp(errno);
  }
  if (fsyncRetrying(dirFd.get()) != 0) {
    return Failure("stored, but not yet flushed to disk: " + describeErrno(errno));
  }
  return {};
}

std::expected<void, std::string> removeFile(const std::filesystem::path& dir,
                                            const std::string& name) {
  Fd dirFd(openDirectory(dir));
  if (dirFd.get() < 0) {
    if (errno == ENOENT) return {};
    return failure(errno);
  }
  if (::unlinkat(dirFd.get(), name.c_str(), 0) != 0) {
    if (errno == ENOENT) return {};
    return failure(errno);
  }
  if (fsyncRetrying(dirFd.get()) != 0) return failure(errno);
  return {};
}

std::expected<std::optional<std::vector<std::string>>, std::string> listNames(
    const std::filesystem::path& dir) {
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) {
    if (errno == ENOENT) return std::optional<std::vector<std::string>>();
    return failure(errno);
  }
  std::vector<std::string> names;
  int err = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) {
      err = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  ::closedir(stream);
  // A listing cut short is not the whole store; answering it as such would hide records.
  if (err != 0) return failure(err);
  return std::optional<std::vector<std::string>>(std::move(names));
}

std::expected<void, std::string> removeTree(const std::filesystem::path& dir) {
  std::error_code ec;
  const auto removed = std::filesystem::remove_all(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return failure(ec.value());
  if (removed == 0) return {};
  // The directory's name goes from its parent; until the parent reaches the disk a power cut can
  // bring the records back.
  const std::filesystem::path parent = dir.has_parent_path() ? dir.parent_path() : ".";
  Fd parentFd(openDirectory(parent));
  if (parentFd.get() < 0 || fsyncRetrying(parentFd.get()) != 0) return failure(errno);
  return {};
}

}  // namespace veridex::store::files
