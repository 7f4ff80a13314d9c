// Whatever a peer of the same user writes to the instance socket.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/hand_over.h"

// Takes any bytes as a message and aborts if the parse breaks a stated rule: too many links, a
// non-link, text absent from the message, or links without the greeting.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veridex::platform;
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  const auto links = parseHandOver(message);
  if (links.size() > kMaxDeepLinks) std::abort();
  for (const auto& link : links) {
    if (!isDeepLink(link) || message.find(link) == std::string_view::npos) std::abort();
  }
  if (!links.empty() && !message.starts_with(std::string(kHandOverGreeting) + "\n")) std::abort();
  return 0;
}
