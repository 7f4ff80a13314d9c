/*
 * Checks checkedImageType case by case: each case pairs a content type with a body, and the answer
 * must equal expected, with an empty expected meaning a refusal.
 */
#include "files/image_check.h"

#include <gtest/gtest.h>

namespace veridex::files {
namespace {

// Each body is longer than its format's leading bytes, so only the prefix decides.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const std::string kJpeg("\xff\xd8\xff\xe0\0\x10JFIF", 10);
const std::string kWebp("RIFF\x24\0\0\0WEBPVP8 ", 16);

struct ImageCase {
  const char* name;
  std::string contentType;
  std::string body;
  // Compared through value_or(""), so a refusal reads as "".
  std::string expected;  // empty: refused
};

class ImageTypes : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageTypes, NeedTheTypeAndTheBytesToAgree) {
  auto type = checkedImageType(GetParam().contentType, GetParam().body);
  EXPECT_EQ(type.value_or(""), GetParam().expected);
}

// Truncated keeps only five bytes of a PNG, NoType sends good PNG bytes with no type, and
// RiffWithoutWebp keeps the RIFF prefix but other bytes at offset 8; the name lambda gives each
// case its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageTypes,
    ::testing::Values(ImageCase{"Png", "image/png", kPng, "image/png"},
                      ImageCase{"PngWithParameters", " Image/PNG ; charset=binary", kPng,
                                "image/png"},
                      ImageCase{"Jpeg", "image/jpeg", kJpeg, "image/jpeg"},
                      ImageCase{"Webp", "image/webp", kWebp, "image/webp"},
                      ImageCase{"PngBytesLabelledJpeg", "image/jpeg", kPng, ""},
                      ImageCase{"HtmlLabelledPng", "image/png", "<html><body>", ""},
                      ImageCase{"Svg", "image/svg+xml", "<svg/>", ""},
                      ImageCase{"Gif", "image/gif", "GIF89a", ""},
                      ImageCase{"NoType", "", kPng, ""},
                      ImageCase{"Truncated", "image/png", kPng.substr(0, 5), ""},
                      ImageCase{"RiffWithoutWebp", "image/webp", "RIFF\x24\0\0\0WAVEfmt ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veridex::files
