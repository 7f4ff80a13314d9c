/*
 * Tests saveAtomically in a temporary directory. A new file must get the exact bytes and the
 * default mode, and a file saved over must keep its mode. After a failed rename the old file must
 * remain with no temporary beside it. A writer killed mid-save must leave either the whole old
 * file or the whole new one.
 */
#include "files/atomic_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "store/test_vault.h"

namespace veridex::files {
namespace {

using store::testing::readBytes;
using store::testing::TempDir;
using store::testing::writeBytes;

std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so that the listing compares as a vector whatever order the directory yields.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicSave, WritesAndReplacesWithTheExactBytes) {
  TempDir dir;
  const auto target = dir.path() / "marks.csv";
  const std::string first = "\xef\xbb\xbfroll,name\n1,\xe0\xa4\x85\n";
  ASSERT_TRUE(saveAtomically(target, first).has_value());
  EXPECT_EQ(readBytes(target), first);
  ASSERT_TRUE(saveAtomically(target, "second").has_value());
  EXPECT_EQ(readBytes(target), "second");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"marks.csv"});
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // umask can only be read by setting it, so it is set to 0 and put straight back; a new file
  // should get 0666 less that mask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

TEST(AtomicSave, SavingOverAFileKeepsWhoMayReadIt) {
  TempDir dir;
  const auto target = dir.path() / "marks.csv";
  // 0444 shows that a read-only file is still replaced: rename needs write access to the
  // directory, not to the file.
  for (const mode_t mode : {0600u, 0640u, 0444u}) {
    writeBytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(saveAtomically(target, "new").has_value());
    EXPECT_EQ(readBytes(target), "new");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode);
    ::chmod(target.c_str(), 0600);
  }
}

TEST(AtomicSave, AFailureLeavesTheOldFileAndNoTemporaryOne) {
  TempDir dir;
  const auto target = dir.path() / "marks.csv";
  writeBytes(target, "old");
  // A directory in the way makes the rename fail after the temporary file was written.
  const auto blocked = dir.path() / "blocked";
  std::filesystem::create_directory(blocked);
  writeBytes(blocked / "inside", "x");
  // The target is a non-empty directory, so the rename fails; the listing below shows that the
  // ".blocked." temporary was removed.
  auto saved = saveAtomically(blocked, "new");
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(saved.error().starts_with("save: "));
  EXPECT_EQ(readBytes(target), "old");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"blocked", "marks.csv"}));

  // A missing parent directory fails when the temporary file is opened.
  auto missing = saveAtomically(dir.path() / "no-such-dir" / "x.csv", "new");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().substr(0, 6), "save: ");
}

// A writer killed at any instant leaves the old file or the whole new one, never a mix.
TEST(AtomicSave, AKilledWriterLeavesTheOldFileOrTheNewOne) {
  TempDir dir;
  const auto target = dir.path() / "export.csv";
  const std::string oldBytes(4 << 20, 'o');
  const std::string newBytes(4 << 20, 'n');
  writeBytes(target, oldBytes);

  const auto started = std::chrono::steady_clock::now();
  // The warm-up save times one 4 MiB write. Kills are then spread from 0 to 1.5 times that, so
  // they land before, during and after the rename.
  ASSERT_TRUE(saveAtomically(dir.path() / "warm.csv", newBytes).has_value());
  const auto oneWrite = std::chrono::steady_clock::now() - started;
  std::mt19937 random(99);
  std::uniform_int_distribution<long long> delayNs(
      0, std::chrono::duration_cast<std::chrono::nanoseconds>(oneWrite).count() * 3 / 2);

  int sawOld = 0;
  int sawNew = 0;
  for (int i = 0; i < 40; ++i) {
    writeBytes(target, oldBytes);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit keeps the forked child from running the parent's exit handlers and test teardown.
    if (child == 0) ::_exit(saveAtomically(target, newBytes).has_value() ? 0 : 1);
    std::this_thread::sleep_for(std::chrono::nanoseconds(delayNs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string now = readBytes(target);
    ASSERT_TRUE(now == oldBytes || now == newBytes)
        << "kill " << i << " left " << now.size() << " bytes";
    (now == oldBytes ? sawOld : sawNew)++;
    // A killed writer may leave its temporary file; it is hidden and never the target.
    for (const auto& name : namesIn(dir.path())) {
      // warm.csv stays from the warm-up, and a killed save may leave its ".export.csv.<tag>.tmp".
      EXPECT_TRUE(name == "export.csv" || name == "warm.csv" || name.starts_with(".export.csv."))
          << name;
    }
  }
  // The counts are only printed, because which file survives depends on timing.
  std::cout << "after 40 kills: old file " << sawOld << " times, new file " << sawNew << " times\n";
}

}  // namespace
}  // namespace veridex::files
