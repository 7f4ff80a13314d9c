/*
 * Hands a task from any thread to the default GLib main context, where it runs once. The task
 * lives on the heap, and freeTask deletes it after it has run.
 */
#include "platform/linux/main_thread.h"

#include <glib.h>

namespace veridex::platform::gtk {
namespace {

gboolean runTask(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  // The source runs only once per task.
  return G_SOURCE_REMOVE;
}

void freeTask(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void runOnMainThread(std::function<void()> task) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &runTask,
                             new std::function<void()>(std::move(task)), &freeTask);
}

}  // namespace veridex::platform::gtk
