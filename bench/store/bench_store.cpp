// Prints the cost of store_set and store_get, with the real keychain read on every call, next to
// plain file writes and reads of the same bytes. Run under scripts/with-session.sh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "store/key_loading.h"
#include "store/secure_store.h"
#include "store/store_service.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using veridex::store::SecureStore;

// Timings of one operation, in microseconds.
struct Figures {
  double medianUs;
  double p95Us;
};

// Times each run with the steady clock, then sorts the times and reads the figures by index. With
// 200 runs the median is element 100 and p95 is element 190; with 30 runs they are elements 15 and
// 28, since 30*95/100 rounds down from 28.5. Every caller here passes a positive count.
Figures measure(int runs, const std::function<bool()>& op) {
  std::vector<double> us;
  us.reserve(static_cast<std::size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    // The first failing run ends the whole process with status 1, so no figures are printed from a
    // broken operation.
    if (!op()) {
      std::fprintf(stderr, "operation failed\n");
      std::exit(1);
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  // For an even count this takes the upper of the two middle values as the median.
  return {us[us.size() / 2], us[us.size() * 95 / 100]};
}

// The same bytes and the same durability as a store write: temporary file, fsync, rename, fsync.
bool plainWrite(const fs::path& dir, const std::string& bytes) {
  // The temporary file sits in the same directory, so the rename replaces plain.bin within one
  // filesystem.
  const fs::path temp = dir / "plain.tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // A short write counts as a failure; the fsync puts the data on disk before the name is switched
  // to it.
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  // close runs even after a failed write, and a failed close also makes the whole write fail.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), (dir / "plain.bin").c_str()) != 0) return false;
  // Syncing the directory makes the rename itself durable, matching the last step of a store
  // write.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = dirFd >= 0 && ::fsync(dirFd) == 0;
  if (dirFd >= 0) ::close(dirFd);
  return ok;
}

// Reads until expected bytes have arrived, end of file, or an error, since one read may return
// fewer bytes.
bool plainRead(const fs::path& dir, std::size_t expected) {
  const int fd = ::open((dir / "plain.bin").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data(expected, '\0');
  std::size_t filled = 0;
  ssize_t n = 0;
  while (filled < expected && (n = ::read(fd, data.data() + filled, expected - filled)) > 0) filled += n;
  ::close(fd);
  // A file shorter than expected, or a read error, gives false.
  return filled == expected;
}

// The ratio is store median over plain median: 4.0x means the store took four times as long.
void row(const char* what, Figures store, Figures plain) {
  std::printf("%-14s store median %9.1f us  p95 %9.1f us | plain median %9.1f us  p95 %9.1f us | ratio %6.1fx\n",
              what, store.medianUs, store.p95Us, plain.medianUs, plain.p95Us, store.medianUs / plain.medianUs);
}

}  // namespace

int main() {
  // The system keychain is reached over the session bus; a missing bus exits with status 2, apart
  // from the status 1 of other failures.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    std::fprintf(stderr, "DBUS_SESSION_BUS_ADDRESS is not set: run under scripts/with-session.sh\n");
    return 2;
  }
  // mkdtemp fills in the XXXXXX of this writable buffer, and the result names a new, empty root.
  std::string pattern = (fs::temp_directory_path() / "vx-bench-store.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path plainDir = root / "plain";
  fs::create_directories(plainDir);

  auto keychain = veridex::store::makeSystemKeychain(std::chrono::seconds(5));
  SecureStore store(root / "vault", keychain);
  // Wiping first removes entries from earlier runs, so each set starts from an empty vault.
  if (!store.wipe()) {
    std::fprintf(stderr, "could not start from an empty store\n");
    return 1;
  }

  // Timing the keychain read alone shows how much of each store call that read makes up.
  const auto keychainRead = measure(200, [&] { return keychain->read(veridex::store::vaultKeyItem()).has_value(); });
  std::printf("keychain read alone: median %.1f us, p95 %.1f us\n", keychainRead.medianUs, keychainRead.p95Us);

  struct Size {
    const char* label;
    std::size_t bytes;
    int runs;
  };
  double get1KiB = 0;
  // The 1 MiB size gets 30 runs, where 1 KiB gets 200, because each large run costs far more.
  for (const Size size : {Size{"1 KiB", 1024, 200}, Size{"1 MiB", 1024 * 1024, 30}}) {
    const std::string value(size.bytes, 'v');
    // The key holds the size, so the two passes write "vx.bench.1024" and "vx.bench.1048576".
    const std::string key = "vx.bench." + std::to_string(size.bytes);
    // The sets run before the gets, so the key already exists when get is timed.
    const auto set = measure(size.runs, [&] { return store.set(key, value).has_value(); });
    const auto plainSet = measure(size.runs, [&] { return plainWrite(plainDir, value); });
    const auto get = measure(size.runs, [&] {
      const auto got = store.get(key);
      // A get counts as successful only if it returns a string of the written length.
      return got && got->is_string() && got->get_ref<const std::string&>().size() == size.bytes;
    });
    const auto plainGet = measure(size.runs, [&] { return plainRead(plainDir, size.bytes); });
    row((std::string("set ") + size.label).c_str(), set, plainSet);
    row((std::string("get ") + size.label).c_str(), get, plainGet);
    // Only the 1 KiB median is kept, for the goal line below.
    if (size.bytes == 1024) get1KiB = get.medianUs;
  }
  std::printf("goal: get of 1 KiB under 2000 us with the real keychain: %s (median %.1f us)\n",
              get1KiB < 2000 ? "met" : "NOT met", get1KiB);

  (void)store.wipe();
  // Removing the root deletes both the vault and the plain files.
  fs::remove_all(root);
  return 0;
}
