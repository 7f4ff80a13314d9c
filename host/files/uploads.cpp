#include "files/uploads.h"

#include <atomic>
#include <unordered_map>

#include "core/base64.h"
#include "core/reply.h"
#include "files/curl_setup.h"
#include "files/random_id.h"
#include "files/spool.h"
#include "files/upload_request.h"

namespace veridex::files {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxChunkText = (kMaxChunkBytes + 2) / 3 * 4;
// Storage answers with small documents; a body beyond this is not read to its end.
constexpr curl_off_t kMaxAnswerBytes = 1 << 20;
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

std::unexpected<std::string> refused(std::string text) { return std::unexpected(std::move(text)); }

void answer(Reply& reply, CommandResult result) { answerOnce(reply, std::move(result), "upload"); }

struct Outcome {
  long status = 0;  // 0: no answer arrived
  bool cancelled = false;
};

// Sends one spooled upload. Reads the spool from the worker thread; the upload that owns the
// spool outlives the job (it is dropped only after `finished` reported back).
class UploadJob final : public HttpJob {
 public:
  UploadJob(std::string id, const UploadTarget& target, const Spool& spool,
            std::chrono::seconds idle, EventSink events, std::function<void(Outcome)> done)
      : id_(std::move(id)),
        target_(target),
        spool_(spool),
        events_(std::move(events)),
        done_(std::move(done)) {
    bounds_.idle = idle;
  }

  ~UploadJob() override {
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
  }

  bool configure() {
    easy_ = curl_easy_init();
    headers_ = headerLines(target_.headers);
    if (easy_ == nullptr || headers_ == nullptr) return false;
    if (!configureSafely(easy_, target_.url.handle.get(), bounds_)) return false;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
      ok = ok && curl_easy_setopt(easy_, option, value) == CURLE_OK;
    };
    const auto length = static_cast<curl_off_t>(target_.length);
    if (target_.method == "PUT") {
      set(CURLOPT_UPLOAD, 1L);
      set(CURLOPT_INFILESIZE_LARGE, length);
    } else {
      set(CURLOPT_POST, 1L);
      set(CURLOPT_POSTFIELDSIZE_LARGE, length);
    }
    set(CURLOPT_HTTPHEADER, headers_);
    set(CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
    set(CURLOPT_READFUNCTION, &UploadJob::onRead);
    set(CURLOPT_READDATA, this);
    set(CURLOPT_SEEKFUNCTION, &UploadJob::onSeek);
    set(CURLOPT_SEEKDATA, this);
    set(CURLOPT_WRITEFUNCTION, &UploadJob::onAnswer);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &UploadJob::onProgress);
    set(CURLOPT_XFERINFODATA, this);
    return ok;
  }

  CURL* easy() const override { return easy_; }

  void finished(CURLcode result) override {
    Outcome outcome;
    outcome.cancelled = result == CURLE_ABORTED_BY_CALLBACK;
    long status = 0;
    const bool answered = result == CURLE_OK || (result == CURLE_WRITE_ERROR && answerCut_);
    if (answered && curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
        status > 0) {
      outcome.status = status;
      report(static_cast<curl_off_t>(target_.length), true);
    }
    done_(outcome);
  }

 private:
  static size_t onRead(char* into, size_t size, size_t count, void* data) {
    auto* self = static_cast<UploadJob*>(data);
    const long n = self->spool_.read(self->offset_, into, size * count);
    if (n < 0) return CURL_READFUNC_ABORT;
    self->offset_ += static_cast<std::uint64_t>(n);
    return static_cast<size_t>(n);
  }

  static int onSeek(void* data, curl_off_t offset, int origin) {
    auto* self = static_cast<UploadJob*>(data);
    if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
    self->offset_ = static_cast<std::uint64_t>(offset);
    return CURL_SEEKFUNC_OK;
  }

