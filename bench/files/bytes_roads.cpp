// Two ways for a page's file bytes to reach the host of a WebKitGTK window, measured side by side
// in one bare window: (1) fetch() with an ArrayBuffer body to a URI scheme of the host, the body
// read off the window's thread; (2) a typed array posted through a script message handler, whose
// value the host can only read on the window's thread. Either way a worker writes the bytes to a
// file, as the upload spool does. Prints each road's time for the bytes (and per MiB), the
// longest gap of a 10 ms timer on the window's thread (the host's stall) and in the page.
//
//   scripts/with-session.sh build/bench/bench/files/bench_bytes_roads [MiB] [runs]
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Must equal the X-Bench-Key header that the page's fetch sends. onScheme refuses a /bytes request
// without it before touching its body.
constexpr const char* kKey = "0123456789abcdef";

// One thread that writes what it is given, in order.
class Writer {
 public:
  // Members start in declaration order, so fd_, the mutex, the condition variable and the queue
  // all exist before thread_ starts run(). The spool is unlinked at once. The open descriptor
  // still takes writes, and nothing named is left behind once fd_ is closed.
  explicit Writer(const char* path)
      : fd_(::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)),
        thread_([this] { run(); }) {
    ::unlink(path);
  }
  // The empty task queues behind every task already posted, so those are all written before the
  // thread ends and fd_ is closed.
  ~Writer() {
    post(nullptr);
    thread_.join();
    ::close(fd_);
  }
  // This may be called from any thread. Tasks run one at a time on the writer thread, in the order
  // posted, and each one is handed the spool descriptor.
  void post(std::function<void(int fd)> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

 private:
  // The loop sleeps while the queue is empty and takes the front task under the lock. It runs that
  // task outside the lock, so post() never waits for a write to finish.
  void run() {
    while (true) {
      std::function<void(int)> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // The empty function posted by the destructor is the stop signal.
      if (!task) return;
      task(fd_);
    }
  }
  int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void(int)>> tasks_;
  std::thread thread_;
};

Writer* writer;
// lastTick and longestStallMs are used only by onTick and onMark. Both run on the GTK main loop,
// so these need no lock.
Clock::time_point lastTick;
double longestStallMs = 0;

// write() can take fewer bytes than asked, so the loop advances past what was written until all of
// size is out. A zero or negative return aborts, so no time is ever reported for bytes that were
// not written.
void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The page reads mib and runs from its query string and fills that many MiB with random bytes in
// 65536-byte pieces, the most one getRandomValues call accepts. send() starts each 4 MiB chunk's
// request before awaiting the previous one, so at most two are in flight. Each road must answer
// with the byte count as a decimal string. Around each road the page posts 'start' and 'stop' to
// mark and keeps its own 10 ms interval gap. At the end it posts the results, or an error, as JSON
// to done.
const char* kPage = R"HTML(<!doctype html><meta charset="utf-8"><body><script>
const MiB = 1 << 20;
const params = new URLSearchParams(location.search);
const total = Number(params.get('mib')) * MiB, runs = Number(params.get('runs'));
const CHUNK = 4 * MiB;
const handlers = window.webkit.messageHandlers;

async function viaFetch(buffer) {
  const answer = await fetch('bench://app/bytes', { method: 'POST', headers: { 'X-Bench-Key': '0123456789abcdef' }, body: buffer });
  if ((await answer.text()) !== String(buffer.byteLength)) throw new Error('fetch road lost bytes');
}
async function viaMessage(buffer) {
  const answer = await handlers.bytes.postMessage(new Uint8Array(buffer));
  if (answer !== String(buffer.byteLength)) throw new Error('message road lost bytes');
}

async function send(blob, road) {
  let previous = null;
  for (let offset = 0; offset < blob.size; offset += CHUNK) {
    const buffer = await blob.slice(offset, offset + CHUNK).arrayBuffer();
    const sent = road(buffer);
    sent.catch(() => undefined);
    if (previous) await previous;
    previous = sent;
  }
  if (previous) await previous;
}

