#include "platform/linux/bridge_intake.h"

#include <glib.h>

#include "platform/linux/bridge_reply.h"
#include "platform/linux/own_origin.h"

namespace veridex::platform::gtk {

void receiveBridgeMessage(WebKitWebView* view, JSCValue* value, WebKitScriptMessageReply* reply,
                          const BridgeKeys& keys, const CommandHandler& commands) {
  Reply answer = replyOnMainThread(reply, jsc_value_get_context(value));
  // Messages count only from the top frame of our own page: subframes cannot know the secret,
  // and after any navigation away the view's address no longer matches.
  const char* current = webkit_web_view_get_uri(view);
  if (current == nullptr || !isOwnUrl(current) || std::string_view(current).starts_with("blob:")) {
    answer(std::unexpected("bridge: message refused"));
    return;
  }
  if (!jsc_value_is_string(value)) {
    answer(std::unexpected("bridge: message refused"));
    return;
  }
  char* text = jsc_value_to_string(value);
  auto message = parseBridgeMessage(text, keys.secret);
  g_free(text);
  if (!message) {
    answer(std::unexpected(message.error()));
    return;
  }
  commands(message->command, message->args, std::move(answer));
}

}  // namespace veridex::platform::gtk
