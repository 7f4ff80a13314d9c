#include "platform/linux/web_view_settings.h"

namespace veridex::platform::gtk {

WebKitSettings* newWebViewSettings() {
  // Drawn without accelerated compositing: with it, on software GL (a lab machine without a GPU
  // driver), the web process grew some 150 MiB an hour through a class test, and the whole tree
  // stood about 270 MiB higher after a few minutes; without it both stay level. The screens are
  // text and form controls, which the CPU paints at no visible cost.
  return webkit_settings_new_with_settings(
      "javascript-can-open-windows-automatically", FALSE, "enable-developer-extras", FALSE,
      "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, "hardware-acceleration-policy",
      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
}

}  // namespace veridex::platform::gtk