(async () => {
  const bytes = new Uint8Array(total);
  for (let at = 0; at < total; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
  const blob = new Blob([bytes]);
  const results = [];
  for (let run = 0; run < runs; run += 1) {
    // The message road carries a typed array as an object with a property per byte (an
    // ArrayBuffer not at all), so it gets 1 MiB: more takes minutes.
    for (const [name, road, part] of [['fetch', viaFetch, blob], ['message', viaMessage, blob.slice(0, MiB)]]) {
      await handlers.mark.postMessage('start');
      let last = performance.now(), gap = 0;
      const timer = setInterval(() => { const now = performance.now(); gap = Math.max(gap, now - last); last = now; }, 10);
      const started = performance.now();
      await send(part, road);
      const seconds = (performance.now() - started) / 1000;
      clearInterval(timer);
      const stall = await handlers.mark.postMessage('stop');
      results.push({ name, mib: part.size / MiB, seconds, msPerMiB: seconds * 1000 / (part.size / MiB),
                     pageGapMs: gap, hostStallMs: Number(stall) });
    }
  }
  handlers.done.postMessage(JSON.stringify(results));
})().catch((error) => handlers.done.postMessage(JSON.stringify({ error: String(error) })));
</script>)HTML";

// g_bytes_new copies the text, so the caller's string may go at once. The stream holds its own
// reference to the bytes, and the local references are dropped after the request is finished.
void finishText(WebKitURISchemeRequest* request, const std::string& text, const char* type) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(text.size()));
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The error makes the page's fetch reject instead of receiving a body.
void refuse(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "refused");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// /index.html serves kPage, /bytes with the right key is the fetch road, and every other path is
// refused.
void onScheme(WebKitURISchemeRequest* request, gpointer) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  if (path == "/index.html") return finishText(request, kPage, "text/html");
  if (path != "/bytes") return refuse(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* key = headers ? soup_message_headers_get_one(headers, "X-Bench-Key") : nullptr;
  // The body is touched only after the key matched.
  if (key == nullptr || std::string(key) != kKey) return refuse(request);
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (body == nullptr) return refuse(request);
  // The request is finished later from the main loop. This extra reference keeps it alive until
  // the idle callback drops it.
  g_object_ref(request);
  // The body is drained on the writer thread in 256 KiB reads. A read returning 0 (end) or less
  // (error) ends the loop. Either way the answer is the count actually written, and the page
  // throws if that differs from what it sent.
  writer->post([request, body](int fd) {
    std::size_t total = 0;
    std::string buffer(256 * 1024, '\0');
    while (true) {
      const gssize n = g_input_stream_read(body, buffer.data(), buffer.size(), nullptr, nullptr);
      if (n <= 0) break;
      writeAll(fd, buffer.data(), static_cast<std::size_t>(n));
      total += static_cast<std::size_t>(n);
    }
    g_object_unref(body);
    auto* done = new std::pair<WebKitURISchemeRequest*, std::size_t>(request, total);
    // Finishing goes back to the GTK main loop. The callback answers with the count as text/plain,
    // frees the pair, drops the extra reference and returns G_SOURCE_REMOVE, so it runs once.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* d = static_cast<std::pair<WebKitURISchemeRequest*, std::size_t>*>(data);
          finishText(d->first, std::to_string(d->second), "text/plain");
          g_object_unref(d->first);
          delete d;
          return G_SOURCE_REMOVE;
        },
        done, nullptr);
  });
}

