/*
 * Runs HttpJobs on one thread that owns a libcurl multi handle. start, cancel and resume only
 * append to lists under the mutex and wake the multi handle. Each turn the thread swaps those
 * lists out, adds new easy handles, drops cancelled jobs, unpauses resumed ones, performs
 * transfers and ends the finished jobs. A job ends through end(), which calls finished and then
 * destroys it on the worker thread. The destructor sets stopping and joins, so queued and active
 * jobs end with CURLE_ABORTED_BY_CALLBACK.
 */
#include "files/http_worker.h"

#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/reply.h"
#include "net/curl_global.h"

namespace veridex::files {

// Fields under mutex are the hand-off from caller threads; multi is driven only by the worker
// thread, apart from curl_multi_wakeup, which libcurl allows from any thread.
struct HttpWorker::Impl {
  CURLM* multi = nullptr;
  std::thread thread;

  std::mutex mutex;
  std::deque<std::pair<JobId, std::unique_ptr<HttpJob>>> incoming;
  std::vector<JobId> cancelled;
  std::vector<JobId> resumed;
  // Ids start at 1 and only grow, so none is reused while a stale cancel or resume might still
  // name it.
  JobId nextId = 1;
  bool stopping = false;

  ~Impl() {
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  static void end(std::unique_ptr<HttpJob>& job, CURLcode result) {
    // A job's own failure must not take the worker down.
    runGuarded([&] { job->finished(result); }, "file transfer");
    // The job's destructor runs here, on the worker thread, right after finished.
    job.reset();
  }

  void run() {
    // Worker-thread locals: active owns running jobs by id, byHandle maps an easy handle back to
    // its id for completion messages; neither needs the lock.
    std::unordered_map<JobId, std::unique_ptr<HttpJob>> active;
    std::unordered_map<CURL*, JobId> byHandle;
    // Does nothing for an id not in active, which keeps a cancel of an ended job, or a repeated
    // cancel, harmless.
    auto drop = [&](JobId id, CURLcode result) {
      auto found = active.find(id);
      if (found == active.end()) return;
      CURL* easy = found->second->easy();
      curl_multi_remove_handle(multi, easy);
      byHandle.erase(easy);
      std::unique_ptr<HttpJob> job = std::move(found->second);
      active.erase(found);
      end(job, result);
    };
    while (true) {
      std::deque<std::pair<JobId, std::unique_ptr<HttpJob>>> arrived;
      std::vector<JobId> cancels;
      std::vector<JobId> resumes;
      bool stop = false;
      {
        std::lock_guard lock(mutex);
        // Swapping keeps the lock short; callers may queue more while this turn runs.
        arrived.swap(incoming);
        cancels.swap(cancelled);
        resumes.swap(resumed);
        stop = stopping;
      }
      for (auto& [id, job] : arrived) {
        // While stopping, new arrivals are never added; a failed add also ends the job at once.
        if (stop || curl_multi_add_handle(multi, job->easy()) != CURLM_OK) {
          end(job, CURLE_ABORTED_BY_CALLBACK);
          continue;
        }
        byHandle.emplace(job->easy(), id);
        active.emplace(id, std::move(job));
      }
      // Cancels come after arrivals, so a job started and cancelled in the same turn is first
      // added, then removed.
      for (JobId id : cancels) drop(id, CURLE_ABORTED_BY_CALLBACK);
      for (JobId id : resumes) {
        auto found = active.find(id);
        if (found != active.end()) curl_easy_pause(found->second->easy(), CURLPAUSE_CONT);
      }
      // Ids are copied first because drop erases from active.
      if (stop) {
        std::vector<JobId> left;
        for (const auto& entry : active) left.push_back(entry.first);
        for (JobId id : left) drop(id, CURLE_ABORTED_BY_CALLBACK);
        return;
      }

      int running = 0;
      curl_multi_perform(multi, &running);
      int queued = 0;
      // Drains every pending message; a handle not in byHandle is skipped.
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto found = byHandle.find(message->easy_handle);
        if (found == byHandle.end()) continue;
        drop(found->second, message->data.result);
      }
      // Sleeps up to 1000 ms, or less on socket activity or a wakeup from start, cancel, resume or
      // the destructor.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }
};

HttpWorker::HttpWorker(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The thread gets a raw pointer because impl moves into the HttpWorker; the Impl stays at the same
// heap address. If the thread cannot start, impl is destroyed and its multi handle cleaned up.
std::expected<std::unique_ptr<HttpWorker>, std::string> HttpWorker::create() {
  if (auto global = net::ensureCurlGlobal(); !global) return std::unexpected(global.error());
  auto impl = std::make_unique<Impl>();
  impl->multi = curl_multi_init();
  if (impl->multi == nullptr) return std::unexpected(std::string("curl_multi_init failed"));
  Impl* raw = impl.get();
  try {
    impl->thread = std::thread([raw] { raw->run(); });
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
  return std::unique_ptr<HttpWorker>(new HttpWorker(std::move(impl)));
}

HttpWorker::~HttpWorker() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  curl_multi_wakeup(impl_->multi);
  impl_->thread.join();
}

// The job is queued before the wakeup, so the woken turn sees it.
HttpWorker::JobId HttpWorker::start(std::unique_ptr<HttpJob> job) {
  JobId id = 0;
  {
    std::lock_guard lock(impl_->mutex);
    id = impl_->nextId++;
    impl_->incoming.emplace_back(id, std::move(job));
  }
  curl_multi_wakeup(impl_->multi);
  return id;
}

void HttpWorker::cancel(JobId id) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->cancelled.push_back(id);
  }
  curl_multi_wakeup(impl_->multi);
}

void HttpWorker::resume(JobId id) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->resumed.push_back(id);
  }
  curl_multi_wakeup(impl_->multi);
}

}  // namespace veridex::files
