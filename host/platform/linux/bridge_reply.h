#pragma once

#include <webkit2/webkit2.h>

#include "core/result.h"

namespace veridex::platform::gtk {

// Wraps a page's pending reply so a command may answer from any thread: the answer is carried to
// the main loop before it touches WebKit. A reply dropped without an answer rejects the page's
// promise instead of leaving it pending forever. Must be called on the main thread.
Reply replyOnMainThread(WebKitScriptMessageReply* reply, JSCContext* context);

}  // namespace veridex::platform::gtk
