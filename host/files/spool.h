#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace veridex::files {

// One upload's bytes on disk while they arrive: a file private to the user (0600) in a private
// directory, removed when the spool goes, whatever the outcome.
class Spool {
 public:
  // Creates dir (0700) when needed and a fresh file in it.
  static std::expected<std::unique_ptr<Spool>, std::string> create(
      const std::filesystem::path& dir);
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // Called on one thread; what it wrote is readable from any thread once size() counts it.
  std::expected<void, std::string> append(std::string_view bytes);
  std::uint64_t size() const { return size_.load(std::memory_order_acquire); }
  // How much of what was written the request may send; never more than size().
  std::uint64_t released() const { return released_.load(std::memory_order_acquire); }
  void release(std::uint64_t upTo) {
    released_.store(std::min(upTo, size()), std::memory_order_release);
  }
  // Reads up to `size` bytes at `offset`; the number read, or -1.
  long read(std::uint64_t offset, char* into, std::size_t size) const;
  const std::filesystem::path& path() const { return path_; }
  // Takes the file's name away now; what was written stays readable until the spool goes.
  void unlinkNow();

  // Spool files a killed process left behind, in dir only when dir is a directory of ours (never
  // through a symbolic link); called at start-up.
  static void removeLeftovers(const std::filesystem::path& dir);

 private:
  Spool(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::filesystem::path path_;
  std::atomic<std::uint64_t> size_{0};
  std::atomic<std::uint64_t> released_{0};
  bool linked_ = true;
};

// The errno text the file commands put after their prefix.
std::string describeErrno(int err);

}  // namespace veridex::files
