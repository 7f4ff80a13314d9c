/*
 * Implements the GTK window shell: one top-level window holding one WebKit view whose pages come
 * from the app's own content scheme and talk to the host through an injected bridge script and a
 * script-message handler. build wires everything up before the entry page loads. Scheme requests
 * go to byte intake or the content provider, and bridge messages go to the command handler, both
 * checked with the same keys and page documents. Host events reach the page through send; they are
 * queued from the start of a load until it finishes. Full-screen requests settle on the window
 * manager's state event or on a timer, and the window's destroy signal ends the GTK main loop.
 */
#include "platform/linux/webkit_window_shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app_icons.h"
#include "platform/event_queue.h"
#include "platform/linux/bridge_intake.h"
#include "platform/linux/byte_intake.h"
#include "platform/linux/content_scheme.h"
#include "platform/linux/navigation_policy.h"
#include "platform/linux/print_to_pdf.h"
#include "platform/linux/test_hooks.h"
#include "platform/linux/web_view_settings.h"
#include "platform/page_documents.h"

namespace veridex::platform::gtk {

namespace {

// Bounded below the page's own time-out for a window call.
constexpr guint kFullscreenWaitMs = 1500;

class WebKitWindowShell;

// The compiled-in icons, so the window and its dialogs show the application's icon even when the
// executable runs from an unpacked folder that no icon theme knows.
void setWindowIcons(GtkWindow* window) {
  GList* icons = nullptr;
  for (const auto& png : kAppIcons) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) return;
    // An image that fails to decode is skipped and the rest are still tried.
    const bool read = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) != FALSE;
    if (gdk_pixbuf_loader_close(loader, nullptr) != FALSE && read) {
      GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
      // The pixbuf belongs to the loader, so an extra reference keeps it after the loader is
      // unreffed.
      if (pixbuf != nullptr) icons = g_list_append(icons, g_object_ref(pixbuf));
    }
    g_object_unref(loader);
  }
  if (icons == nullptr) return;
  // The default list also gives dialogs the icon; the list's own references are dropped
  // afterwards.
  gtk_window_set_default_icon_list(icons);
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

// One full-screen request waiting for the window manager's answer.
struct FullscreenWait {
  // Lets the static timer callback find the shell's list of waits.
  WebKitWindowShell* shell;
  // The state this request waits for; settled runs when the window reaches it or when the timer
  // fires, whichever comes first.
  bool wanted;
  std::function<void()> settled;
  // Source id of the timer, removed when the request settles earlier or the shell goes away.
  guint timer = 0;
};

class WebKitWindowShell final : public WindowShell {
 public:
  WebKitWindowShell(const WindowOptions& options, const BridgeKeys& keys, ContentProvider content,
                    CommandHandler commands, BytesHandler bytes, PageLoadHandler pageLoadStarted)
      : keys_(keys),
        content_(std::move(content)),
        commands_(std::move(commands)),
        bytes_(std::move(bytes)),
        pageLoadStarted_(std::move(pageLoadStarted)) {
    build(options);
  }

  ~WebKitWindowShell() override {
    // Unanswered requests answer "bridge: no answer" as their replies go.
    for (const auto& wait : fullscreenWaits_) g_source_remove(wait->timer);
    fullscreenWaits_.clear();
    // window_ is null once the destroy signal has run; handlers are disconnected before
    // destroying, so no callback reaches a shell that is being torn down.
    if (window_ != nullptr) {
      g_signal_handlers_disconnect_by_data(window_, this);
      g_signal_handlers_disconnect_by_data(view_, this);
      g_signal_handlers_disconnect_by_data(contentManager_, this);
      gtk_widget_destroy(window_);
    }
    g_clear_object(&contentManager_);
    g_clear_object(&context_);
  }

  void emit(std::string_view event, const Json& payload) override {
    // Events sent between a load's start and its finish, or before the first load finishes, are
    // queued and sent on WEBKIT_LOAD_FINISHED.
    if (!pageReady_) {
      queued_.push(event, payload);
      return;
    }
    send(std::string(event), payload);
  }

