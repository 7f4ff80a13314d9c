/*
 * Tests which strings isDeepLink accepts and how deepLinksFrom keeps order and caps the count.
 */
#include "platform/deep_links.h"

#include <gtest/gtest.h>

namespace veridex::platform {
namespace {

TEST(DeepLinks, AcceptsOnlyPrintableVeridexUrlsWithinTheLengthCap) {
  struct Case {
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"veridex://auth/callback?sealed=abc&state=xyz", true},
      {"VERIDEX://auth/callback", true},
      {"veridex:", false},
      {"https://example.com/", false},
      {"veridexx://auth", false},
      {"--automation", false},
      {"veridex://auth/call back", false},
      {"veridex://auth/\ncallback", false},
      {std::string("veridex://a\0b", 13), false},
      {"veridex://auth/caf\xc3\xa9", false},
      {"veridex://" + std::string(kMaxDeepLinkLength - 10, 'a'), true},
      {"veridex://" + std::string(kMaxDeepLinkLength - 9, 'a'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isDeepLink(c.text), c.accepted) << c.text.substr(0, 40);
  }
}

TEST(DeepLinks, KeepsOrderAndStopsAtTheCountCap) {
  std::vector<std::string> arguments{"--automation", "veridex://first", "/tmp/file"};
  for (int i = 0; i < 20; ++i) arguments.push_back("veridex://n/" + std::to_string(i));
  const auto links = deepLinksFrom(arguments);
  ASSERT_EQ(links.size(), kMaxDeepLinks);
  EXPECT_EQ(links.front(), "veridex://first");
  EXPECT_EQ(links.back(), "veridex://n/14");
}

}  // namespace
}  // namespace veridex::platform