// Three shapes are accepted: an ArrayBuffer, a typed array, or an object whose number properties
// at indices 0, 1, 2 and on are the bytes. Anything else gets an error reply, which rejects the
// page's postMessage promise. Returning TRUE with the reply referenced lets it be answered later
// from the main loop.
gboolean onBytes(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer) {
  gsize size = 0;
  const char* data = nullptr;
  std::shared_ptr<std::string> keep;
  if (jsc_value_is_array_buffer(value)) {
    data = static_cast<const char*>(jsc_value_array_buffer_get_data(value, &size));
  } else if (jsc_value_is_typed_array(value)) {
    data = static_cast<const char*>(jsc_value_typed_array_get_data(value, &size));
  } else if (jsc_value_is_object(value)) {
    // What WebKitGTK 2.50 makes of a typed array posted here: an object with a property per byte.
    auto bytes = std::make_shared<std::string>();
    // Indices are read until the first value that is not a number. For a three-byte array, indices
    // 0 to 2 give numbers and index 3 does not, so size ends at 3. Each number is cast to char,
    // keeping its low eight bits.
    for (guint i = 0;; ++i) {
      JSCValue* item = jsc_value_object_get_property_at_index(value, i);
      const bool number = jsc_value_is_number(item);
      if (number) bytes->push_back(static_cast<char>(jsc_value_to_int32(item)));
      g_object_unref(item);
      if (!number) break;
    }
    data = bytes->data();
    size = bytes->size();
    keep = bytes;
  } else {
    // The error text carries at most 200 characters of the value as JSON, or "?" when there is
    // none.
    char* json = jsc_value_to_json(value, 0);
    std::string text = std::string("neither an ArrayBuffer nor a typed array: ") +
                       (json != nullptr ? std::string(json).substr(0, 200) : "?");
    g_free(json);
    webkit_script_message_reply_return_error_message(reply, text.c_str());
    return TRUE;
  }
  // The value lives on the window's thread: its bytes must be copied out here.
  auto copy = std::make_shared<std::string>(data, size);
  // The reply and the JS context are both referenced here and released by the idle callback, which
  // needs the context to build the answer string.
  webkit_script_message_reply_ref(reply);
  auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  // Only the copy reaches the writer thread. After the write, the byte count goes back as a string
  // from the main loop, as on the fetch road.
  writer->post([reply, context, copy](int fd) {
    writeAll(fd, copy->data(), copy->size());
    struct Done {
      WebKitScriptMessageReply* reply;
      JSCContext* context;
      std::size_t size;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* d = static_cast<Done*>(data);
          JSCValue* answer = jsc_value_new_string(d->context, std::to_string(d->size).c_str());
          webkit_script_message_reply_return_value(d->reply, answer);
          g_object_unref(answer);
          webkit_script_message_reply_unref(d->reply);
          g_object_unref(d->context);
          delete d;
          return G_SOURCE_REMOVE;
        },
        new Done{reply, context, copy->size()}, nullptr);
  });
  return TRUE;
}

// 'stop' receives the longest stall since the last 'start'. 'start' also receives the old value,
// which the page ignores, and then resets the stall and lastTick so time before it does not count.
// That is why the answer is built before the reset.
gboolean onMark(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                gpointer) {
  char* text = jsc_value_to_string(value);
  const bool start = std::string(text) == "start";
  g_free(text);
  JSCValue* answer =
      jsc_value_new_string(jsc_value_get_context(value), std::to_string(longestStallMs).c_str());
  if (start) {
    longestStallMs = 0;
    lastTick = Clock::now();
  }
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

// This API version hands plain script messages over wrapped.
void onDone(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  // Quitting the main loop lets main return, and the Writer's destructor then drains and joins its
  // thread.
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::printf("%s\n", text);
  g_free(text);
  gtk_main_quit();
}

// The timer is set for every 10 ms, so a gap near 10 ms means no stall. If the main loop is busy
// for 300 ms, the next call sees now minus lastTick near 300, and longestStallMs rises to it.
gboolean onTick(gpointer) {
  const auto now = Clock::now();
  longestStallMs =
      std::max(longestStallMs, std::chrono::duration<double, std::milli>(now - lastTick).count());
  lastTick = now;
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  // Both default values are passed to the page through its URL.
  const int mib = argc > 1 ? std::atoi(argv[1]) : 100;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  if (!gtk_init_check(&argc, &argv)) return std::fputs("no display\n", stderr), 1;
  std::string spool = g_get_tmp_dir();
  spool += "/vx-bench-bytes-roads";
  Writer files(spool.c_str());
  // This must be set before the page loads, because onScheme and onBytes post to it.
  writer = &files;

  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bench", onScheme, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");

  WebKitUserContentManager* scripts = webkit_user_content_manager_new();
  // bytes and mark reply, so the page can await their postMessage. done only receives.
  webkit_user_content_manager_register_script_message_handler_with_reply(scripts, "bytes", nullptr);
  g_signal_connect(scripts, "script-message-with-reply-received::bytes", G_CALLBACK(onBytes),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(scripts, "mark", nullptr);
  g_signal_connect(scripts, "script-message-with-reply-received::mark", G_CALLBACK(onMark),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(scripts, "done");
  g_signal_connect(scripts, "script-message-received::done", G_CALLBACK(onDone), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", scripts, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  // Resetting lastTick just before adding the 10 ms timer makes the first tick measure from here.
  lastTick = Clock::now();
  g_timeout_add(10, onTick, nullptr);
  const std::string page = std::string("bench://app/index.html?mib=") + std::to_string(mib) +
                           "&runs=" + std::to_string(runs);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page.c_str());
  gtk_main();
  return 0;
}
