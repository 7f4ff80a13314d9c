#pragma once

#include <memory>

#include "platform/save_dialog.h"

namespace veridex::platform::gtk {

// The desktop's own save dialog (GtkFileChooserNative: the portal's where there is one), over the
// main window, asking before it replaces a file.
std::shared_ptr<SaveDialog> makeSaveDialog();

}  // namespace veridex::platform::gtk
