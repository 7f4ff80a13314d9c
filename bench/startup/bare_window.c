/* The baseline of the start-up benchmark: a bare WebKitGTK window that serves the given
 * directory (the floor page beside the built client files) under its own scheme and reports its
 * first paint, its phases and its page's title changes the way the host does. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

/* This holds the directory given on the command line, and serve resolves every request path under
   it. */
static const char *content_dir;

/* The same phase marks as the host's, so the benchmark can set the two side by side. */
static void mark(const char *phase) {
  /* The phase is printed with monotonic wall time and process CPU time, both in ms to three
     decimals. The flush makes each line reach the reader of stdout at once. */
  struct timespec now, cpu;
  clock_gettime(CLOCK_MONOTONIC, &now);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  printf("startup %s %.3f %.3f\n", phase, (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6,
         (double)cpu.tv_sec * 1e3 + (double)cpu.tv_nsec / 1e6);
  fflush(stdout);
}

/* As a high-priority idle, this runs once as soon as the main loop starts. */
static gboolean on_loop(gpointer unused) {
  (void)unused;
  mark("loop");
  return G_SOURCE_REMOVE;
}

/* The type is chosen by the text after the last dot in the whole path. "index.html" gives
   text/html, while "/a.b/file" or a path with no dot falls back to application/octet-stream. */
static const char *content_type(const char *path) {
  const char *dot = strrchr(path, '.');
  if (dot == NULL) return "application/octet-stream";
  if (strcmp(dot, ".html") == 0) return "text/html; charset=utf-8";
  if (strcmp(dot, ".js") == 0) return "text/javascript; charset=utf-8";
  if (strcmp(dot, ".css") == 0) return "text/css; charset=utf-8";
  if (strcmp(dot, ".png") == 0) return "image/png";
  if (strcmp(dot, ".woff2") == 0) return "font/woff2";
  if (strcmp(dot, ".woff") == 0) return "font/woff";
  return "application/octet-stream";
}

static void serve(WebKitURISchemeRequest *request, gpointer unused) {
  (void)unused;
  /* Only the first request is marked. */
  static gboolean first = TRUE;
  if (first) mark("request");
  first = FALSE;
  const char *path = webkit_uri_scheme_request_get_path(request);
  gchar *contents = NULL;
  gsize length = 0;
  gchar *file = g_build_filename(content_dir, path, NULL);
  /* Paths containing ".." and files that cannot be read both get a not-found error. */
  if (strstr(path, "..") != NULL || !g_file_get_contents(file, &contents, &length, NULL)) {
    GError *error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    g_free(file);
    return;
  }
  g_free(file);
  /* The whole file is read into memory, and the stream frees it with g_free. */
  GInputStream *stream = g_memory_input_stream_new_from_data(contents, (gssize)length, g_free);
  WebKitURISchemeResponse *response = webkit_uri_scheme_response_new(stream, (gint64)length);
  SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type(path));
  soup_message_headers_replace(headers, "Access-Control-Allow-Origin", "bench://app");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

/* As the host's test hook: the page marks the moment it became usable by its title. */
static void on_title(WebKitWebView *view, GParamSpec *spec, gpointer unused) {
  (void)spec;
  (void)unused;
  /* notify::title also fires when the title is cleared, and those changes are skipped. The time is
     monotonic ms, as in mark. */
  const char *title = webkit_web_view_get_title(view);
  if (title == NULL) return;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  printf("title %.3f %s\n", (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6, title);
  fflush(stdout);
}

/* The benchmark's probe, in the file VERIDEX_BENCH_SCRIPT names, runs at each page's start. */
static void add_probe(WebKitWebView *view) {
  /* The title hook is connected even when no probe script is given. */
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), NULL);
  const char *path = getenv("VERIDEX_BENCH_SCRIPT");
  gchar *source = NULL;
  /* Without the script path in the environment, or when its file cannot be read, no script is
     added. When one is added, it runs in the top frame only, at document start. */
  if (path == NULL || !g_file_get_contents(path, &source, NULL, NULL)) return;
  WebKitUserScript *script =
      webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
  g_free(source);
}

static void on_after_paint(GdkFrameClock *clock, gpointer data) {
  /* Disconnecting first limits this to the first paint after the load. When the first-paint
     variable is "exit", the process ends right after reporting it. */
  g_signal_handlers_disconnect_by_func(clock, (gpointer)on_after_paint, data);
  mark("paint");
  fputs("first-paint\n", stdout);
  fflush(stdout);
  const char *wanted = getenv("VERIDEX_BENCH_FIRST_PAINT");
  if (wanted != NULL && strcmp(wanted, "exit") == 0) exit(0);
}

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer window) {
  /* Only a finished load counts, and the handler disconnects itself, so "loaded" is marked once. */
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(view, (gpointer)on_load_changed, window);
  mark("loaded");
  GdkFrameClock *clock = gtk_widget_get_frame_clock(GTK_WIDGET(window));
  /* Without a frame clock, as for a window not yet realized, no paint is reported. */
  if (clock == NULL) return;
  g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), NULL);
  /* Queuing a draw ensures that a frame, and so an after-paint, follows. */
  gtk_widget_queue_draw(GTK_WIDGET(window));
}

int main(int argc, char **argv) {
  /* This is marked before the argument checks, so it is the earliest point reported. */
  mark("main");
  /* A usage error exits with 2, and a missing display with 1. */
  if (argc != 2) {
    fprintf(stderr, "usage: %s CLIENT_DIST_DIR\n", argv[0]);
    return 2;
  }
  content_dir = argv[1];
  if (!gtk_init_check(&argc, &argv)) {
    fputs("no display\n", stderr);
    return 1;
  }
  mark("gtk");
  WebKitWebContext *context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bench", serve, NULL, NULL);
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget *view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), window);
  add_probe(WEBKIT_WEB_VIEW(view));
  /* The load starts before the window is shown, and "window" is marked after both. */
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://app/index.html");
  gtk_widget_show_all(window);
  mark("window");
  g_idle_add_full(G_PRIORITY_HIGH, on_loop, NULL, NULL);
  gtk_main();
  return 0;
}
