#include "files/uploads.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/reply.h"
#include "files/curl_setup.h"
#include "files/random_id.h"
#include "files/spool.h"
#include "files/upload_request.h"

namespace veridex::files {
namespace {

using Clock = std::chrono::steady_clock;

// Storage answers with small documents; a body beyond this is not read to its end.
constexpr curl_off_t kMaxAnswerBytes = 1 << 20;
constexpr auto kProgressEvery = std::chrono::milliseconds(100);
// How much of a chunk is read from the page's request at a time, and written to the spool.
constexpr std::size_t kPieceBytes = 256 * 1024;

std::unexpected<std::string> refused(std::string text) { return std::unexpected(std::move(text)); }

void answer(Reply& reply, CommandResult result) { answerOnce(reply, std::move(result), "upload"); }

struct Outcome {
  long status = 0;  // 0: no answer arrived
  bool cancelled = false;
};

std::string outcomeText(const Outcome& outcome) {
  if (outcome.status > 0) return "upload: status " + std::to_string(outcome.status);
  return outcome.cancelled ? "upload: aborted" : "upload: offline";
}

// Sends one upload from its spool while the spool still fills: when the request has read every
// byte that arrived so far it pauses, and Uploads resumes it after the next piece is written.
// Reads the spool on the worker thread; the upload that owns the spool outlives the job (it goes
// only after `finished` reported back).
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
    outcome.cancelled = result == CURLE_ABORTED_BY_CALLBACK && !readFailed_;
    long status = 0;
    const bool answered = result == CURLE_OK || (result == CURLE_WRITE_ERROR && answerCut_);
    if (answered && curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
        status > 0) {
      outcome.status = status;
      // What went out, which is less than the whole when storage answered early.
      curl_off_t sent = 0;
      if (curl_easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &sent) == CURLE_OK) report(sent, true);
    }
    done_(outcome);
  }

 private:
  static size_t onRead(char* into, size_t size, size_t count, void* data) {
    auto* self = static_cast<UploadJob*>(data);
    const std::uint64_t available = self->spool_.released();
    if (self->offset_ >= available) return CURL_READFUNC_PAUSE;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(size * count, available - self->offset_));
    const long n = self->spool_.read(self->offset_, into, wanted);
    if (n <= 0) {
      self->readFailed_ = true;
      return CURL_READFUNC_ABORT;
    }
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
    if (last && lastSent_ == sent) return;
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
  bool readFailed_ = false;
  curl_off_t lastSent_ = -1;
  Clock::time_point lastReport_{};
};

}  // namespace

struct Uploads::State {
  struct Upload {
    UploadTarget target;
    std::unique_ptr<Spool> spool;
    Clock::time_point lastChunk = Clock::now();  // the begin, until a chunk comes
    bool chunked = false;
    HttpWorker::JobId job = 0;  // 0: no request yet
    bool requestRunning = false;
    // The request ended, maybe before every byte arrived (storage answered early).
    std::optional<Outcome> outcome;
    bool finishing = false;  // upload_finish came; no more chunks
    // Given up: it goes as soon as its request has stopped reading the spool, and a finish still
    // waiting hears this text.
    bool ending = false;
    std::string endText;
    Reply finishReply;
    std::vector<Reply> abortReplies;
  };

  UploadOptions options;
  TaskQueue& queue;
  HttpWorker& worker;
  EventSink events;
  // Once closed, nothing here calls the worker again: the worker may be gone. The queue's thread
  // holds the gate around every call to it, so closing waits for one in progress.
  std::mutex workerGate;
  std::atomic<bool> closed{false};
  // Touched only on the task queue's thread.
  std::unordered_map<std::string, std::unique_ptr<Upload>> uploads;
  std::string piece;

  State(UploadOptions o, TaskQueue& q, HttpWorker& w, EventSink e)
      : options(std::move(o)), queue(q), worker(w), events(std::move(e)) {
    Spool::removeLeftovers(options.spoolDir);
  }

  Upload* find(const Json& args) {
    auto found = uploads.find(args.at("uploadId").get_ref<const std::string&>());
    if (found == uploads.end() || found->second->ending) return nullptr;
    return found->second.get();
  }

  // Ends an upload: its spool's name goes at once, the upload itself once its request (if any)
  // has stopped. Replies still waiting hear `finishText` (finish) and null (abort) then.
  void end(const std::string& id, const std::string& finishText) {
    auto found = uploads.find(id);
    if (found == uploads.end()) return;
    Upload& upload = *found->second;
    upload.ending = true;
    upload.endText = finishText;
    upload.spool->unlinkNow();
    if (upload.requestRunning) {
      // After closing, the worker's own end stops the request.
      withWorker([&] { worker.cancel(upload.job); });
      return;
    }
    settle(found, finishText);
  }

