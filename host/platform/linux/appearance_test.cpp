#include "platform/linux/appearance.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace veridex::platform::gtk {
namespace {

constexpr const char* kSchema = "org.gnome.desktop.interface";

void countNotify(GObject*, GParamSpec*, gpointer count) { ++*static_cast<int*>(count); }

bool preferDark() {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark != FALSE;
}

// Every change of the GTK preference reparses the whole theme, so an unchanged light desktop
// must cost none, and a change must still reach the window.
TEST(Appearance, AppliesTheDesktopSchemeOnlyWhenItDiffers) {
  // A private settings store with the schema's defaults ("default": light).
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema =
      source != nullptr ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
  if (schema == nullptr) GTEST_SKIP() << "no desktop interface schema";
  g_settings_schema_unref(schema);

  int changes = 0;
  const gulong handler =
      g_signal_connect(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
                       G_CALLBACK(&countNotify), &changes);
  followDesktopColorScheme();
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(preferDark());

  GSettings* desktop = g_settings_new(kSchema);
  g_settings_set_string(desktop, "color-scheme", "prefer-dark");
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(preferDark());

  g_settings_set_string(desktop, "color-scheme", "default");
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(preferDark());

  g_signal_handler_disconnect(gtk_settings_get_default(), handler);
  g_object_unref(desktop);
}

}  // namespace
}  // namespace veridex::platform::gtk
