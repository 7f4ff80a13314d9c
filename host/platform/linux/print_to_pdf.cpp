/*
 * Runs a WebKit view's prints one at a time through PrintQueue, which the view's print handler
 * owns and release frees. Each print, whether from the print signal or from the injected
 * window.print replacement, is queued with a reference of its own. An idle callback starts the
 * head of the queue, and end releases it and schedules the next. With a directory, a print goes
 * straight to a numbered .part PDF that settlePrintedFile renames or removes; without one, the
 * print dialog runs. current_ and currentJob_ track the running print so the destructor can cut
 * its signals and free it.
 */
#include "platform/linux/print_to_pdf.h"

#include <gtk/gtk.h>

#include <deque>
#include <string>

namespace veridex::platform::gtk {
namespace {

constexpr const char* kHandler = "veridexTestPrint";
constexpr std::size_t kMaxWaiting = 4;

class PrintQueue {
 public:
  PrintQueue(WebKitWebView* view, WebKitUserContentManager* scripts,
             std::optional<std::filesystem::path> dir)
      : view_(view), scripts_(scripts), dir_(std::move(dir)) {}

  // Goes with the view: a print still running reports to nobody.
  ~PrintQueue() {
    // The script-message handler holds this queue as its data, so it is disconnected before the
    // queue is freed.
    g_signal_handlers_disconnect_by_data(scripts_, this);
    for (WebKitPrintOperation* operation : waiting_) g_object_unref(operation);
    if (idle_ != 0) g_source_remove(idle_);
    if (current_ != nullptr) {
      // The running print's handlers carry currentJob_ as their data, so they are cut before the
      // job is freed and a later signal reaches nothing.
      g_signal_handlers_disconnect_by_data(current_, currentJob_);
      delete currentJob_;
      g_object_unref(current_);
    }
  }

  // A print of the page as it is when its turn comes.
  void printPage() {
    WebKitPrintOperation* operation = webkit_print_operation_new(view_);
    add(operation);
    g_object_unref(operation);
  }

  // Takes a reference of its own. One print runs and kMaxWaiting wait; while none runs yet, the
  // first of the waiting is the one about to run.
  void add(WebKitPrintOperation* operation) {
    // With kMaxWaiting 4: while a print runs, four may wait and a fifth is dropped. While none
    // runs, five may wait, because the head is the print about to start.
    if (waiting_.size() >= kMaxWaiting + (busy_ ? 0 : 1)) return;
    waiting_.push_back(WEBKIT_PRINT_OPERATION(g_object_ref(operation)));
    scheduleNext();
  }

 private:
  struct Job {
    PrintQueue* queue;
    std::filesystem::path partial;
    std::filesystem::path done;
    bool failed = false;
  };

  // Printing starts from the main loop, never inside the call that asked for it.
  void scheduleNext() {
    // At most one idle source is pending at a time. A running print or an empty queue leaves
    // nothing to schedule, and end calls this again.
    if (busy_ || idle_ != 0 || waiting_.empty()) return;
    idle_ = g_idle_add(&PrintQueue::onIdle, this);
  }

  static gboolean onIdle(gpointer data) {
    auto* self = static_cast<PrintQueue*>(data);
    // Cleared first so that startNext, or a later add, can schedule another idle source.
    self->idle_ = 0;
    self->startNext();
    return G_SOURCE_REMOVE;
  }