  bool isFullscreen() const override { return fullscreen_; }

  void setFullscreen(bool fullscreen, std::function<void()> settled) override {
    if (fullscreen) {
      gtk_window_fullscreen(GTK_WINDOW(window_));
    } else {
      gtk_window_unfullscreen(GTK_WINDOW(window_));
    }
    // The request is made even when the state already matches; in that case no state event
    // follows, so settled runs now. For example, setFullscreen(false) while not full screen
    // settles at once.
    if (fullscreen_ == fullscreen) {
      settled();
      return;
    }
    auto wait =
        std::make_unique<FullscreenWait>(FullscreenWait{this, fullscreen, std::move(settled)});
    // fullscreenWaits_ owns the wait; its raw pointer is the timer's data and stays valid until
    // the wait settles or the destructor removes the timer.
    wait->timer =
        g_timeout_add(kFullscreenWaitMs, &WebKitWindowShell::onFullscreenWaitOver, wait.get());
    fullscreenWaits_.push_back(std::move(wait));
  }

  void present() override {
    gtk_window_deiconify(GTK_WINDOW(window_));
    gtk_window_present(GTK_WINDOW(window_));
  }

  void beginMoveDrag() override {
    // lastButton_ stays 0 until the view has seen a press; a move drag needs that press's button,
    // root position and time.
    if (lastButton_ == 0) return;
    gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(lastButton_),
                               static_cast<gint>(lastRootX_), static_cast<gint>(lastRootY_),
                               lastPressTime_);
  }

 private:
  void build(const WindowOptions& options) {
    // Web data and cache are kept apart, both under the app's data directory.
    auto webviewData = (options.dataDir / "webview").string();
    auto webviewCache = (options.dataDir / "webview-cache").string();
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", webviewData.c_str(),
                                        "base-cache-directory", webviewCache.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);

    const std::string scheme(kContentScheme);
    // this is the callback data with no destroy notify, so the shell must outlive the context,
    // which the destructor clears last.
    webkit_web_context_register_uri_scheme(context_, scheme.c_str(),
                                           &WebKitWindowShell::onSchemeRequest, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    // The scheme's pages count as a secure origin and may use CORS.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // Not registered as local: WebKitGTK then fails every read of a Blob or File the page holds
    // (NotReadableError) and every blob: image, which uploads and storage images need.

    bool automation = false;
#ifdef VERIDEX_AUTOMATION
    automation = options.automation;
    // Gets &view_ before view_ is made; it is read only when a session asks for a view.
    if (automation) allowAutomation(context_, &view_);
#endif

    contentManager_ = webkit_user_content_manager_new();
    const std::string handlerName(kBridgeHandlerName);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        contentManager_, handlerName.c_str(), nullptr);
    // The detailed signal name picks out messages for this one handler.
    const std::string signal = "script-message-with-reply-received::" + handlerName;
    g_signal_connect(contentManager_, signal.c_str(),
                     G_CALLBACK(&WebKitWindowShell::onBridgeMessage), this);

    const std::string script = bridgeScript(keys_);
    const std::string ownPages = std::string(kContentOrigin) + "/*";
    // The bridge script is injected only into top-frame pages of the app's own origin; any other
    // page gets no bridge.
    const gchar* allowList[] = {ownPages.c_str(), nullptr};
    WebKitUserScript* userScript =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
    webkit_user_content_manager_add_script(contentManager_, userScript);
    webkit_user_script_unref(userScript);

    WebKitSettings* settings = newWebViewSettings();
    // is-controlled-by-automation is set in g_object_new because it is fixed when the view is
    // constructed.
    view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", contentManager_,
        "settings", settings, "is-controlled-by-automation", automation, nullptr));
    g_object_unref(settings);

    applyNavigationPolicy(view_);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&WebKitWindowShell::onLoadChanged), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(&WebKitWindowShell::onButtonPress),
                     this);
    std::optional<std::filesystem::path> printDirectory;
#ifdef VERIDEX_AUTOMATION
    printDirectory = options.printDirectory;
