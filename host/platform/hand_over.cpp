/*
 * Checks the greeting line of a hand-over message, then splits the rest into deep links, stopping
 * at kMaxDeepLinks.
 */
#include "platform/hand_over.h"

namespace veridex::platform {

std::vector<std::string> parseHandOver(std::string_view message) {
  std::vector<std::string> links;
  const auto greetingEnd = message.find('\n');
  if (greetingEnd == std::string_view::npos ||
      message.substr(0, greetingEnd) != kHandOverGreeting) {
    return links;
  }
  // Skips the greeting and its newline.
  message.remove_prefix(greetingEnd + 1);
  while (!message.empty() && links.size() < kMaxDeepLinks) {
    const auto end = message.find('\n');
    const auto line = message.substr(0, end);
    // The activation line and any line failing isDeepLink are skipped without ending the loop.
    if (line != kHandOverActivate && isDeepLink(line)) links.emplace_back(line);
    if (end == std::string_view::npos) break;
    message.remove_prefix(end + 1);
  }
  return links;
}

}  // namespace veridex::platform