  static size_t onAnswer(char*, size_t size, size_t count, void* data) {
    auto* self = static_cast<UploadJob*>(data);
    self->answerBytes_ += static_cast<curl_off_t>(size * count);
    if (self->answerBytes_ > kMaxAnswerBytes) {
      self->answerCut_ = true;
      return 0;
    }
    return size * count;
  }

  static int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
    static_cast<UploadJob*>(data)->report(sent, false);
    return 0;
  }

  void report(curl_off_t sent, bool last) {
    if (!events_) return;
    const auto now = Clock::now();
    if (!last && (sent <= lastSent_ || now - lastReport_ < kProgressEvery)) return;
    if (last && lastSent_ == static_cast<curl_off_t>(target_.length)) return;
    lastSent_ = sent;
    lastReport_ = now;
    runGuarded(
        [&] {
          events_("upload_progress",
                  Json{{"uploadId", id_}, {"sent", sent}, {"total", target_.length}});
        },
        "upload progress");
  }

  std::string id_;
  const UploadTarget& target_;
  const Spool& spool_;
  EventSink events_;
  std::function<void(Outcome)> done_;
  TransferBounds bounds_;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::uint64_t offset_ = 0;
  curl_off_t answerBytes_ = 0;
  bool answerCut_ = false;
  curl_off_t lastSent_ = -1;
  Clock::time_point lastReport_{};
};

}  // namespace

struct Uploads::State {
  enum class Phase { Receiving, Sending };

  struct Upload {
    UploadTarget target;
    std::unique_ptr<Spool> spool;
    Phase phase = Phase::Receiving;
    Clock::time_point lastChunk = Clock::now();
    HttpWorker::JobId job = 0;
    Reply finishReply;
    std::vector<Reply> abortReplies;
  };

  UploadOptions options;
  TaskQueue& queue;
  HttpWorker& worker;
  EventSink events;
  // Touched only on the task queue's thread.
  std::unordered_map<std::string, std::unique_ptr<Upload>> uploads;

  State(UploadOptions o, TaskQueue& q, HttpWorker& w, EventSink e)
      : options(std::move(o)), queue(q), worker(w), events(std::move(e)) {
    Spool::removeLeftovers(options.spoolDir);
  }

  Upload* find(const Json& args) {
    auto found = uploads.find(args.at("uploadId").get_ref<const std::string&>());
    return found == uploads.end() ? nullptr : found->second.get();
  }

  // A receiving upload that is refused a step is over: its spool goes with it.
  void drop(const std::string& id) { uploads.erase(id); }

  void forgetAbandoned() {
    const auto now = Clock::now();
    std::erase_if(uploads, [&](const auto& entry) {
      return entry.second->phase == Phase::Receiving &&
             now - entry.second->lastChunk > options.abandonedAfter;
    });
  }

  void begin(const Json& args, Reply& reply) {
    auto target = checkUploadRequest(args, options.targets);
    if (!target) return answer(reply, refused(target.error()));
    forgetAbandoned();
    if (uploads.size() >= options.maxConcurrent) {
      return answer(reply, refused("upload: too many uploads"));
    }
    auto spool = Spool::create(options.spoolDir);
    if (!spool) return answer(reply, refused("upload: " + spool.error()));
    std::string id = randomId("up_");
    if (id.empty()) return answer(reply, refused("upload: no secure random source"));
    auto upload = std::make_unique<Upload>();
    upload->target = std::move(*target);
    upload->spool = std::move(*spool);
    uploads.emplace(id, std::move(upload));
    answer(reply, Json{{"uploadId", id}});
  }

