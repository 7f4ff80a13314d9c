#pragma once

#include <webkit2/webkit2.h>

#include "platform/bridge_script.h"
#include "platform/page_documents.h"
#include "platform/window_shell.h"

namespace veridex::platform::gtk {

// True for a request of our scheme on the byte road's path (kBytesPath).
bool isBytesRequest(WebKitURISchemeRequest* request);

// Takes one byte-road request of the page: unless it carries this launch's body key it is refused
// before its body is touched (WebKitGTK 2.50 crashes reading a Blob or File body, and only the
// bridge script, which sends ArrayBuffers alone, knows the key). One from a document a later load
// replaced is answered "bridge: page gone", its body unread. Then the body goes to the command as
// a stream read off the main thread. The answer is always given, as the reply text of the bridge,
// from whichever thread the command finishes on.
void receiveBytes(WebKitURISchemeRequest* request, const BridgeKeys& keys, PageDocuments& documents,
                  const BytesHandler& commands);

}  // namespace veridex::platform::gtk
