#pragma once

#include <webkit2/webkit2.h>

namespace veridex::platform::gtk {

// Keeps the view on our own page: navigations only to our origin (and the video embeds, in
// subframes), no new windows, no permissions, and a reload of the entry page after the top frame
// strays or the web process dies.
void applyNavigationPolicy(WebKitWebView* view);

}  // namespace veridex::platform::gtk
