/*
 * Turns a WebKit script-message reply into a callback any thread may call. Answers are encoded and
 * posted to the default main context, where deliver returns them to the page and release drops the
 * references. A shared PendingReply lets the callback answer at most once, and its destructor
 * sends a refusal if nothing did.
 */
#include "platform/linux/bridge_reply.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/bridge_script.h"

namespace veridex::platform::gtk {

namespace {

// Owns one reference to the reply and its context; created, used and freed on the main thread.
struct Delivery {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string text;
};

gboolean deliver(gpointer data) {
  auto* delivery = static_cast<Delivery*>(data);
  JSCValue* value = jsc_value_new_string(delivery->context, delivery->text.c_str());
  webkit_script_message_reply_return_value(delivery->reply, value);
  g_object_unref(value);
  return G_SOURCE_REMOVE;
}

void release(gpointer data) {
  auto* delivery = static_cast<Delivery*>(data);
  webkit_script_message_reply_unref(delivery->reply);
  g_object_unref(delivery->context);
  delete delivery;
}

class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}

  ~PendingReply() {
    // Runs when the last copy of the callback is destroyed, so an unanswered page still gets a
    // rejection.
    if (!answered_.exchange(true)) post(encodeReply(std::unexpected("bridge: no answer")));
  }

  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const CommandResult& result) {
    // The exchange lets only the first answer, from whichever thread, post; later ones are
    // dropped.
    if (answered_.exchange(true)) return;
    post(encodeReply(result));
  }

 private:
  void post(std::string text) {
    // Only one post happens per PendingReply, so the references taken in the constructor pass to
    // this Delivery, and release drops them.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &deliver,
                               new Delivery{reply_, context_, std::move(text)}, &release);
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::atomic<bool> answered_{false};
};

}  // namespace

Reply replyOnMainThread(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto pending = std::make_shared<PendingReply>(reply, context);
  return [pending](CommandResult result) { pending->answer(result); };
}

}  // namespace veridex::platform::gtk