  // Removes the upload (closing its spool), then answers whoever waits. The text is a copy: it
  // may be the upload's own, which goes first.
  void settle(decltype(uploads)::iterator found, std::string finishText,
              std::optional<long> status = std::nullopt) {
    std::unique_ptr<Upload> upload = std::move(found->second);
    uploads.erase(found);
    Reply finished = std::move(upload->finishReply);
    std::vector<Reply> aborts = std::move(upload->abortReplies);
    upload.reset();
    if (finished) {
      if (status) {
        answer(finished, Json{{"status", *status}});
      } else {
        answer(finished, refused(finishText));
      }
    }
    for (auto& reply : aborts) answer(reply, Json(nullptr));
  }

  std::size_t live() const {
    std::size_t count = 0;
    for (const auto& entry : uploads) count += entry.second->ending ? 0 : 1;
    return count;
  }

  void sweep() {
    const auto now = Clock::now();
    std::vector<std::string> abandoned;
    for (const auto& [id, upload] : uploads) {
      const auto quiet = now - upload->lastChunk;
      if (!upload->ending && !upload->finishing &&
          (quiet > options.abandonedAfter ||
           (!upload->chunked && quiet > options.unstartedAfter))) {
        abandoned.push_back(id);
      }
    }
    for (const auto& id : abandoned) end(id, "upload: aborted");
  }

  template <typename Call>
  bool withWorker(Call call) {
    std::lock_guard lock(workerGate);
    if (closed) return false;
    call();
    return true;
  }

  bool startRequest(const std::string& id, Upload& upload) {
    auto job = std::make_unique<UploadJob>(
        id, upload.target, *upload.spool, options.idle, events, [this, id](Outcome outcome) {
          queue.post([this, id, outcome] { completed(id, outcome); });
        });
    if (!job->configure()) return false;
    return withWorker([&] {
      upload.requestRunning = true;
      upload.job = worker.start(std::move(job));
    });
  }

