#pragma once

#include <webkit2/webkit2.h>

#include "platform/window_shell.h"

namespace veridex::platform::gtk {

// Answers one request of the page for our own scheme from the compiled-in content: GET of our
// own origin only, with the content's type and policy headers.
void serveContentRequest(WebKitURISchemeRequest* request, const ContentProvider& content);

}  // namespace veridex::platform::gtk
