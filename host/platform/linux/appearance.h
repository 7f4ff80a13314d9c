#pragma once

namespace veridex::platform::gtk {

// Follows the desktop's light or dark preference so the page's prefers-color-scheme matches it.
// Does nothing where the desktop publishes no such setting.
void followDesktopColorScheme();

}  // namespace veridex::platform::gtk