  void begin(const Json& args, Reply& reply) {
    if (closed) return answer(reply, refused("upload: aborted"));
    auto target = checkUploadRequest(args, options.targets);
    if (!target) return answer(reply, refused(target.error()));
    sweep();
    if (live() >= options.maxConcurrent) return answer(reply, refused("upload: too many uploads"));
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

  // Lets the request send what the spool released, starting it with the first bytes.
  bool sendReleased(const std::string& id, Upload& upload) {
    if (upload.requestRunning) {
      withWorker([&] { worker.resume(upload.job); });
      return true;
    }
    return upload.job != 0 || startRequest(id, upload);
  }

  void chunk(const Json& args, ByteSource& bytes, Reply& reply) {
    if (closed) return answer(reply, refused("upload: aborted"));
    const std::string id = args.at("uploadId").get<std::string>();
    Upload* upload = find(args);
    if (upload == nullptr) return answer(reply, refused("upload: unknown upload"));
    if (upload->finishing) return answer(reply, refused("upload: not receiving"));
    auto fail = [&](std::string text) {
      end(id, "upload: aborted");
      answer(reply, refused(std::move(text)));
    };
    if (upload->outcome) return fail(outcomeText(*upload->outcome));

    const Json& offset = args.at("offset");
    const std::uint64_t start = upload->spool->size();
    if (!offset.is_number_unsigned() || offset.get<std::uint64_t>() != start) {
      return fail("upload: chunk out of order");
    }
    piece.resize(kPieceBytes);
    std::uint64_t taken = 0;
    while (true) {
      const long n = bytes.read(piece.data(), piece.size());
      if (n < 0) return fail("upload: chunk unreadable");
      if (n == 0) break;
      taken += static_cast<std::uint64_t>(n);
      if (taken > kMaxChunkBytes) return fail("upload: chunk too large");
      if (start + taken > upload->target.length) return fail("upload: past the length");
      if (auto written = upload->spool->append(std::string_view(piece.data(), n)); !written) {
        return fail("upload: " + written.error());
      }
      // The request sends what arrived while the rest of the chunk is still being read, all but
      // the body's last byte: until the chunk is accepted whole, storage must not hold a whole
      // body it could keep (the rest of the chunk may still be refused).
      upload->spool->release(std::min(upload->spool->size(), upload->target.length - 1));
      if (!sendReleased(id, *upload)) return fail("upload: offline");
    }
    upload->spool->release(upload->spool->size());
    if (taken > 0 && !sendReleased(id, *upload)) return fail("upload: offline");
    upload->lastChunk = Clock::now();
    upload->chunked = true;
    answer(reply, Json{{"received", upload->spool->size()}});
  }

  void finish(const Json& args, Reply& reply) {
    if (closed) return answer(reply, refused("upload: aborted"));
    const std::string id = args.at("uploadId").get<std::string>();
    Upload* upload = find(args);
    if (upload == nullptr) return answer(reply, refused("upload: unknown upload"));
    if (upload->finishing) return answer(reply, refused("upload: not receiving"));
    if (upload->spool->size() != upload->target.length) {
      end(id, "upload: aborted");
      return answer(reply, refused("upload: incomplete"));
    }
    upload->finishing = true;
    upload->finishReply = std::move(reply);
    if (upload->outcome) return conclude(id);
    // An empty upload has no chunk that would have started its request.
    if (upload->job == 0 && !startRequest(id, *upload)) {
      Reply failed = std::move(upload->finishReply);
      end(id, "upload: aborted");
      answer(failed, refused("upload: offline"));
    }
  }

  // The request ended and upload_finish came: the spool goes, then the page hears the outcome.
  void conclude(const std::string& id) {
    auto found = uploads.find(id);
    const Outcome outcome = *found->second->outcome;
    if (outcome.status > 0) return settle(found, "", outcome.status);
    settle(found, outcome.cancelled ? "upload: aborted" : "upload: offline");
  }

  void completed(const std::string& id, Outcome outcome) {
    auto found = uploads.find(id);
    if (found == uploads.end()) return;
    Upload& upload = *found->second;
    upload.requestRunning = false;
    if (upload.ending) return settle(found, upload.endText);
    upload.outcome = outcome;
    if (upload.finishing) return conclude(id);
    // Storage answered before every byte arrived: the next chunk or finish hears it.
    upload.spool->unlinkNow();
  }

  void abort(const Json& args, Reply& reply) {
    auto found = uploads.find(args.at("uploadId").get_ref<const std::string&>());
    if (found == uploads.end()) return answer(reply, refused("upload: unknown upload"));
    Upload& upload = *found->second;
    if (upload.requestRunning) {
      // Answered once the request has stopped and the spool is gone.
      upload.abortReplies.push_back(std::move(reply));
      if (!upload.ending) end(found->first, "upload: aborted");
      return;
    }
    if (upload.ending) return answer(reply, refused("upload: unknown upload"));
    settle(found, "upload: aborted");
    answer(reply, Json(nullptr));
  }

  void endAll() {
    std::vector<std::string> ids;
    for (const auto& [id, upload] : uploads) {
      if (!upload->ending) ids.push_back(id);
    }
    for (const auto& id : ids) end(id, "upload: aborted");
  }
};

Uploads::Uploads(UploadOptions options, TaskQueue& queue, HttpWorker& worker, EventSink events)
    : state_(std::make_unique<State>(std::move(options), queue, worker, std::move(events))) {
  queue.every(state_->options.sweepEvery, [state = state_.get()] { state->sweep(); });
}

Uploads::~Uploads() = default;

void Uploads::begin(Json args, Reply reply) {
  state_->queue.post([state = state_.get(), args = std::move(args),
                      reply = std::move(reply)]() mutable { state->begin(args, reply); });
}

void Uploads::chunk(Json args, std::unique_ptr<ByteSource> bytes, Reply reply) {
  state_->queue.post([state = state_.get(), args = std::move(args),
                      bytes = std::shared_ptr<ByteSource>(std::move(bytes)),
                      reply = std::move(reply)]() mutable { state->chunk(args, *bytes, reply); });
}

void Uploads::finish(Json args, Reply reply) {
  state_->queue.post([state = state_.get(), args = std::move(args),
                      reply = std::move(reply)]() mutable { state->finish(args, reply); });
}

void Uploads::abort(Json args, Reply reply) {
  state_->queue.post([state = state_.get(), args = std::move(args),
                      reply = std::move(reply)]() mutable { state->abort(args, reply); });
}

void Uploads::pageLoadStarted() {
  state_->queue.post([state = state_.get()] { state->endAll(); });
}

void Uploads::close() {
  {
    std::lock_guard lock(state_->workerGate);
    state_->closed = true;
  }
  state_->queue.every(std::chrono::milliseconds(0), nullptr);
  state_->queue.post([state = state_.get()] { state->endAll(); });
}

}  // namespace veridex::files
