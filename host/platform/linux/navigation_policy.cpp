/*
 * Hooks a WebKit view's signals so it stays on the app's own origin. Navigation decisions allow
 * own URLs, about:blank, about:srcdoc and the two embed origins. New-window decisions and create
 * both yield no window, and permission requests are denied. A top-level URI outside the own
 * origin, or a dead web process, sends the view back to kEntryPage. isOwnUrl is the one test of
 * the origin that both the policy and its callers share.
 */
#include "platform/linux/navigation_policy.h"

#include <string>
#include <string_view>

#include "platform/linux/own_origin.h"

namespace veridex::platform::gtk {
namespace {

// Frames the page may embed; they are subframes, never the top frame (see onUriChanged).
constexpr std::string_view kEmbedOrigins[] = {"https://www.youtube-nocookie.com/",
                                              "https://player.vimeo.com/"};

// A plain prefix test: a text shorter than the prefix yields a shorter substr, which compares
// unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool mayLoadInFrame(std::string_view url) {
  if (isOwnUrl(url) || url == "about:blank" || url == "about:srcdoc") return true;
  for (auto origin : kEmbedOrigins) {
    if (startsWith(url, origin)) return true;
  }
  return false;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // A navigation whose request has no URI is ignored rather than allowed.
      if (uri != nullptr && mayLoadInFrame(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      // TRUE tells WebKit the decision was made here. FALSE below leaves other decision types,
      // such as responses, to WebKit's default handling.
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// Returning no widget means a page's request for a new view gets none.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// Navigation decisions cannot tell the top frame from a subframe, so the embed origins pass
// there; this keeps them out of the top frame.
void onUriChanged(WebKitWebView* view, GParamSpec*, gpointer) {
  const char* uri = webkit_web_view_get_uri(view);
  // Own URIs and about:blank are left alone. Any other top-frame URI, such as an embed origin the
  // decision above let through, is stopped and replaced by the entry page, whose own URI then ends
  // the cycle.
  if (uri == nullptr || isOwnUrl(uri) || g_strcmp0(uri, "about:blank") == 0) return;
  webkit_web_view_stop_loading(view);
  webkit_web_view_load_uri(view, std::string(kEntryPage).c_str());
}

void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  webkit_web_view_load_uri(view, std::string(kEntryPage).c_str());
}

}  // namespace

bool isOwnUrl(std::string_view url) {
  if (startsWith(url, "blob:")) url.remove_prefix(5);
  const std::string_view origin = kContentOrigin;
  return startsWith(url, origin) && (url.size() == origin.size() || url[origin.size()] == '/');
}

void applyNavigationPolicy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(&onDecidePolicy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(&onCreate), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(&onPermissionRequest), nullptr);
  g_signal_connect(view, "notify::uri", G_CALLBACK(&onUriChanged), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&onWebProcessTerminated), nullptr);
}

}  // namespace veridex::platform::gtk
