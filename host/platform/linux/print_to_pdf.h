#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace veridex::platform::gtk {

// Test builds: window.print() writes what the page's print styles show to dir/print-N.pdf
// (N counts from 1), without a dialog. The file appears under its name only once it is whole.
void printToDirectory(WebKitWebView* view, const std::filesystem::path& dir);

}  // namespace veridex::platform::gtk
