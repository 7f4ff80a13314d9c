#include "files/spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/random_id.h"

namespace veridex::files {
namespace {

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
  return text != nullptr ? std::string(text) : "error " + std::to_string(err);
}

std::expected<std::unique_ptr<Spool>, std::string> Spool::create(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(describeErrno(errno));
  }
  struct stat info {};
  // The directory must be ours and private; another user's or a link would leak the bytes.
  if (::lstat(dir.c_str(), &info) != 0) return std::unexpected(describeErrno(errno));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return std::unexpected("spool directory is not ours");
  }
  if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return std::unexpected(describeErrno(errno));
  }
  const std::string name = randomName();
  if (name.empty()) return std::unexpected("no secure random source");
  std::filesystem::path path = dir / name;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(describeErrno(errno));
  return std::unique_ptr<Spool>(new Spool(fd, std::move(path)));
}

Spool::~Spool() {
  ::close(fd_);
  ::unlink(path_.c_str());
}

std::expected<void, std::string> Spool::append(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(describeErrno(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += bytes.size();
  return {};
}

long Spool::read(std::uint64_t offset, char* into, std::size_t size) const {
  while (true) {
    const ssize_t n = ::pread(fd_, into, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

void Spool::removeLeftovers(const std::filesystem::path& dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().extension() == kSuffix) std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace veridex::files
