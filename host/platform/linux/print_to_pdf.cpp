#include "platform/linux/print_to_pdf.h"

#include <gtk/gtk.h>

#include <string>

namespace veridex::platform::gtk {
namespace {

constexpr const char* kHandler = "veridexTestPrint";

struct Target {
  WebKitWebView* view;
  std::filesystem::path dir;
  int printed = 0;
};

struct Job {
  std::filesystem::path partial;
  std::filesystem::path done;
};

void onFinished(WebKitPrintOperation* operation, gpointer data) {
  auto* job = static_cast<Job*>(data);
  std::error_code ignored;
  std::filesystem::rename(job->partial, job->done, ignored);
  delete job;
  g_object_unref(operation);
}

void onFailed(WebKitPrintOperation*, GError* error, gpointer) {
  g_printerr("print failed: %s\n", error != nullptr ? error->message : "unknown");
}

void printToFile(Target& target, WebKitPrintOperation* operation) {
  const std::string name = "print-" + std::to_string(++target.printed) + ".pdf";
  auto* job = new Job{target.dir / (name + ".part"), target.dir / name};

  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(job->partial.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);

  // Printing goes on after whoever handed us the operation lets go of it.
  g_object_ref(operation);
  g_signal_connect(operation, "finished", G_CALLBACK(&onFinished), job);
  g_signal_connect(operation, "failed", G_CALLBACK(&onFailed), nullptr);
  webkit_print_operation_print(operation);
}

gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  printToFile(*static_cast<Target*>(data), operation);
  return TRUE;
}

void onPrintMessage(WebKitUserContentManager*, JSCValue*, gpointer data) {
  auto* target = static_cast<Target*>(data);
  WebKitPrintOperation* operation = webkit_print_operation_new(target->view);
  printToFile(*target, operation);
  g_object_unref(operation);
}

void release(gpointer data, GClosure*) { delete static_cast<Target*>(data); }

}  // namespace

void printToDirectory(WebKitWebView* view, WebKitUserContentManager* scripts,
                      std::string_view ownPages, const std::filesystem::path& dir) {
  g_signal_connect_data(view, "print", G_CALLBACK(&onPrint), new Target{view, dir, 0}, &release,
                        static_cast<GConnectFlags>(0));

  webkit_user_content_manager_register_script_message_handler(scripts, kHandler);
  const std::string signal = std::string("script-message-received::") + kHandler;
  g_signal_connect_data(scripts, signal.c_str(), G_CALLBACK(&onPrintMessage),
                        new Target{view, dir, 0}, &release, static_cast<GConnectFlags>(0));
  const std::string source = std::string(
                                 "window.print = function print() { "
                                 "window.webkit.messageHandlers.") +
                             kHandler + ".postMessage(''); };";
  const std::string pages(ownPages);
  const gchar* allowList[] = {pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
  webkit_user_content_manager_add_script(scripts, script);
  webkit_user_script_unref(script);
}

}  // namespace veridex::platform::gtk