  void startNext() {
    if (busy_ || waiting_.empty()) return;
    WebKitPrintOperation* operation = waiting_.front();
    waiting_.pop_front();
    busy_ = true;
    // The job is the signal data and is freed in end. Its partial path stays empty for dialog
    // prints, which tells end there is no file to settle.
    auto* job = new Job{this, {}, {}};
    current_ = operation;
    currentJob_ = job;
    g_signal_connect(operation, "failed", G_CALLBACK(&PrintQueue::onFailed), job);
    g_signal_connect(operation, "finished", G_CALLBACK(&PrintQueue::onFinished), job);
    if (dir_) {
      // printed_ counts every print to a file over the queue's life, so the names run print-1.pdf,
      // print-2.pdf and so on.
      const std::string name = "print-" + std::to_string(++printed_) + ".pdf";
      job->partial = *dir_ / (name + ".part");
      job->done = *dir_ / name;
      GtkPrintSettings* settings = gtk_print_settings_new();
      gtk_print_settings_set_printer(settings, "Print to File");
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      // The output goes to a file URI of the .part path; only settlePrintedFile gives the file its
      // final name.
      gchar* uri = g_filename_to_uri(job->partial.c_str(), nullptr, nullptr);
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      g_free(uri);
      webkit_print_operation_set_print_settings(operation, settings);
      g_object_unref(settings);
      // No dialog is shown here; the outcome arrives through the failed and finished signals.
      webkit_print_operation_print(operation);
      return;
    }
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
    // The dialog gets the view's toplevel as its parent only when that toplevel is a window;
    // otherwise it gets no parent.
    const auto answer = webkit_print_operation_run_dialog(
        operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    // Printing goes on until "finished"; a cancelled dialog prints nothing and ends here.
    if (answer == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) end(operation, job);
  }

  static void onFailed(WebKitPrintOperation*, GError* error, gpointer data) {
    // Only marks the job. end, reached through finished, reads the mark when it settles the file.
    static_cast<Job*>(data)->failed = true;
    g_printerr("print failed: %s\n", error != nullptr ? error->message : "unknown");
  }

  static void onFinished(WebKitPrintOperation* operation, gpointer data) {
    auto* job = static_cast<Job*>(data);
    job->queue->end(operation, job);
  }

  void end(WebKitPrintOperation* operation, Job* job) {
    // Dialog prints have an empty partial path, so only prints to a file are settled.
    if (!job->partial.empty()) settlePrintedFile(job->partial, job->done, job->failed);
    g_signal_handlers_disconnect_by_data(operation, job);
    delete job;
    // Drops the reference that add took when the print was queued.
    g_object_unref(operation);
    current_ = nullptr;
    currentJob_ = nullptr;
    busy_ = false;
    scheduleNext();
  }

  WebKitWebView* view_;
  WebKitUserContentManager* scripts_;
  std::optional<std::filesystem::path> dir_;
  WebKitPrintOperation* current_ = nullptr;
  Job* currentJob_ = nullptr;
  std::deque<WebKitPrintOperation*> waiting_;
  bool busy_ = false;
  guint idle_ = 0;
  int printed_ = 0;
};

// Returning TRUE stops WebKit's own handling of the print; the operation waits in the queue
// instead.
gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  static_cast<PrintQueue*>(data)->add(operation);
  return TRUE;
}

void onPrintMessage(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  static_cast<PrintQueue*>(data)->printPage();
}

// Runs when the print handler is disconnected, and deletes the queue with it.
void release(gpointer data, GClosure*) { delete static_cast<PrintQueue*>(data); }

}  // namespace

void settlePrintedFile(const std::filesystem::path& partial, const std::filesystem::path& done,
                       bool failed) {
  std::error_code ignored;
  // A failed print removes the partial file; a whole one is renamed over done. Errors are ignored
  // in both cases, so a missing partial file changes nothing.
  if (failed) {
    std::filesystem::remove(partial, ignored);
    return;
  }
  std::filesystem::rename(partial, done, ignored);
}

void managePrinting(WebKitWebView* view, WebKitUserContentManager* scripts,
                    std::string_view ownPages, std::optional<std::filesystem::path> dir) {
  const bool toFiles = dir.has_value();
  auto* queue = new PrintQueue(view, scripts, std::move(dir));
  g_signal_connect_data(view, "print", G_CALLBACK(&onPrint), queue, &release,
                        static_cast<GConnectFlags>(0));
  // Printing through the dialog needs no script hook.
  if (!toFiles) return;

  webkit_user_content_manager_register_script_message_handler(scripts, kHandler);
  const std::string signal = std::string("script-message-received::") + kHandler;
  g_signal_connect(scripts, signal.c_str(), G_CALLBACK(&onPrintMessage), queue);
  // Replaces the page's window.print with a message to this handler, which queues a print to a
  // file.
  const std::string source = std::string(
                                 "window.print = function print() { "
                                 "window.webkit.messageHandlers.") +
                             kHandler + ".postMessage(''); };";
  const std::string pages(ownPages);
  // Restricts the injected script to URLs that match ownPages; WebKit takes the allow list as a
  // null-terminated array.
  const gchar* allowList[] = {pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
  webkit_user_content_manager_add_script(scripts, script);
  webkit_user_script_unref(script);
}

}  // namespace veridex::platform::gtk
