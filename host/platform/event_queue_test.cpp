/*
 * Checks that a thousand queued window events shrink to one of each name while both deep links
 * survive in order.
 */
#include "platform/event_queue.h"

#include <gtest/gtest.h>

namespace veridex::platform {
namespace {

// Drops the payloads so the order can be compared by name alone.
std::vector<std::string> names(const std::vector<std::pair<std::string, Json>>& events) {
  std::vector<std::string> out;
  for (const auto& [name, payload] : events) out.push_back(name);
  return out;
}

TEST(EventQueue, KeepsEveryDeepLinkHoweverManyEventsWait) {
  EventQueue queue;
  queue.push("deep_link", Json::array({"veridex://auth/callback?sealed=a"}));
  for (int i = 0; i < 1000; ++i) {
    queue.push("resized", Json{{"width", i}, {"height", i}});
    queue.push(i % 2 == 0 ? "focus" : "blur", nullptr);
  }
  queue.push("deep_link", Json::array({"veridex://two"}));

  // The last focus comes at i = 998, then resized and blur at i = 999, which gives the expected
  // order and a resized payload of 999.
  const auto events = queue.take();
  // Each window event sits where its latest copy was raised.
  EXPECT_EQ(names(events),
            (std::vector<std::string>{"deep_link", "focus", "resized", "blur", "deep_link"}));
  EXPECT_EQ(events[0].second, Json::array({"veridex://auth/callback?sealed=a"}));
  EXPECT_EQ(events[2].second, (Json{{"width", 999}, {"height", 999}}));
  EXPECT_EQ(events[4].second, Json::array({"veridex://two"}));
  EXPECT_EQ(queue.size(), 0u);
}

}  // namespace
}  // namespace veridex::platform
