/*
 * Fetches storage images with bounded concurrency. fetch checks the URL and its origin, then
 * starts an ImageJob on the HttpWorker while fewer than kRunning run, queues it while fewer than
 * kWaiting wait, or refuses it. Each job buffers the body and, in finished, checks size, status
 * and type; its destructor calls ended(), which frees the slot and launches the next waiting
 * fetch. close() marks the object closed under both locks and answers every waiting fetch "media:
 * offline", after which launch starts nothing.
 */
#include "files/media_fetch.h"

#include <algorithm>

#include "core/base64.h"
#include "core/reply.h"
#include "files/curl_setup.h"
#include "files/image_check.h"
#include "net/url.h"

namespace veridex::files {
namespace {

class ImageJob final : public HttpJob {
 public:
  ImageJob(net::ParsedUrl url, Reply reply, std::function<void()> ended)
      : url_(std::move(url)), reply_(std::move(reply)), ended_(std::move(ended)) {}

  // Runs on every destruction, including a job launch could not start; like every answer here it
  // goes through answerOnce.
  ~ImageJob() override {
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
    answer(std::unexpected(std::string("media: offline")));
    // The body is gone; the next waiting fetch may start.
    std::string().swap(body_);
    // Called last, so this body is freed before ended() starts the next fetch.
    if (ended_) ended_();
  }

  // Returns false at the first failed step; ok makes each later set a no-op. The caller then
  // destroys the job, which answers "media: offline".
  bool configure(std::chrono::milliseconds bound) {
    easy_ = curl_easy_init();
    headers_ = headerLines({{"Accept", "image/png, image/jpeg, image/webp"}});
    if (easy_ == nullptr || headers_ == nullptr) return false;
    TransferBounds bounds;
    bounds.total = bound;
    if (!configureSafely(easy_, url_.handle.get(), bounds)) return false;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
      ok = ok && curl_easy_setopt(easy_, option, value) == CURLE_OK;
    };
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_HTTPHEADER, headers_);
    // Storage may compress; what arrives here is the image itself.
    set(CURLOPT_ACCEPT_ENCODING, "");
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxImageBytes));
    set(CURLOPT_WRITEFUNCTION, &ImageJob::onBody);
    set(CURLOPT_WRITEDATA, this);
    return ok;
  }

  CURL* easy() const override { return easy_; }

  // Too large is checked first: onBody returning 0 makes libcurl end with a write error, which
  // would otherwise read as offline. A status of 0 or below means no response came.
  void finished(CURLcode result) override {
    if (tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
      return answer(std::unexpected(std::string("media: too large")));
    }
    long status = 0;
    if (result != CURLE_OK ||
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status <= 0) {
      return answer(std::unexpected(std::string("media: offline")));
    }
    // Any non-2xx answer, e.g. a 302, becomes "media: status 302".
    if (status < 200 || status > 299) {
      return answer(std::unexpected("media: status " + std::to_string(status)));
    }
    const char* type = nullptr;
    // A missing content type becomes "" and fails the check.
    curl_easy_getinfo(easy_, CURLINFO_CONTENT_TYPE, &type);
    auto checked = checkedImageType(type != nullptr ? type : "", body_);
    if (!checked) return answer(std::unexpected(std::string("media: not an image")));
    answer(Json{{"contentType", *checked}, {"bodyBase64", base64Encode(body_)}});
  }

 private:
  // Returning fewer bytes than given ends the transfer. With 2 MiB minus 10 bytes held, a 16 KiB
  // chunk is refused; CURLOPT_MAXFILESIZE_LARGE catches a declared Content-Length earlier.
  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* job = static_cast<ImageJob*>(self);
    const size_t n = size * count;
    // Without a Content-Length the size is known only as the bytes come.
    if (job->body_.size() + n > kMaxImageBytes) {
      job->tooLarge_ = true;
      return 0;
    }
    job->body_.append(data, n);
    return n;
  }

  void answer(CommandResult result) { answerOnce(reply_, std::move(result), "media"); }

  net::ParsedUrl url_;
  Reply reply_;
  std::function<void()> ended_;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string body_;
  bool tooLarge_ = false;
};

}  // namespace

MediaFetches::MediaFetches(std::vector<std::string> targets, HttpWorker& worker,
                           std::chrono::milliseconds bound)
    : targets_(std::move(targets)), worker_(worker), bound_(bound) {}

void MediaFetches::fetch(const Json& args, Reply reply) {
  // The origin must equal one of targets_ exactly, as a string.
  std::optional<net::ParsedUrl> url = net::parseUrl(args.at("url").get_ref<const std::string&>());
  if (!url) return reply(std::unexpected(std::string("media: url not allowed")));
  if (std::find(targets_.begin(), targets_.end(), url->origin) == targets_.end()) {
    return reply(std::unexpected(std::string("media: origin not allowed")));
  }
  Waiting fetch{std::move(*url), std::move(reply)};
  // The refusal is chosen under the lock but answered after it is released, so reply never runs
  // holding mutex_.
  const char* refusal = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      refusal = "media: offline";
    } else if (running_ < kRunning) {
      // The slot is taken before launch; ended() gives it back.
      ++running_;
    } else if (waiting_.size() < kWaiting) {
      waiting_.push_back(std::move(fetch));
      return;
    } else {
      refusal = "media: busy";
    }
  }
  if (refusal != nullptr) {
    return answerOnce(fetch.reply, std::unexpected(std::string(refusal)), "media");
  }
  launch(std::move(fetch));
}

// gate_ covers both the closed_ check and start, and close() takes gate_, so once close() returns
// no job starts. A job that fails to configure, or arrives after close, is destroyed here and
// calls ended().
void MediaFetches::launch(Waiting fetch) {
  auto job =
      std::make_unique<ImageJob>(std::move(fetch.url), std::move(fetch.reply), [this] { ended(); });
  if (job->configure(bound_)) {
    std::lock_guard gate(gate_);
    if (!closed_) {
      worker_.start(std::move(job));
      return;
    }
  }
  // Destroyed outside every lock: the job answers "media: offline" and makes room as it goes.
  job.reset();
}

// When a fetch waits, the slot passes straight to it and running_ goes back up; if that launch
// fails as well, its ended() call moves on to the next one.
void MediaFetches::ended() {
  Waiting next;
  {
    std::lock_guard lock(mutex_);
    --running_;
    if (closed_ || waiting_.empty()) return;
    next = std::move(waiting_.front());
    waiting_.pop_front();
    ++running_;
  }
  launch(std::move(next));
}

void MediaFetches::close() {
  std::deque<Waiting> dropped;
  {
    // scoped_lock takes both mutexes without deadlock; the dropped fetches are answered after both
    // are released.
    std::scoped_lock lock(gate_, mutex_);
    closed_ = true;
    dropped.swap(waiting_);
  }
  for (auto& fetch : dropped) {
    answerOnce(fetch.reply, std::unexpected(std::string("media: offline")), "media");
  }
}

}  // namespace veridex::files