  void chunk(const Json& args, Reply& reply) {
    const std::string& id = args.at("uploadId").get_ref<const std::string&>();
    Upload* upload = find(args);
    if (upload == nullptr) return answer(reply, refused("upload: unknown upload"));
    if (upload->phase != Phase::Receiving) return answer(reply, refused("upload: not receiving"));
    auto fail = [&](std::string text) {
      drop(id);
      answer(reply, refused(std::move(text)));
    };

    const Json& offset = args.at("offset");
    if (!offset.is_number_unsigned() || offset.get<std::uint64_t>() != upload->spool->size()) {
      return fail("upload: chunk out of order");
    }
    const std::string& text = args.at("dataBase64").get_ref<const std::string&>();
    if (text.size() > kMaxChunkText) return fail("upload: chunk too large");
    std::string bytes;
    bytes.reserve(maxDecodedSize(text.size()));
    if (!appendBase64(text, bytes)) return fail("upload: invalid base64");
    if (bytes.size() > kMaxChunkBytes) return fail("upload: chunk too large");
    if (upload->spool->size() + bytes.size() > upload->target.length) {
      return fail("upload: past the length");
    }
    if (auto written = upload->spool->append(bytes); !written) {
      return fail("upload: " + written.error());
    }
    upload->lastChunk = Clock::now();
    answer(reply, Json{{"received", upload->spool->size()}});
  }

  void finish(const Json& args, Reply& reply) {
    const std::string id = args.at("uploadId").get<std::string>();
    Upload* upload = find(args);
    if (upload == nullptr) return answer(reply, refused("upload: unknown upload"));
    if (upload->phase != Phase::Receiving) return answer(reply, refused("upload: not receiving"));
    if (upload->spool->size() != upload->target.length) {
      drop(id);
      return answer(reply, refused("upload: incomplete"));
    }
    auto job = std::make_unique<UploadJob>(
        id, upload->target, *upload->spool, options.idle, events, [this, id](Outcome outcome) {
          queue.post([this, id, outcome] { completed(id, outcome); });
        });
    if (!job->configure()) {
      drop(id);
      return answer(reply, refused("upload: offline"));
    }
    upload->phase = Phase::Sending;
    upload->finishReply = std::move(reply);
    upload->job = worker.start(std::move(job));
  }

  void completed(const std::string& id, Outcome outcome) {
    auto found = uploads.find(id);
    if (found == uploads.end()) return;
    std::unique_ptr<Upload> upload = std::move(found->second);
    uploads.erase(found);
    std::vector<Reply> aborts = std::move(upload->abortReplies);
    Reply finished = std::move(upload->finishReply);
    // The spool is removed before anyone hears the outcome.
    upload.reset();
    if (outcome.status > 0) {
      answer(finished, Json{{"status", outcome.status}});
    } else {
      answer(finished, refused(outcome.cancelled ? "upload: aborted" : "upload: offline"));
    }
    for (auto& reply : aborts) answer(reply, Json(nullptr));
  }

  void abort(const Json& args, Reply& reply) {
    Upload* upload = find(args);
    if (upload == nullptr) return answer(reply, refused("upload: unknown upload"));
    if (upload->phase == Phase::Receiving) {
      drop(args.at("uploadId").get<std::string>());
      return answer(reply, Json(nullptr));
    }
    upload->abortReplies.push_back(std::move(reply));
    worker.cancel(upload->job);
  }
};

Uploads::Uploads(UploadOptions options, TaskQueue& queue, HttpWorker& worker, EventSink events)
    : state_(std::make_unique<State>(std::move(options), queue, worker, std::move(events))) {}

Uploads::~Uploads() = default;

void Uploads::begin(Json args, Reply reply) {
  state_->queue.post([state = state_.get(), args = std::move(args),
                      reply = std::move(reply)]() mutable { state->begin(args, reply); });
}

void Uploads::chunk(Json args, Reply reply) {
  state_->queue.post([state = state_.get(), args = std::move(args),
                      reply = std::move(reply)]() mutable { state->chunk(args, reply); });
}

void Uploads::finish(Json args, Reply reply) {
  state_->queue.post([state = state_.get(), args = std::move(args),
                      reply = std::move(reply)]() mutable { state->finish(args, reply); });
}

void Uploads::abort(Json args, Reply reply) {
  state_->queue.post([state = state_.get(), args = std::move(args),
                      reply = std::move(reply)]() mutable { state->abort(args, reply); });
}

}  // namespace veridex::files
