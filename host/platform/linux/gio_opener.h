#pragma once

#include <memory>

#include "platform/opener.h"

namespace veridex::platform::gtk {

// Opens URLs with the desktop's default handler through GIO; no shell is involved.
std::shared_ptr<Opener> makeSystemOpener();

}  // namespace veridex::platform::gtk
