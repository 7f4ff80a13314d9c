/*
 * Shows a native save chooser over the main window and hands the chosen path, or nothing, to the
 * caller's callback. choose builds and shows the chooser and parks it, with the callback, in a
 * heap Pending. onResponse frees the Pending before calling back, so the callback runs once the
 * dialog answers, after choose has returned.
 */
#include "platform/linux/gtk_save_dialog.h"

#include <gtk/gtk.h>

#include <string>

namespace veridex::platform::gtk {
namespace {

// The window the dialog belongs to: ours is the only toplevel window named "main".
GtkWindow* mainWindow() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    // No break: with several windows named "main", the last one in the list wins.
    if (g_strcmp0(gtk_widget_get_name(widget), "main") == 0) found = GTK_WINDOW(widget);
  }
  g_list_free(windows);
  return found;
}

// Builds a filter from the last extension: "report.tar.gz" gives "*.gz".
std::string patternFor(const std::string& name) {
  const auto dot = name.rfind('.');
  // A name with no dot, or with only a leading one like ".bashrc", gets no filter.
  if (dot == std::string::npos || dot == 0) return {};
  // Appended, not "*" + a temporary: that trips GCC 12's -Werror=restrict in Release builds.
  return std::string("*").append(name, dot);
}

struct Pending {
  GtkFileChooserNative* chooser;
  SaveChosen chosen;
};

void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  std::optional<std::filesystem::path> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    // An accepted response with no local filename leaves path empty, as a cancel does.
    if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = std::filesystem::path(file);
      g_free(file);
    }
  }
  // Moved out first so the callback still exists after pending is deleted, and runs last.
  SaveChosen chosen = std::move(pending->chosen);
  g_object_unref(pending->chooser);
  delete pending;
  chosen(std::move(path));
}

class NativeSaveDialog final : public SaveDialog {
 public:
  void choose(const SaveChoice& choice, SaveChosen chosen) override {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        nullptr, mainWindow(), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    gtk_file_chooser_set_local_only(files, TRUE);
    gtk_file_chooser_set_current_name(files, choice.suggestedName.c_str());
    const std::string pattern = patternFor(choice.suggestedName);
    if (!pattern.empty()) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, pattern.c_str());
      gtk_file_filter_add_pattern(filter, pattern.c_str());
      gtk_file_chooser_add_filter(files, filter);
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto* pending = new Pending{chooser, std::move(chosen)};
    g_signal_connect(chooser, "response", G_CALLBACK(&onResponse), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }
};

}  // namespace

std::shared_ptr<SaveDialog> makeSaveDialog() { return std::make_shared<NativeSaveDialog>(); }

}  // namespace veridex::platform::gtk
