#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media_source.h"

namespace veridex::files {

// The scheme and origin of the addresses media_stream hands out.
inline constexpr std::string_view kMediaScheme = "veridex-media";
inline constexpr std::string_view kMediaOrigin = "veridex-media://media";

// media_stream and the media scheme behind it. A storage URL from the allowed origins gets an
// unguessable address; each request for that address is a GET of the URL, with at most the
// player's single byte range, streamed through a pipe. Nothing else of the page reaches storage.
class MediaStreams final : public platform::MediaSource {
 public:
  explicit MediaStreams(std::vector<std::string> targets);
  ~MediaStreams() override;  // stops every stream and waits for its thread
  MediaStreams(const MediaStreams&) = delete;
  MediaStreams& operator=(const MediaStreams&) = delete;

  // {src} for the URL, or a "media: ..." refusal.
  std::expected<std::string, std::string> mint(std::string_view url);

  void open(std::string_view path, std::string_view range, platform::MediaOpened done) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The Range header to send on: a single "bytes=first-[last]" range as the player asks, else
// nothing (the whole file is sent).
std::optional<std::string> forwardedRange(std::string_view range);

// Whether a storage answer of this media type may be played.
bool isPlayableType(std::string_view mediaType);

}  // namespace veridex::files
