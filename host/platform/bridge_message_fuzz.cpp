// Every message a page may post to the bridge, framed with the launch's secret or not.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/bridge_script.h"

namespace {

constexpr std::string_view kSecret =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veridex::platform;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // As a stranger sends it, and behind the right secret, as the page's own script frames it.
  const auto stranger = parseBridgeMessage(input, kSecret);
  if (stranger && !input.starts_with(R"({"s":")")) std::abort();
  const std::string framed = R"({"s":")" + std::string(kSecret) +
                             R"(","c":"store_get","d":"00112233445566778899aabbccddeeff","a":)" +
                             std::string(input) + "}";
  if (auto message = parseBridgeMessage(framed, kSecret)) {
    if (message->command != "store_get") std::abort();
    // The answer path must take whatever the page managed to send.
    (void)encodeReply(veridex::Answer(message->args));
  }
  return 0;
}
