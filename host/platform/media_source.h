#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veridex::platform {

// The start of one media answer: its status and headers, and a pipe the body flows through.
struct MediaHead {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::int64_t length = -1;  // -1 when not known
  int bodyFd = -1;           // the reading end; the receiver owns and closes it
};

// Called once, from any thread.
using MediaOpened = std::function<void(std::expected<MediaHead, std::string>)>;

// What the window shell's media scheme serves: the host hands out an address for a storage
// video, and each request for it (with the player's Range header) is streamed from storage.
class MediaSource {
 public:
  virtual ~MediaSource() = default;
  // path: the request's path ("/<token>"); range: its Range header, or empty.
  virtual void open(std::string_view path, std::string_view range, MediaOpened done) = 0;
};

}  // namespace veridex::platform
