/*
 * Checks reduceSuggestedName against a table: names kept as given, each disallowed character
 * turned into one underscore, a leading dash replaced, and refusals for separators, NUL,
 * dot-leading names, device names and results that start with a dot once bytes are dropped. A last
 * test checks that long names are cut to 120 bytes with their extension kept.
 */
#include "files/save_name.h"

#include <gtest/gtest.h>

namespace veridex::files {
namespace {

struct NameCase {
  std::string suggested;
  // An empty expectation can stand for refusal because an empty name is never a valid result.
  std::string expected;  // empty: refused
};

class SuggestedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SuggestedNames, BecomeSafeFileNamesOrAreRefused) {
  auto name = reduceSuggestedName(GetParam().suggested);
  if (GetParam().expected.empty()) {
    ASSERT_FALSE(name.has_value()) << *name;
    EXPECT_EQ(name.error(), "save: invalid name");
  } else {
    ASSERT_TRUE(name.has_value()) << name.error();
    EXPECT_EQ(*name, GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestedNames,
    ::testing::Values(NameCase{"class-marks-asg_1.csv", "class-marks-asg_1.csv"},
                      NameCase{"Journal 2026 (XI).csv", "Journal_2026__XI_.csv"},
                      NameCase{"गुण.csv", "___.csv"}, NameCase{"-rf.csv", "_rf.csv"},
                      NameCase{"a\tb\x01.txt", "a_b_.txt"}, NameCase{"../../x", ""},
                      NameCase{"..", ""}, NameCase{".", ""}, NameCase{"", ""},
                      NameCase{"dir/file.csv", ""}, NameCase{"dir\\file.csv", ""},
                      NameCase{".bashrc", ""}, NameCase{std::string("a\0b.csv", 7), ""},
                      NameCase{"con.csv", ""}, NameCase{"CON", ""}, NameCase{"Aux.txt", ""},
                      NameCase{"com1.csv", ""}, NameCase{"lpt9", ""},
                      NameCase{"console.csv", "console.csv"}, NameCase{"com10.csv", "com10.csv"},
                      NameCase{"\x95..", ""}, NameCase{"\x95.", ""}, NameCase{"\xbb..1", ""}));

TEST(SuggestedNames, LongNamesKeepTheirExtension) {
  // 300 a's plus ".csv" shrink to 116 a's plus ".csv", which is 120 bytes.
  auto name = reduceSuggestedName(std::string(300, 'a') + ".csv");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->size(), 120u);
  EXPECT_TRUE(name->ends_with("aaa.csv"));
}

}  // namespace
}  // namespace veridex::files
