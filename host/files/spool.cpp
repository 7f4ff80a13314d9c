/*
 * Keeps bytes in a private, randomly named .part file. create makes sure the directory is a real
 * directory owned by this user and closed to others, then creates the file exclusively. append
 * writes at the current size and publishes the new size, read reads at any offset, and the
 * destructor closes and unlinks the file. removeLeftovers deletes .part files left in such a
 * directory.
 */
#include "files/spool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "files/random_id.h"

namespace veridex::files {
namespace {

// removeLeftovers matches only names longer than this suffix, so a file named just ".part" stays.
constexpr std::string_view kSuffix = ".part";

std::string randomName() {
  std::string name = randomId("");
  return name.empty() ? name : name + std::string(kSuffix);
}

}  // namespace

std::string describeErrno(int err) {
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = ::strerror_r(err, buffer, sizeof buffer);
  // If no text comes back, the number itself is reported, as in "error 13".
  return text != nullptr ? std::string(text) : "error " + std::to_string(err);
}

std::expected<std::unique_ptr<Spool>, std::string> Spool::create(const std::filesystem::path& dir) {
  // EEXIST is accepted; the existing path is then checked with lstat instead.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(describeErrno(errno));
  }
  struct stat info {};
  // The directory must be ours and private; another user's or a link would leak the bytes.
  if (::lstat(dir.c_str(), &info) != 0) return std::unexpected(describeErrno(errno));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return std::unexpected("spool directory is not ours");
  }
  // Any group or other bit causes a chmod, so mode 0755 becomes 0700.
  if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return std::unexpected(describeErrno(errno));
  }
  const std::string name = randomName();
  if (name.empty()) return std::unexpected("no secure random source");
  std::filesystem::path path = dir / name;
  // O_EXCL with O_NOFOLLOW fails rather than reusing an existing file or following a link at that
  // name.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(describeErrno(errno));
  return std::unique_ptr<Spool>(new Spool(fd, std::move(path)));
}

Spool::~Spool() {
  ::close(fd_);
  unlinkNow();
}

// std::exchange makes the unlink happen once, whether called early or by the destructor.
void Spool::unlinkNow() {
  if (!std::exchange(linked_, false)) return;
  ::unlink(path_.c_str());
}

// Expects one appender at a time, since the offset comes from size_ before writing. EINTR and
// short writes are retried. On an error size_ is left unchanged, so partly written bytes beyond it
// are not counted.
std::expected<void, std::string> Spool::append(std::string_view bytes) {
  const std::uint64_t at = size_.load(std::memory_order_relaxed);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(describeErrno(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  // The release store pairs with an acquire load of size_, so a reader that sees the new size also
  // sees the bytes.
  size_.store(at + bytes.size(), std::memory_order_release);
  return {};
}

// Returns the count read, 0 at end of file, or -1 with errno set; EINTR is retried.
long Spool::read(std::uint64_t offset, char* into, std::size_t size) const {
  while (true) {
    const ssize_t n = ::pread(fd_, into, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

void Spool::removeLeftovers(const std::filesystem::path& dir) {
  // Opened without following a link and checked as creating a spool checks it: a link or
  // another user's directory in its place is left alone, whatever it holds.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return;
  }
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name(entry->d_name);
    // Entries are removed relative to the opened descriptor, so a path swapped after the check
    // cannot redirect the unlinks.
    if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) {
      ::unlinkat(fd, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

}  // namespace veridex::files
