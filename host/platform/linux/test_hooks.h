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

// For the start-up benchmark, before the first load: adds the script in the file named by
// VERIDEX_BENCH_SCRIPT to the view's pages (at document start), and prints
// "title <monotonic ms> <title>" whenever the page's title changes, by which that script, or a
// page of the benchmark's own, marks the moment its screen became usable.
void watchBenchProbe(WebKitWebView* view);

}  // namespace veridex::platform::gtk
