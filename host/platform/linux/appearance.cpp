#include "platform/linux/appearance.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace veridex::platform::gtk {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kKey = "color-scheme";

constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";

void apply(GSettings* settings) {
  gchar* scheme = g_settings_get_string(settings, kKey);
  const gboolean dark = g_strcmp0(scheme, "prefer-dark") == 0;
  g_free(scheme);
  // Setting the preference reparses the whole theme even when it does not change, which cost
  // the first paint a second theme load; only a change is applied.
  GtkSettings* gtkSettings = gtk_settings_get_default();
  gboolean current = FALSE;
  g_object_get(gtkSettings, kPreferDark, &current, nullptr);
  if (current != dark) g_object_set(gtkSettings, kPreferDark, dark, nullptr);
}

void onChanged(GSettings* settings, const gchar*, gpointer) { apply(settings); }

}  // namespace

void followDesktopColorScheme() {
  // g_settings_new aborts on a missing schema, so look it up first.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
  if (schema == nullptr) return;
  const bool hasKey = g_settings_schema_has_key(schema, kKey);
  g_settings_schema_unref(schema);
  if (!hasKey) return;
  // Lives as long as the process so the preference keeps following the desktop.
  GSettings* settings = g_settings_new(kSchema);
  apply(settings);
  g_signal_connect(settings, "changed::color-scheme", G_CALLBACK(onChanged), nullptr);
}

}  // namespace veridex::platform::gtk
