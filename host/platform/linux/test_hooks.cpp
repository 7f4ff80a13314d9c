/*
 * Test and benchmark hooks for the GTK window, compiled in only with VERIDEX_AUTOMATION and
 * otherwise empty stubs. allowAutomation lets WebKit automation sessions reach the window's web
 * view through a pointer to the shell's view field. The benchmark hooks print timing lines to
 * stdout only when VERIDEX_BENCH_FIRST_PAINT is set, flushing each line at once so a reader of the
 * pipe sees it as it happens.
 */
#include "platform/linux/test_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace veridex::platform::gtk {

#ifdef VERIDEX_AUTOMATION
namespace {

// Reads through the pointer when a session asks, so it returns the view made after allowAutomation
// ran.
WebKitWebView* onAutomationWebView(WebKitAutomationSession*, gpointer data) {
  return *static_cast<WebKitWebView**>(data);
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Veridex");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  // Released here once handed to the session.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&onAutomationWebView), data);
}

void onFirstPaint(GdkFrameClock* clock, gpointer data) {
  // Disconnects itself first, so only the first paint after the load is reported.
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(&onFirstPaint), data);
  markStartup("paint");
  std::fputs("first-paint\n", stdout);
  std::fflush(stdout);
  // "exit": the benchmark counts instructions up to here, under a tool that reports at exit.
  const char* wanted = std::getenv("VERIDEX_BENCH_FIRST_PAINT");
  // std::exit runs exit handlers and flushes stdio, so the tool reporting at exit sees a normal
  // end.
  if (wanted != nullptr && std::string_view(wanted) == "exit") std::exit(0);
}

}  // namespace

void allowAutomation(WebKitWebContext* context, WebKitWebView** view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(&onAutomationStarted), view);
}

bool wantsFirstPaintReport() { return std::getenv("VERIDEX_BENCH_FIRST_PAINT") != nullptr; }

void markStartup(const char* phase) {
  // static: the environment is read once per process.
  static const bool wanted = wantsFirstPaintReport();
  if (!wanted) return;
  const auto ms = [](clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // Example: tv_sec 2 and tv_nsec 500000 give 2000 + 0.5 = 2000.5 ms.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  };
  std::printf("startup %s %.3f %.3f\n", phase, ms(CLOCK_MONOTONIC), ms(CLOCK_PROCESS_CPUTIME_ID));
  std::fflush(stdout);
}

namespace {

void onTitle(WebKitWebView* view, GParamSpec*, gpointer) {
  const gchar* title = webkit_web_view_get_title(view);
  if (title == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::printf("title %.3f %s\n",
              static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6,
              title);
  std::fflush(stdout);
}

}  // namespace

void watchBenchProbe(WebKitWebView* view) {
  if (!wantsFirstPaintReport()) return;
  g_signal_connect(view, "notify::title", G_CALLBACK(&onTitle), nullptr);
  const char* path = std::getenv("VERIDEX_BENCH_SCRIPT");
  gchar* source = nullptr;
  // Without VERIDEX_BENCH_SCRIPT, or with a file that can't be read, only the title is watched.
  if (path == nullptr || !g_file_get_contents(path, &source, nullptr, nullptr)) return;
  WebKitUserScript* script =
      webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
  g_free(source);
}

void reportNextPaint(GtkWidget* window) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  if (clock == nullptr) return;
  // Queuing a draw forces a frame, so after-paint fires even when nothing else on the window
  // changes.
  g_signal_connect(clock, "after-paint", G_CALLBACK(&onFirstPaint), nullptr);
  gtk_widget_queue_draw(window);
}
#else
void allowAutomation(WebKitWebContext*, WebKitWebView**) {}
bool wantsFirstPaintReport() { return false; }
void reportNextPaint(GtkWidget*) {}
void markStartup(const char*) {}
void watchBenchProbe(WebKitWebView*) {}
#endif

}  // namespace veridex::platform::gtk
