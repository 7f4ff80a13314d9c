#pragma once

#include <webkit2/webkit2.h>

namespace veridex::platform::gtk {

// The main window's web view settings, new and owned by the caller.
WebKitSettings* newWebViewSettings();

}  // namespace veridex::platform::gtk
