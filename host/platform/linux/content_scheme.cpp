#include "platform/linux/content_scheme.h"

#include <string>

#include "platform/linux/own_origin.h"

namespace veridex::platform::gtk {

void serveContentRequest(WebKitURISchemeRequest* request, const ContentProvider& content) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (uri == nullptr || !isOwnUrl(uri) || std::string_view(uri).starts_with("blob:") ||
      (method != nullptr && g_strcmp0(method, "GET") != 0)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "not served");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  ContentResponse answer = content(path != nullptr && *path != '\0' ? path : "/");

  // The stream reads the body in place; the bytes free it.
  auto* body = new std::string(std::move(answer.body));
  const gsize size = body->size();
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), size, [](gpointer text) { delete static_cast<std::string*>(text); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  // The content type setter is ignored once headers are set, so both go into the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!answer.contentType.empty()) {
    soup_message_headers_replace(headers, "Content-Type", answer.contentType.c_str());
  }
  if (answer.contentSecurityPolicy) {
    soup_message_headers_replace(headers, "Content-Security-Policy",
                                 answer.contentSecurityPolicy->c_str());
  }
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  // Module scripts are fetched in CORS mode, and WebKit checks custom-scheme answers like
  // cross-origin ones; naming our own origin (only) lets them load.
  soup_message_headers_replace(headers, "Access-Control-Allow-Origin",
                               std::string(kContentOrigin).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace veridex::platform::gtk
