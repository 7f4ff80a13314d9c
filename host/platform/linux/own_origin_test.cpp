/*
 * Checks isOwnUrl against a table of URLs. The bare origin, a page under it and a blob it made
 * pass. Hosts that merely share its leading characters, userinfo, a port, another scheme, a
 * foreign blob and about:blank fail.
 */
#include <gtest/gtest.h>

#include "platform/linux/webkit_window_shell.h"

namespace veridex::platform::gtk {
namespace {

TEST(OwnOrigin, MatchesOurOriginAndNothingThatMerelyStartsLikeIt) {
  struct Case {
    const char* url;
    bool own;
  };
  const Case cases[] = {
      {"veridex-app://app/index.html", true},
      {"veridex-app://app", true},
      {"blob:veridex-app://app/6f1c", true},
      {"veridex-app://app.evil.example/", false},
      {"veridex-app://app@evil.example/", false},
      {"veridex-app://apps/index.html", false},
      {"veridex-app://app:8080/", false},
      {"https://app/index.html", false},
      {"blob:https://www.youtube-nocookie.com/x", false},
      {"about:blank", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isOwnUrl(c.url), c.own) << c.url;
}

}  // namespace
}  // namespace veridex::platform::gtk
