#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace veridex::files {

// One request the worker drives: the job owns its easy handle and everything it points into.
class HttpJob {
 public:
  virtual ~HttpJob() = default;
  virtual CURL* easy() const = 0;
  // Called once, on the worker thread, when the transfer ended: CURLE_OK, the failure, or
  // CURLE_ABORTED_BY_CALLBACK for a cancelled job or one the worker dropped while stopping.
  virtual void finished(CURLcode result) = 0;
};

// The file road's HTTP worker: one thread driving a libcurl multi handle (one connection cache),
// apart from the relay so a long upload never waits behind, or holds up, the page's requests.
class HttpWorker {
 public:
  using JobId = std::uint64_t;

  static std::expected<std::unique_ptr<HttpWorker>, std::string> create();
  // Ends every job (finished with CURLE_ABORTED_BY_CALLBACK) and joins the thread.
  ~HttpWorker();
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  // Thread-safe; the job starts on the worker's next turn.
  JobId start(std::unique_ptr<HttpJob> job);
  // Thread-safe; a job that already ended is left alone.
  void cancel(JobId id);
  // Thread-safe: a job whose read callback paused (CURL_READFUNC_PAUSE) because its bytes had not
  // arrived yet reads again. Harmless for a job that is not paused or already ended.
  void resume(JobId id);

 private:
  struct Impl;
  explicit HttpWorker(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace veridex::files
