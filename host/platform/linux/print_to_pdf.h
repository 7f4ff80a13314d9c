#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace veridex::platform::gtk {

// window.print() of the view: one print at a time. A print asked for while another runs waits
// its turn (two asked for in one script task would otherwise end the web process), up to a few;
// more are dropped. Each opens the print dialog, or in test builds with `dir` writes what the
// page's print styles show to dir/print-N.pdf (N counts from 1 across every print) without one;
// WebKit ignores window.print() in a view under automation, so there the page's print() is routed
// to the host by a script of its own (for pages of ownPages only). Lives as long as the view.
void managePrinting(WebKitWebView* view, WebKitUserContentManager* scripts,
                    std::string_view ownPages, std::optional<std::filesystem::path> dir);

// A print to a file ended: a whole file takes its name; a failed one (a full disk) is removed,
// so no cut-off file is ever left under the name.
void settlePrintedFile(const std::filesystem::path& partial, const std::filesystem::path& done,
                       bool failed);

}  // namespace veridex::platform::gtk
