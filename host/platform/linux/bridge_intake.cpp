#include "platform/linux/bridge_intake.h"

#include <glib.h>

#include "platform/linux/bridge_reply.h"
#include "platform/linux/own_origin.h"

namespace veridex::platform::gtk {
namespace {

// The length of a string value in UTF-16 units, read in the engine without copying the text.
double stringLength(JSCValue* value) {
  JSCContext* context = jsc_value_get_context(value);
  static constexpr const char* kKey = "veridex-string-length";
  auto* measure = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(context), kKey));
  if (measure == nullptr) {
    measure = jsc_context_evaluate(context, "(function (text) { return text.length; })", -1);
    g_object_set_data_full(G_OBJECT(context), kKey, measure, g_object_unref);
  }
  JSCValue* length = jsc_value_function_call(measure, JSC_TYPE_VALUE, value, G_TYPE_NONE);
  const double units = length != nullptr && jsc_value_is_number(length)
                           ? jsc_value_to_double(length)
                           : static_cast<double>(kMaxBridgeMessage) + 1;
  if (length != nullptr) g_object_unref(length);
  return units;
}

}  // namespace

void receiveBridgeMessage(WebKitWebView* view, JSCValue* value, WebKitScriptMessageReply* reply,
                          const BridgeKeys& keys, PageDocuments& documents,
                          const CommandHandler& commands) {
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
  // Measured before the text is copied out of the page's engine: a message far over the bound
  // costs no conversion at all. UTF-8 may take three bytes a unit, so the bytes are measured too.
  if (stringLength(value) > kMaxBridgeMessage) {
    answer(std::unexpected("bridge: message too large"));
    return;
  }
  char* text = jsc_value_to_string(value);
  auto message = parseBridgeMessage(text, keys.secret);
  g_free(text);
  if (!message) {
    answer(std::unexpected(message.error()));
    return;
  }
  if (!documents.admit(message->document)) {
    answer(std::unexpected("bridge: page gone"));
    return;
  }
  commands(message->command, message->args, std::move(answer));
}

}  // namespace veridex::platform::gtk
