#include "platform/linux/web_view_settings.h"

#include <gtest/gtest.h>

namespace veridex::platform::gtk {
namespace {

// Accelerated compositing kept the web process growing through a long class test; page windows,
// developer tools and file access stay shut as before.
TEST(WebViewSettings, DrawWithoutCompositingAndKeepThePageShut) {
  WebKitSettings* settings = newWebViewSettings();
  EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(settings),
            WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  EXPECT_FALSE(webkit_settings_get_javascript_can_open_windows_automatically(settings));
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings));
  EXPECT_FALSE(webkit_settings_get_allow_file_access_from_file_urls(settings));
  EXPECT_FALSE(webkit_settings_get_allow_universal_access_from_file_urls(settings));
  EXPECT_FALSE(webkit_settings_get_enable_back_forward_navigation_gestures(settings));
  g_object_unref(settings);
}

}  // namespace
}  // namespace veridex::platform::gtk
