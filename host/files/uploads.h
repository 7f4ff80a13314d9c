#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  // An upload that receives no chunk for this long is given up (a page that reloaded mid-way).
  std::chrono::seconds abandonedAfter{300};
  std::size_t maxConcurrent = 2;
};

// upload_begin, upload_chunk, upload_finish and upload_abort. Bytes are spooled to a private file
// and sent only once all of them arrived; the request carries the upload's own headers and
// nothing else. Every step runs on the task queue; each reply is called once.
class Uploads {
 public:
  Uploads(UploadOptions options, TaskQueue& queue, HttpWorker& worker, EventSink events);
  ~Uploads();
  Uploads(const Uploads&) = delete;
  Uploads& operator=(const Uploads&) = delete;

  void begin(Json args, Reply reply);
  void chunk(Json args, Reply reply);
  void finish(Json args, Reply reply);
  void abort(Json args, Reply reply);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace veridex::files
