#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_source.h"
#include "core/result.h"
#include "files/http_worker.h"
#include "files/task_queue.h"

namespace veridex::files {

// Sends a page event; callable from any thread.
using EventSink = std::function<void(const std::string& event, const Json& payload)>;

struct UploadOptions {
  std::vector<std::string> targets;  // the origins bytes may go to
  std::filesystem::path spoolDir;
  // Without a byte moving either way for this long, the request fails as offline.
  std::chrono::seconds idle{60};
  // An upload that receives no chunk for this long is given up (a page that went away mid-way).
  std::chrono::seconds abandonedAfter{300};
  // An upload that receives no chunk at all for this long after its begin is given up: the page
  // sends its first chunk at once. A backstop: a begin from a page on its way out (from a pagehide
  // or visibilitychange handler) never leaves the page, and the window ends or refuses any other
  // call of a page the next load replaced.
  std::chrono::seconds unstartedAfter{30};
  // How often abandoned uploads are looked for.
  std::chrono::milliseconds sweepEvery{30000};
  std::size_t maxConcurrent = 2;
};

// upload_begin, upload_chunk, upload_finish and upload_abort. Bytes are spooled to a private file
// as they arrive, and the request to storage starts with the first of them: it reads the spool
// and waits whenever it has caught up with the page. The request carries the upload's own
// headers and nothing else. Every step runs on the task queue; each reply is called once.
class Uploads {
 public:
  Uploads(UploadOptions options, TaskQueue& queue, HttpWorker& worker, EventSink events);
  ~Uploads();
  Uploads(const Uploads&) = delete;
  Uploads& operator=(const Uploads&) = delete;

  void begin(Json args, Reply reply);
  // upload_chunk: args name the upload and the offset; the bytes are the request's body.
  void chunk(Json args, std::unique_ptr<ByteSource> bytes, Reply reply);
  void finish(Json args, Reply reply);
  void abort(Json args, Reply reply);

  // A page load began or was committed: nothing of the page that started an upload can continue
  // it, so every upload ends (a running request is cancelled) and its spool goes.
  void pageLoadStarted();
  // From now on every step answers "upload: aborted" without starting a request, and every
  // upload ends; called once, on the way out, while the worker and the queue still run (and
  // before the queue goes, which may then outlive this).
  void close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace veridex::files