#endif
    // The print directory is only passed in automation builds and stays empty otherwise.
    managePrinting(view_, contentManager_, ownPages, printDirectory);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
    setWindowIcons(GTK_WINDOW(window_));
    gtk_widget_set_name(window_, options.label.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), options.width, options.height);
    GdkGeometry limits{};
    limits.min_width = options.minWidth;
    limits.min_height = options.minHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

    g_signal_connect(window_, "configure-event", G_CALLBACK(&WebKitWindowShell::onConfigure), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(&WebKitWindowShell::onFocusIn), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(&WebKitWindowShell::onFocusOut), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(&WebKitWindowShell::onWindowState),
                     this);
    g_signal_connect(window_, "destroy", G_CALLBACK(&WebKitWindowShell::onDestroy), this);

    // Read once; it is cleared after the first finished load, so only that load reports its paint.
    reportFirstPaint_ = wantsFirstPaintReport();
    watchBenchProbe(view_);

    // Every handler is connected before the entry page starts loading, so no load event is missed.
    webkit_web_view_load_uri(view_, std::string(kEntryPage).c_str());
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  }

  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<WebKitWindowShell*>(data);
    if (isBytesRequest(request)) {
      // Byte uploads go to receiveBytes with the same keys and documents as the bridge; every
      // other request is served as content.
      return receiveBytes(request, self->keys_, self->documents_, self->bytes_);
    }
    serveContentRequest(request, self->content_);
  }

  static gboolean onBridgeMessage(WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<WebKitWindowShell*>(data);
    receiveBridgeMessage(self->view_, value, reply, self->keys_, self->documents_, self->commands_);
    // TRUE tells WebKit the reply is handled by this handler.
    return TRUE;
  }

  void send(const std::string& event, const Json& payload) {
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    // The page function gets key, name and payload as named arguments from this a{sv} dictionary.
    g_variant_builder_add(&arguments, "{sv}", "key", g_variant_new_string(keys_.eventKey.c_str()));
    g_variant_builder_add(&arguments, "{sv}", "name", g_variant_new_string(event.c_str()));
    // Invalid UTF-8 in strings is replaced instead of throwing, so a bad payload still sends.
    const std::string payloadText = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
    g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(payloadText.c_str()));
    const std::string body = eventDispatchBody();
    webkit_web_view_call_async_javascript_function(
        view_, body.c_str(), -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
        &WebKitWindowShell::onEventSent, nullptr);
  }

  static void onEventSent(GObject* view, GAsyncResult* result, gpointer) {
    // A page that is between loads simply misses the event; nothing else to do.
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (value != nullptr) g_object_unref(value);
    g_clear_error(&error);
  }

  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitWindowShell*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
      // Events from now on wait in queued_ until this load finishes.
      self->pageReady_ = false;
      if (self->pageLoadStarted_) self->pageLoadStarted_();
      return;
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
      // The page before is gone for good now: what it still sends is refused, and what it began
      // since the load started (its pagehide handlers run in between) ends too.
      self->documents_.loadCommitted();
      // The handler is called on both start and commit; it is optional and checked before each
      // call.
      if (self->pageLoadStarted_) self->pageLoadStarted_();
      return;
    }
    if (event != WEBKIT_LOAD_FINISHED) return;
    self->pageReady_ = true;
    // take() hands over the queued events and each is sent now that the page is ready.
    for (const auto& [name, payload] : self->queued_.take()) self->send(name, payload);
    if (self->reportFirstPaint_) {
      self->reportFirstPaint_ = false;
      markStartup("loaded");
      reportNextPaint(self->window_);
    }
  }

  static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<WebKitWindowShell*>(data);
    // Kept for beginMoveDrag; FALSE lets the view handle the press as usual.
    self->lastButton_ = event->button;
    self->lastRootX_ = event->x_root;
    self->lastRootY_ = event->y_root;
    self->lastPressTime_ = event->time;
    return FALSE;
  }

  static gboolean onConfigure(GtkWidget* window, GdkEventConfigure*, gpointer data) {
    auto* self = static_cast<WebKitWindowShell*>(data);
    gint width = 0;
    gint height = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    // Configure events also come for moves; only a change of size emits "resized".
    if (width != self->width_ || height != self->height_) {
      self->width_ = width;
      self->height_ = height;
      self->emit("resized", Json{{"width", width}, {"height", height}});
    }
    return FALSE;
  }

  static gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    static_cast<WebKitWindowShell*>(data)->emit("focus", nullptr);
    return FALSE;
  }

  static gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    static_cast<WebKitWindowShell*>(data)->emit("blur", nullptr);
    return FALSE;
  }

  static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<WebKitWindowShell*>(data);
    const bool was = self->fullscreen_;
    // Only the full-screen bit of the new state matters here.
    self->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    if (was == self->fullscreen_) return FALSE;
    self->settleFullscreenWaits();
    // The manager may resize before or after it reports the state; a listener that checks the
    // state on "resized" must also hear of the change when the resize came first.
    self->emit("resized", Json{{"width", self->width_}, {"height", self->height_}});
    return FALSE;
  }

  // Matching waits are moved out first and their callbacks run after erase_if, so a callback that
  // calls setFullscreen again doesn't change the vector mid-erase.
  void settleFullscreenWaits() {
    std::vector<std::unique_ptr<FullscreenWait>> done;
    std::erase_if(fullscreenWaits_, [&](std::unique_ptr<FullscreenWait>& wait) {
      if (wait->wanted != fullscreen_) return false;
      g_source_remove(wait->timer);
      done.push_back(std::move(wait));
      return true;
    });
    for (const auto& wait : done) wait->settled();
  }

  // The timer settles its request even though the state did not change; a wait settled earlier has
  // had its timer removed, so it never gets here.
  static gboolean onFullscreenWaitOver(gpointer data) {
    auto* wait = static_cast<FullscreenWait*>(data);
    WebKitWindowShell* self = wait->shell;
    std::unique_ptr<FullscreenWait> over;
    std::erase_if(self->fullscreenWaits_, [&](std::unique_ptr<FullscreenWait>& entry) {
      if (entry.get() != wait) return false;
      over = std::move(entry);
      return true;
    });
    if (over) over->settled();
    // One-shot: the source ends after this run.
    return G_SOURCE_REMOVE;
  }

  static void onDestroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<WebKitWindowShell*>(data);
    g_signal_handlers_disconnect_by_data(self->view_, self);
    g_signal_handlers_disconnect_by_data(self->contentManager_, self);
    // A null window_ tells the destructor that the window is already gone and its handlers are
    // off.
    self->window_ = nullptr;
    gtk_main_quit();
  }

  BridgeKeys keys_;
  ContentProvider content_;
  CommandHandler commands_;
  BytesHandler bytes_;
  PageLoadHandler pageLoadStarted_;
  PageDocuments documents_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* contentManager_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  // False from the start of each load until it finishes; emit queues while false.
  bool pageReady_ = false;
  bool fullscreen_ = false;
  std::vector<std::unique_ptr<FullscreenWait>> fullscreenWaits_;
  bool reportFirstPaint_ = false;
  // Events held while the page is not ready.
  EventQueue queued_;
  // Last size reported to the page; starting at 0 ensures the first configure event emits
  // "resized".
  gint width_ = 0;
  gint height_ = 0;
  guint lastButton_ = 0;
  gdouble lastRootX_ = 0;
  gdouble lastRootY_ = 0;
  guint32 lastPressTime_ = GDK_CURRENT_TIME;
};

}  // namespace

std::expected<std::unique_ptr<WindowShell>, std::string> createWindowShell(
    const WindowOptions& options, const BridgeKeys& keys, ContentProvider content,
    CommandHandler commands, BytesHandler bytes, PageLoadHandler pageLoadStarted) {
  // pageLoadStarted may be empty, since the shell checks it before each call; the other three
  // handlers are required.
  if (!content || !commands || !bytes) {
    return std::unexpected("window: missing content or command handler");
  }
  return std::make_unique<WebKitWindowShell>(options, keys, std::move(content), std::move(commands),
                                             std::move(bytes), std::move(pageLoadStarted));
}

}  // namespace veridex::platform::gtk
