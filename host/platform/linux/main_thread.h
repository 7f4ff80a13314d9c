#pragma once

#include <functional>

namespace veridex::platform::gtk {

// Runs task on the main thread's loop soon; callable from any thread.
void runOnMainThread(std::function<void()> task);

}  // namespace veridex::platform::gtk
