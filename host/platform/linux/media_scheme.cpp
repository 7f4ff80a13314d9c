/*
 * Serves the media scheme by asking a MediaSource for each response and finishing the WebKit
 * request on the main thread. onRequest refuses any URI outside kOrigin and any method other than
 * GET. It takes a reference on the request and passes the path and Range header to source->open.
 * That callback may arrive on any thread, so it goes through runOnMainThread before answer builds
 * the response and the reference is dropped. The source lives in a heap shared_ptr that the scheme
 * registration owns, and release frees it.
 */
#include "platform/linux/media_scheme.h"

#include <gio/gunixinputstream.h>

#include <string>

#include "platform/linux/main_thread.h"

namespace veridex::platform::gtk {
namespace {

constexpr std::string_view kOrigin = "veridex-media://media/";

void refuse(WebKitURISchemeRequest* request, const char* why) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, why);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void answer(WebKitURISchemeRequest* request, std::expected<MediaHead, std::string> head) {
  // An error from the source ends the request with the error's text as its message.
  if (!head) return refuse(request, head.error().c_str());
  // TRUE makes the stream own bodyFd, so the descriptor is closed with the stream rather than
  // here.
  GInputStream* stream = g_unix_input_stream_new(head->bodyFd, TRUE);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, head->length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(head->status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : head->headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  // These are set after the source's headers, so they replace any value the source gave for the
  // same names.
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void onRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto& source = *static_cast<std::shared_ptr<MediaSource>*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A request that reports no method passes this check. Any method other than GET is refused, as
  // is any URI that does not begin with kOrigin.
  if (uri == nullptr || !std::string_view(uri).starts_with(kOrigin) ||
      (method != nullptr && g_strcmp0(method, "GET") != 0)) {
    return refuse(request, "not served");
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* range = nullptr;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    range = soup_message_headers_get_one(headers, "Range");
  }
  // Keeps the request alive until the answer runs on the main thread; the matching unref follows
  // answer there.
  g_object_ref(request);
  source->open(path != nullptr ? path : "", range != nullptr ? range : "",
               [request](std::expected<MediaHead, std::string> head) {
                 runOnMainThread([request, head = std::move(head)]() mutable {
                   answer(request, std::move(head));
                   g_object_unref(request);
                 });
               });
}

void release(gpointer data) { delete static_cast<std::shared_ptr<MediaSource>*>(data); }

}  // namespace

void registerMediaScheme(WebKitWebContext* context, std::shared_ptr<MediaSource> source) {
  const std::string scheme(kMediaSchemeName);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &onRequest,
                                         new std::shared_ptr<MediaSource>(std::move(source)),
                                         &release);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Registers the scheme with WebKit's security manager as secure.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace veridex::platform::gtk
