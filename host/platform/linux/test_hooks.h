#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace veridex::platform::gtk {

// Test builds only (VERIDEX_AUTOMATION); elsewhere these do nothing.

// Lets WebDriver sessions drive view, which is the window's one web view.
void allowAutomation(WebKitWebContext* context, WebKitWebView** view);

// Prints "first-paint" once the window has painted after the next load finishes, for the
// start-up benchmark, when VERIDEX_BENCH_FIRST_PAINT is set (and then ends the process when it
// is "exit").
bool wantsFirstPaintReport();
void reportNextPaint(GtkWidget* window);

// Prints "startup <phase> <monotonic ms> <process CPU ms>" when VERIDEX_BENCH_FIRST_PAINT is set,
// so the benchmark can show where the time before the first paint goes.
void markStartup(const char* phase);

}  // namespace veridex::platform::gtk
