/*
 * Checks resolveDataDir against a table of fake environments and ensurePrivateDirectory against
 * real directories under a temporary root. The resolution cases cover absolute, relative and empty
 * XDG_DATA_HOME, and missing, empty or relative HOME. The directory cases cover creating missing
 * parents, narrowing an existing open directory, and refusing a file. The directory cases read
 * permission bits back with stat.
 */
#include "startup/data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "startup/test_support.h"

namespace veridex::startup {
namespace {

using testing::fakeEnvironment;
using testing::TempDir;

// Masks st_mode to the permission bits, including setuid, setgid and sticky, so a comparison with
// 0700 also fails on any stray special bit; a failed stat fails the test and leaves the zeroed
// mode.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

struct EnvCase {
  const char* name;
  std::map<std::string, std::string> env;
  // Nothing means resolution must fail for this environment.
  std::optional<std::string> dataDir;
};

class ResolveDataDir : public ::testing::TestWithParam<EnvCase> {};

TEST_P(ResolveDataDir, FollowsXdgRules) {
  auto dir = resolveDataDir(fakeEnvironment(GetParam().env));
  if (GetParam().dataDir) {
    ASSERT_TRUE(dir.has_value()) << dir.error();
    // The whole path string is compared, so the exact join of the base, ".local/share" and the
    // application id is checked.
    EXPECT_EQ(dir->string(), *GetParam().dataDir);
  } else {
    EXPECT_FALSE(dir.has_value());
  }
}

// The last argument turns each case's name into the test's name suffix, so a failure names the
// environment.
INSTANTIATE_TEST_SUITE_P(
    Environments, ResolveDataDir,
    ::testing::Values(
        EnvCase{"xdgAbsolute",
                {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}},
                "/x/data/app.veridex.desktop"},
        EnvCase{"xdgRelative",
                {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
                "/home/u/.local/share/app.veridex.desktop"},
        EnvCase{"xdgEmpty",
                {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
                "/home/u/.local/share/app.veridex.desktop"},
        EnvCase{"homeOnly", {{"HOME", "/home/u"}}, "/home/u/.local/share/app.veridex.desktop"},
        EnvCase{"noHome", {}, std::nullopt}, EnvCase{"emptyHome", {{"HOME", ""}}, std::nullopt},
        EnvCase{"relativeHome", {{"HOME", "home/u"}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnsurePrivateDirectory, CreatesMissingParentsPrivate) {
  TempDir temp;
  // Both "share" and its child are missing, so the call has to create a parent as well.
  const auto dir = temp.path() / "share" / "app.veridex.desktop";
  ASSERT_TRUE(ensurePrivateDirectory(dir).has_value());
  EXPECT_EQ(modeOf(dir), 0700u);
  // The parent created along the way is private too, not left at the umask's default.
  EXPECT_EQ(modeOf(temp.path() / "share"), 0700u);
  // A second call on the now existing directory still succeeds.
  EXPECT_TRUE(ensurePrivateDirectory(dir).has_value());
}

TEST(EnsurePrivateDirectory, NarrowsAnExistingOpenDirectory) {
  TempDir temp;
  const auto dir = temp.path() / "app.veridex.desktop";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  // Set explicitly because mkdir's mode is reduced by the umask; this makes sure the directory
  // really starts open to group and others.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  ASSERT_TRUE(ensurePrivateDirectory(dir).has_value());
  EXPECT_EQ(modeOf(dir), 0700u);
}

TEST(EnsurePrivateDirectory, RefusesAFileInTheWay) {
  TempDir temp;
  const auto file = temp.path() / "app.veridex.desktop";
  { std::ofstream(file) << "x"; }
  auto result = ensurePrivateDirectory(file);
  ASSERT_FALSE(result.has_value());
  // Only the phrase is matched, so the rest of the message may change.
  EXPECT_NE(result.error().find("not a directory"), std::string::npos);
}

}  // namespace
}  // namespace veridex::startup
