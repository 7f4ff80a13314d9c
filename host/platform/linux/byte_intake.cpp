#include "platform/linux/byte_intake.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/linux/main_thread.h"
#include "platform/linux/own_origin.h"

namespace veridex::platform::gtk {
namespace {

void refuse(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "not served");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Finishes the request with the command's answer, on the main thread, whichever thread answers;
// a request dropped unanswered answers "bridge: no answer".
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

  ~PendingRequest() {
    if (!answered_.exchange(true)) {
      finish(request_, encodeReply(std::unexpected(std::string("bridge: no answer"))));
    } else {
      release(request_);
    }
  }

  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  void answer(const CommandResult& result) {
    if (answered_.exchange(true)) return;
    finish(request_, encodeReply(result));
    request_ = nullptr;
  }

 private:
  static void release(WebKitURISchemeRequest* request) {
    if (request == nullptr) return;
    runOnMainThread([request] { g_object_unref(request); });
  }

  static void finish(WebKitURISchemeRequest* request, std::string text) {
    if (request == nullptr) return;
    runOnMainThread([request, text = std::move(text)] {
      GBytes* bytes = g_bytes_new(text.data(), text.size());
      GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
      g_bytes_unref(bytes);
      WebKitURISchemeResponse* response =
          webkit_uri_scheme_response_new(stream, static_cast<gint64>(text.size()));
      g_object_unref(stream);
      SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
      soup_message_headers_replace(headers, "Content-Type", "application/json; charset=utf-8");
      soup_message_headers_replace(headers, "Cache-Control", "no-store");
      soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
      webkit_uri_scheme_response_set_http_headers(response, headers);
      webkit_uri_scheme_request_finish_with_response(request, response);
      g_object_unref(response);
      g_object_unref(request);
    });
  }

  WebKitURISchemeRequest* request_;
  std::atomic<bool> answered_{false};
};

// The body as WebKit hands it over, read by the command's own thread. The stream goes back to
// the main thread to be released, where WebKit made it.
class BodyStream final : public ByteSource {
 public:
  explicit BodyStream(GInputStream* stream) : stream_(stream) {}
  ~BodyStream() override {
    runOnMainThread([stream = stream_] { g_object_unref(stream); });
  }
  BodyStream(const BodyStream&) = delete;
  BodyStream& operator=(const BodyStream&) = delete;

  long read(char* into, std::size_t size) override {
    GError* error = nullptr;
    const gssize n = g_input_stream_read(stream_, into, size, nullptr, &error);
    if (error != nullptr) {
      g_error_free(error);
      return -1;
    }
    return static_cast<long>(n);
  }

 private:
  GInputStream* stream_;
};

}  // namespace

bool isBytesRequest(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  return path != nullptr && std::string_view(path).starts_with(kBytesPath);
}

void receiveBytes(WebKitURISchemeRequest* request, const BridgeKeys& keys, PageDocuments& documents,
                  const BytesHandler& commands) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* page = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  // Only for our own page in the view; its subframes and other pages cannot know the key anyway.
  if (uri == nullptr || !isOwnUrl(uri) || std::string_view(uri).starts_with("blob:") ||
      page == nullptr || !isOwnUrl(page) || std::string_view(page).starts_with("blob:")) {
    return refuse(request);
  }
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  if (parsed == nullptr) return refuse(request);
  const char* path = g_uri_get_path(parsed);
  const char* query = g_uri_get_query(parsed);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const auto header = [headers](const char* name) {
    const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
    return value != nullptr ? std::optional<std::string_view>(value) : std::nullopt;
  };
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  auto head = readBytesRequest(method != nullptr ? method : "", path != nullptr ? path : "",
                               query != nullptr ? query : "", header("X-Veridex-Key"), keys.bodyKey,
                               header("X-Veridex-Document"));
  g_uri_unref(parsed);
  // Without this launch's key nothing is answered; with it, the page's bridge hears what is wrong.
  if (!head && head.error() == "bridge: message refused") return refuse(request);
  auto pending = std::make_shared<PendingRequest>(request);
  if (!head) return pending->answer(std::unexpected(head.error()));
  if (!documents.admit(head->document)) {
    return pending->answer(std::unexpected(std::string("bridge: page gone")));
  }

  // The key matched: only now is the body looked at, and it is never read past the bound.
  const goffset declared =
      headers != nullptr ? soup_message_headers_get_content_length(headers) : 0;
  if (declared > static_cast<goffset>(kMaxBytesBody)) {
    return pending->answer(std::unexpected(std::string("upload: chunk too large")));
  }
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  // The web view sends no body for an empty buffer; the bridge script never sends one.
  if (body == nullptr) return pending->answer(std::unexpected(std::string("upload: empty chunk")));
  commands(head->command, head->args, std::make_unique<BodyStream>(body),
           [pending](CommandResult result) { pending->answer(result); });
}

}  // namespace veridex::platform::gtk
