/*
 * Tests the packer's pieces against the fixture folders: file collection and its ordering, Brotli
 * round trips, and the text of the generated table source.
 */
#include "content/packer.h"

#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <sstream>

namespace veridex::content {
namespace {

const std::filesystem::path kFixture = VERIDEX_CONTENT_FIXTURE;

std::string decompress(const std::string& compressed, std::size_t size) {
  std::string out(size, '\0');
  std::size_t decoded = size;
  const auto result = BrotliDecoderDecompress(
      compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()), &decoded,
      reinterpret_cast<std::uint8_t*>(out.data()));
  EXPECT_EQ(result, BROTLI_DECODER_RESULT_SUCCESS);
  // Trimmed to what was decoded, so a short result shows up as a mismatch in the caller.
  out.resize(decoded);
  return out;
}

TEST(Packer, CollectsSortedServedPathsAndSkipsHiddenFiles) {
  auto files = collectFiles({{kFixture / "client", ""}, {kFixture / "brand", "/brand"}});
  ASSERT_TRUE(files.has_value()) << files.error();
  std::vector<std::string> paths;
  for (const auto& file : *files) paths.push_back(file.path);
  // Plain string order puts /brand between /assets and /index.html, even though the client folder
  // is given first.
  EXPECT_EQ(paths, (std::vector<std::string>{"/assets/empty.json", "/assets/index-abc123.js",
                                             "/assets/index-def456.css", "/brand/mark.png",
                                             "/brand/mark.svg", "/index.html"}));
  EXPECT_EQ((*files)[5].file, kFixture / "client" / "index.html");
}

TEST(Packer, RefusesMissingFolderAndClashingPaths) {
  EXPECT_FALSE(collectFiles({{kFixture / "absent", ""}}).has_value());
  // One folder twice under one prefix makes every path clash; the error names the first clash, one
  // of the mark files.
  auto clash = collectFiles({{kFixture / "brand", "/x"}, {kFixture / "brand", "/x"}});
  ASSERT_FALSE(clash.has_value());
  EXPECT_TRUE(clash.error().starts_with("two files for /x/mark.")) << clash.error();
}

TEST(Packer, CompressionRoundTrips) {
  // A fixed seed keeps the 70000 random bytes the same on every run.
  std::mt19937 random(7);
  std::string binary(70000, '\0');
  for (auto& c : binary) c = static_cast<char>(random());
  for (const std::string& data : {std::string(), std::string(100000, 'a'), binary}) {
    auto compressed = compress(data);
    ASSERT_TRUE(compressed.has_value());
    EXPECT_EQ(decompress(*compressed, data.size()), data);
  }
}

TEST(Packer, SourceNamesTheFunctionAndEscapesEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::ostringstream source;
  // The writer takes the bytes as already compressed and the size as given, which is why 256 data
  // bytes pair with a size of 3 in the last check.
  writeTableSource(source, {{"/a\"b\\c.txt", all, 3}}, "someTable");
  const std::string text = source.str();
  EXPECT_NE(text.find("std::span<const PackedFile> someTable()"), std::string::npos);
  // The quote and backslash in the path come out as octal escapes.
  EXPECT_NE(text.find("\"/a\\042b\\134c.txt\""), std::string::npos);
  EXPECT_NE(text.find("\\000\\001"), std::string::npos);
  EXPECT_NE(text.find(", kData0, 256, 3}"), std::string::npos);
}

}  // namespace
}  // namespace veridex::content
