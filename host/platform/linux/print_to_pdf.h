#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string_view>

namespace veridex::platform::gtk {

// Test builds: window.print() writes what the page's print styles show to dir/print-N.pdf
// (N counts from 1), without a dialog. The file appears under its name only once it is whole.
// WebKit ignores window.print() in a view under automation, so there the page's print() is
// routed to the host by a script of its own (for pages of ownPages only).
void printToDirectory(WebKitWebView* view, WebKitUserContentManager* scripts,
                      std::string_view ownPages, const std::filesystem::path& dir);

}  // namespace veridex::platform::gtk
