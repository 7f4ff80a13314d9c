#include "platform/linux/print_to_pdf.h"

#include <gtk/gtk.h>

#include <string>

namespace veridex::platform::gtk {
namespace {

struct Target {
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

gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto* target = static_cast<Target*>(data);
  const std::string name = "print-" + std::to_string(++target->printed) + ".pdf";
  auto* job = new Job{target->dir / (name + ".part"), target->dir / name};

  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(job->partial.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);

  // WebKit lets go of the operation when this handler returns; printing goes on after that.
  g_object_ref(operation);
  g_signal_connect(operation, "finished", G_CALLBACK(&onFinished), job);
  g_signal_connect(operation, "failed", G_CALLBACK(&onFailed), nullptr);
  webkit_print_operation_print(operation);
  return TRUE;
}

void release(gpointer data, GClosure*) { delete static_cast<Target*>(data); }

}  // namespace

void printToDirectory(WebKitWebView* view, const std::filesystem::path& dir) {
  g_signal_connect_data(view, "print", G_CALLBACK(&onPrint), new Target{dir, 0}, &release,
                        static_cast<GConnectFlags>(0));
}

}  // namespace veridex::platform::gtk
