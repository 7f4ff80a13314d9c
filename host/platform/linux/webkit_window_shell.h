#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bridge_script.h"
#include "platform/window_shell.h"

namespace veridex::platform::gtk {

// Our own origin: the compiled-in content is served under it and nothing else runs there.
inline constexpr std::string_view kContentScheme = "veridex-app";
inline constexpr std::string_view kContentOrigin = "veridex-app://app";
inline constexpr std::string_view kEntryPage = "veridex-app://app/index.html";

// True for URLs of our own origin, including blob URLs that it made.
bool isOwnUrl(std::string_view url);

// Creates the window "main" with its web view and starts loading the entry page. Needs GTK to be
// initialised; lives on the main thread. The window's closing ends gtk_main().
std::expected<std::unique_ptr<WindowShell>, std::string> createWindowShell(
    const WindowOptions& options, const BridgeKeys& keys, ContentProvider content,
    CommandHandler commands);

}  // namespace veridex::platform::gtk
