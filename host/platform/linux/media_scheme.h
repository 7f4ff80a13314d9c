#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/media_source.h"

namespace veridex::platform::gtk {

inline constexpr std::string_view kMediaSchemeName = "veridex-media";

// Serves the media scheme from source: each GET (with the player's Range header) is answered with
// the storage answer's status, type, length and range, and its body as it streams in.
void registerMediaScheme(WebKitWebContext* context, std::shared_ptr<MediaSource> source);

}  // namespace veridex::platform::gtk
