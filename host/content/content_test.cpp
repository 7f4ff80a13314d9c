/*
 * Tests serving and prefetching over a small fixture table whose source files sit under
 * VERIDEX_CONTENT_FIXTURE, so each served body can be compared with the file it was packed from.
 * The serving tests call serveFrom without a Prefetch. The Prefetch tests check that taking from
 * one gives the same bodies, each only once. The last test touches the compiled-in table.
 */
#include "content/content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace veridex::content {

std::span<const PackedFile> fixtureFiles();

namespace {

const std::string kNonce = "q83vEjRWeJq83vEjRWeJqw==";
const std::string kPolicy = "default-src 'self'";

std::string fixtureText(const std::string& relative) {
  std::ifstream in(std::string(VERIDEX_CONTENT_FIXTURE) + "/" + relative, std::ios::binary);
  // A file that cannot be opened reads as an empty string, which then fails the comparison rather
  // than the setup.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Served serveFixture(std::string_view path, std::string_view nonce = kNonce) {
  return serveFrom(fixtureFiles(), path, nonce, kPolicy);
}

TEST(Content, FixtureTableHoldsClientAndBrandFilesOnly) {
  std::vector<std::string_view> paths;
  for (const auto& file : fixtureFiles()) paths.push_back(file.path);
  EXPECT_EQ(paths, (std::vector<std::string_view>{"/assets/empty.json", "/assets/index-abc123.js",
                                                  "/assets/index-def456.css", "/brand/mark.png",
                                                  "/brand/mark.svg", "/index.html"}));
}

TEST(Content, EntryPageGetsNonceAndPolicy) {
  // Each path maps to /index.html: lookupKey strips the query and fragment and treats the empty
  // path as "/".
  for (const std::string path : {"/", "/index.html", "/index.html?lang=mr#top", "/?x", ""}) {
    const Served served = serveFixture(path);
    ASSERT_EQ(served.status, 200) << path;
    EXPECT_EQ(served.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(served.contentSecurityPolicy, kPolicy);
    EXPECT_EQ(served.body.find("__VX_NONCE__"), std::string::npos);
    std::string expected = fixtureText("client/index.html");
    for (std::size_t at; (at = expected.find("__VX_NONCE__")) != std::string::npos;) {
      // 12 is the placeholder's length, so the expected text is the fixture with each placeholder
      // swapped for kNonce.
      expected.replace(at, 12, kNonce);
    }
    EXPECT_EQ(served.body, expected);
  }
}

TEST(Content, NonceThatCouldBreakTheAttributeIsNotWritten) {
  const Served served = serveFixture("/", "x\" onload=\"alert(1)");
  EXPECT_EQ(served.body.find("onload"), std::string::npos);
  // The quote in this nonce fails the nonce check, so the attribute is written empty instead.
  EXPECT_NE(served.body.find("nonce=\"\""), std::string::npos);
}

struct FileCase {
  const char* path;
  const char* fixture;
  const char* contentType;
};

class ServedFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ServedFile, DecodesToTheFileWithItsType) {
  const Served served = serveFixture(GetParam().path);
  ASSERT_EQ(served.status, 200);
  EXPECT_EQ(served.contentType, GetParam().contentType);
  EXPECT_EQ(served.body, fixtureText(GetParam().fixture));
  EXPECT_EQ(served.contentSecurityPolicy, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ServedFile,
    ::testing::Values(
        // Only HTML has its placeholder filled; the script keeps its text byte for byte.
        FileCase{"/assets/index-abc123.js", "client/assets/index-abc123.js",
                 "text/javascript; charset=utf-8"},
        FileCase{"/assets/index-def456.css?v=2", "client/assets/index-def456.css",
                 "text/css; charset=utf-8"},
        FileCase{"/assets/empty.json", "client/assets/empty.json", "application/json"},
        FileCase{"/brand/mark.png", "brand/mark.png", "image/png"},
        FileCase{"/brand/mark.svg#icon", "brand/mark.svg", "image/svg+xml"}));

TEST(Content, UnknownPathsAre404WithEmptyBody) {
  // Each is refused for its own reason: a ".." segment, no leading slash, another letter case, a
  // trailing or doubled slash, a trailing byte, an unnormalized "." segment, or a path not in the
  // table, as the hidden .gitkeep is never packed.
  for (const std::string path :
       {"/nope", "/assets", "/assets/", "/assets/../index.html", "/../index.html",
        "/brand/.gitkeep", "/.vite/manifest.json", "index.html", "/INDEX.HTML", "/index.html/",
        "//index.html", "/assets/index-abc123.js%00", "/assets/./empty.json"}) {
    const Served served = serveFixture(path);
    EXPECT_EQ(served.status, 404) << path;
    EXPECT_TRUE(served.body.empty()) << path;
    EXPECT_EQ(served.contentSecurityPolicy, std::nullopt) << path;
  }
}

TEST(Content, ContentTypeByExtension) {
  EXPECT_EQ(contentTypeFor("/a/b.woff"), "font/woff");
  EXPECT_EQ(contentTypeFor("/a/b.woff2"), "font/woff2");
  EXPECT_EQ(contentTypeFor("/a/b.map"), "application/octet-stream");
  // The dot is in a folder name, not in the last segment, so no extension is found.
  EXPECT_EQ(contentTypeFor("/a.js/b"), "application/octet-stream");
}

const PackedFile& fixtureFile(std::string_view path) {
  for (const auto& file : fixtureFiles()) {
    if (file.path == path) return file;
  }
  // An unknown path throws, so a mistyped fixture fails the test instead of yielding a reference
  // to nothing.
  throw std::runtime_error("no fixture file " + std::string(path));
}

TEST(Prefetch, HandsOutTheEntryPageAndWhatItNamesOnceEach) {
  Prefetch prefetch(fixtureFiles());
  for (const auto& [path, fixture] :
       {std::pair{"/index.html", "client/index.html"},
        std::pair{"/assets/index-abc123.js", "client/assets/index-abc123.js"},
        std::pair{"/assets/index-def456.css", "client/assets/index-def456.css"}}) {
    // The entry page names the script and the stylesheet, so all three come out of the prefetch
    // once and then give nothing.
    EXPECT_EQ(prefetch.take(fixtureFile(path)), fixtureText(fixture)) << path;
    EXPECT_EQ(prefetch.take(fixtureFile(path)), std::nullopt) << path;
  }
  // Not named by the entry page: its request decodes it.
  EXPECT_EQ(prefetch.take(fixtureFile("/brand/mark.png")), std::nullopt);
}

TEST(Prefetch, ServesWhatTheTableServes) {
  Prefetch prefetch(fixtureFiles());
  for (const auto& file : fixtureFiles()) {
    const Served expected = serveFixture(file.path);
    // The first pass takes a prefetched body where there is one, the second decodes; both must
    // match the plain serve.
    for (int time = 0; time < 2; ++time) {
      const Served served = serveFrom(fixtureFiles(), file.path, kNonce, kPolicy, &prefetch);
      EXPECT_EQ(served.status, expected.status) << file.path;
      EXPECT_EQ(served.body, expected.body) << file.path;
      EXPECT_EQ(served.contentSecurityPolicy, expected.contentSecurityPolicy) << file.path;
    }
  }
}

TEST(Content, CompiledInTableHasTheEntryPage) {
  EXPECT_GT(fileCount(), 0u);
  // Goes through serve, so the compiled-in table and any started prefetch are used.
  EXPECT_EQ(serve("/", "AAAA", kPolicy).status, 200);
}

}  // namespace
}  // namespace veridex::content
