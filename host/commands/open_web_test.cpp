/*
 * Checks openWeb's path rule against a fixed service base: a path is opened only as that base
 * followed by the path unchanged, and every refusal leaves the RecordingOpener empty. The
 * parameterised cases cover accepted forms and refused ones, while separate tests cover demo mode,
 * a base with a port and the opener's own failure.
 */
#include "commands/open_web.h"

#include <gtest/gtest.h>

#include "commands/test_support.h"

namespace veridex::commands {
namespace {

using testing::RecordingOpener;

const std::optional<std::string> kService = "https://api.example.com";

struct PathCase {
  const char* name;
  std::string path;
  std::string opened;  // empty: refused with "open: invalid path"
};

class OpenWebPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(OpenWebPath, OpensOnlyPagesOfTheService) {
  RecordingOpener opener;
  const auto result = openWeb(kService, &opener, GetParam().path);
  if (GetParam().opened.empty()) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "open: invalid path");
    EXPECT_TRUE(opener.opened.empty());
  } else {
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(opener.opened, std::vector<std::string>{GetParam().opened});
  }
}

// "/@evil.com" and the percent-encoded slashes stay in the path, so the joined URL keeps the
// service origin. Tab, newline, space, NUL, DEL, backslash and the non-ASCII bytes fall outside
// the printable range isPathByte allows; the NUL case needs the length 4, since the literal alone
// would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Paths, OpenWebPath,
    ::testing::Values(
        PathCase{"root", "/", "https://api.example.com/"},
        PathCase{"queryAndFragment", "/a?b=1#c", "https://api.example.com/a?b=1#c"},
        PathCase{"signIn", "/desktop/sign-in?key=abc&state=x-y_z",
                 "https://api.example.com/desktop/sign-in?key=abc&state=x-y_z"},
        PathCase{"atSignStaysInPath", "/@evil.com", "https://api.example.com/@evil.com"},
        PathCase{"encodedSlashes", "/%2F%2Fevil.com", "https://api.example.com/%2F%2Fevil.com"},
        PathCase{"empty", "", ""}, PathCase{"noLeadingSlash", "x", ""},
        PathCase{"schemeRelative", "//evil", ""},
        PathCase{"schemeRelativeHost", "//evil.com/x", ""}, PathCase{"backslash", "/a\\b", ""},
        PathCase{"backslashHost", "/\\evil.com", ""}, PathCase{"tab", "/a\tb", ""},
        PathCase{"newline", "/a\nb", ""}, PathCase{"space", "/a b", ""},
        PathCase{"nul", std::string("/a\0b", 4), ""}, PathCase{"delete", "/a\x7f", ""},
        PathCase{"nonAscii", "/caf\xc3\xa9", ""}, PathCase{"absoluteUrl", "https://evil.com/", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Demo mode is checked before the path, so even paths that would be invalid get "demo mode".
TEST(OpenWeb, DemoModeWhateverThePath) {
  RecordingOpener opener;
  for (const std::string path : {"", "/", "/account", "//evil", "x"}) {
    const auto result = openWeb(std::nullopt, &opener, path);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "demo mode");
  }
  EXPECT_TRUE(opener.opened.empty());
}

// A base with an explicit port still matches its own normalised origin, so the opened URL keeps
// the port.
TEST(OpenWeb, LoopbackServiceKeepsItsPort) {
  RecordingOpener opener;
  ASSERT_TRUE(openWeb("http://localhost:8787", &opener, "/account").has_value());
  EXPECT_EQ(opener.opened, std::vector<std::string>{"http://localhost:8787/account"});
}

TEST(OpenWeb, OpenerFailureIsPrefixed) {
  RecordingOpener opener;
  opener.failure = "no default browser";
  const auto result = openWeb(kService, &opener, "/account");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "open: no default browser");
}

}  // namespace
}  // namespace veridex::commands
