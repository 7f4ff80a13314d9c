#pragma once

#include <webkit2/webkit2.h>

#include "platform/bridge_script.h"
#include "platform/page_documents.h"
#include "platform/window_shell.h"

namespace veridex::platform::gtk {

// Takes one message the page posted to the bridge: refuses it unless the view shows our own page
// and the message carries this launch's secret, then one from a document a later load replaced
// ("bridge: page gone"), else hands the command on. The reply is always answered, from whichever
// thread the command finishes on.
void receiveBridgeMessage(WebKitWebView* view, JSCValue* value, WebKitScriptMessageReply* reply,
                          const BridgeKeys& keys, PageDocuments& documents,
                          const CommandHandler& commands);

}  // namespace veridex::platform::gtk
