#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/result.h"
#include "files/http_worker.h"
#include "net/url.h"

namespace veridex::files {

// media_fetch {url}: a GET of a storage image from one of `targets`, with no header of the page's
// and no credentials; answers {contentType, bodyBase64} for a PNG, JPEG or WebP image of at most
// 2 MiB whose content type and first bytes agree. Errors are "media: ..." texts. A few run at
// once and the rest wait their turn, so a page full of images holds a few bodies at a time.
class MediaFetches {
 public:
  static constexpr std::size_t kRunning = 4;
  static constexpr std::size_t kWaiting = 256;

  MediaFetches(std::vector<std::string> targets, HttpWorker& worker,
               std::chrono::milliseconds bound);
  MediaFetches(const MediaFetches&) = delete;
  MediaFetches& operator=(const MediaFetches&) = delete;

  // Returns at once; reply is called once, on the worker thread or at once for a refusal.
  void fetch(const Json& args, Reply reply);
  // Waiting fetches answer "media: offline" and none starts any more; the worker may go after.
  void close();

 private:
  struct Waiting {
    net::ParsedUrl url;
    Reply reply;
  };
  void launch(Waiting fetch);
  void ended();

  std::vector<std::string> targets_;
  HttpWorker& worker_;
  std::chrono::milliseconds bound_;
  // Held around every call to the worker, so that after close() none starts.
  std::mutex gate_;
  std::mutex mutex_;
  std::size_t running_ = 0;
  std::deque<Waiting> waiting_;
  bool closed_ = false;  // written under both locks
};

}  // namespace veridex::files
