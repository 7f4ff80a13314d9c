#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bridge_script.h"
#include "platform/linux/own_origin.h"
#include "platform/window_shell.h"

namespace veridex::platform::gtk {

// Creates the window "main" with its web view and starts loading the entry page. Needs GTK to be
// initialised; lives on the main thread. The window's closing ends gtk_main().
std::expected<std::unique_ptr<WindowShell>, std::string> createWindowShell(
    const WindowOptions& options, const BridgeKeys& keys, ContentProvider content,
    CommandHandler commands, BytesHandler bytes, PageLoadHandler pageLoadStarted);

}  // namespace veridex::platform::gtk
