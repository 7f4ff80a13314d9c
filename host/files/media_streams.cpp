/*
 * Serves storage media through minted addresses. mint checks a URL against the allowed origins and
 * stores it under a random token in a bounded deque, then returns a media-scheme address. open
 * looks the token up and starts a thread that runs one Stream: a curl multi loop doing a GET with
 * at most one forwarded Range. When the final response head arrives, the Stream checks its status
 * and type, creates a pipe and hands the read end with selected headers to the callback. Body
 * bytes then go into the non-blocking write end, pausing curl while leftovers wait. The mutex
 * guards addresses and running, and the stopping flag is read by each stream loop so the
 * destructor can join every thread.
 */
#include "files/media_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "files/curl_setup.h"
#include "files/image_check.h"
#include "files/random_id.h"
#include "net/url.h"

namespace veridex::files {
namespace {

using Clock = std::chrono::steady_clock;

// Once 64 tokens exist, minting another drops the oldest, and its address then answers "media:
// unknown address".
constexpr std::size_t kMaxAddresses = 64;
// Counts entries in running, including finished threads not yet reaped; open reaps before it
// checks this limit.
constexpr std::size_t kMaxStreams = 8;
// The loop ends only when nothing is pending and no body piece has arrived for this long.
constexpr auto kIdle = std::chrono::seconds(60);
// Caps each curl_multi_poll wait, so the stopping flag and a closed reader are noticed within
// about a quarter second.
constexpr int kPollMs = 250;

// At most 18 digits keeps std::stoll in range (10^18 - 1 fits a long long), so the 20-digit range
// in the tests is refused rather than overflowing.
bool isDigits(std::string_view text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only A-Z change; other bytes, including UTF-8, pass through unchanged, which is enough for
// header names.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Leading spaces and tabs go; at the end CR and LF go as well, so a raw header line loses its line
// ending.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// One storage GET whose body goes into a pipe as fast as the player reads it.
class Stream {
 public:
  // stopping refers to the owner's flag, which must outlive the stream; the MediaStreams
  // destructor joins every thread before Impl goes away.
  Stream(const net::ParsedUrl& url, std::optional<std::string> range, platform::MediaOpened opened,
         const std::atomic<bool>& stopping)
      : opened_(std::move(opened)), stopping_(stopping) {
    // The handle is the checked one; a copy so streams of one address never share it.
    url_.reset(curl_url_dup(url.handle.get()));
    // Range is the only request header this stream adds itself.
    if (range) requestHeaders_.emplace_back("Range", *range);
  }

  // Closing the write end gives the reader EOF. The final fail reaches the callback only if
  // neither headArrived nor an earlier fail already used it, so each open is answered at most
  // once.
  ~Stream() {
    if (writeFd_ >= 0) ::close(writeFd_);
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    curl_slist_free_all(headerList_);
    fail("media: offline");
  }

  // pthread_sigmask changes only this thread's mask, so SIGPIPE stays blocked for the stream
  // thread alone.
  void run() {
    // A reader that left turns the next write into EPIPE, not a signal that ends the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    CURLM* multi = curl_multi_init();
    // On any setup failure the stream just returns; its destructor then reports "media: offline".
    if (multi == nullptr || !configure() || curl_multi_add_handle(multi, easy_) != CURLM_OK) {
      if (multi != nullptr) curl_multi_cleanup(multi);
      return;
    }
    // The idle clock starts here, so a slow connect counts against kIdle.
    lastData_ = Clock::now();
    bool done = false;
    while (!done && !stopping_.load()) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int queued = 0;
      // All queued messages are read; a DONE for the single handle ends the loop after this pass.
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) done = true;
      }
      // readerClosed catches a reader that left while curl was paused, when no write would fail to
      // reveal it.
      if (done || readerGone_ || readerClosed()) break;
      // curl is unpaused only once pending_ is empty, because onBody refuses new data while
      // anything is pending.
      if (!pending_.empty() && flush()) curl_easy_pause(easy_, CURLPAUSE_CONT);
      // A player that stops reading pauses the transfer; only a silent server counts as idle.
      if (pending_.empty() && Clock::now() - lastData_ > kIdle) break;
      // Waits for the pipe to become writable only when bytes are waiting; otherwise only curl's
      // own sockets wake the loop.
      curl_waitfd waitOut{writeFd_, CURL_WAIT_POLLOUT, 0};
      const bool waitForReader = !pending_.empty() && writeFd_ >= 0;
      curl_multi_poll(multi, waitForReader ? &waitOut : nullptr, waitForReader ? 1 : 0, kPollMs,
                      nullptr);
    }
    // Whatever is still buffered is lost with the pipe; the player asks again from where it is.
    curl_multi_remove_handle(multi, easy_);
    curl_multi_cleanup(multi);
  }

 private:
  // The easy handle and header list belong to the Stream and are freed by its destructor even when
  // this returns false. Through short-circuiting, the first failing setopt skips every later one.
  bool configure() {
    easy_ = curl_easy_init();
    headerList_ = headerLines(requestHeaders_);
    if (easy_ == nullptr || headerList_ == nullptr || !url_) return false;
    TransferBounds bounds;
    if (!configureSafely(easy_, url_.get(), bounds)) return false;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
      ok = ok && curl_easy_setopt(easy_, option, value) == CURLE_OK;
    };
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_HTTPHEADER, headerList_);
    set(CURLOPT_HEADERFUNCTION, &Stream::onHeader);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &Stream::onBody);
    set(CURLOPT_WRITEDATA, this);
    return ok;
  }

  // A return other than size*count makes curl abort the transfer, so a refused head stops the
  // download before any body.
  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto* stream = static_cast<Stream*>(self);
    const std::string_view line(data, size * count);
    return stream->header(line) ? size * count : 0;
  }

  // A head ends at its blank line. Heads with a 1xx status are skipped, so only the final head
  // reaches headArrived.
  bool header(std::string_view line) {
    if (line.starts_with("HTTP/")) {
      // A new response head (after a 1xx): start over.
      responseHeaders_.clear();
      const std::size_t space = line.find(' ');
      // Takes the three characters after the first space, so "HTTP/1.1 206 Partial Content" gives
      // 206. A line without a space gives 0, which headArrived refuses.
      status_ = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
      return true;
    }
    if (trimmed(line).empty()) {
      if (status_ >= 100 && status_ < 200) return true;
      return headArrived();
    }
    // Lines without a colon are ignored; names are stored lowercased and values trimmed.
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      responseHeaders_.emplace_back(lowerAscii(trimmed(line.substr(0, colon))),
                                    std::string(trimmed(line.substr(colon + 1))));
    }
    return true;
  }

  // The last header with that name wins; an absent header gives an empty string.
  std::string headerValue(std::string_view name) const {
    std::string value;
    for (const auto& [n, v] : responseHeaders_) {
      if (n == name) value = v;
    }
    return value;
  }

  // Decides from the final head whether the body is a playable answer, and hands it over.
  bool headArrived() {
    // 416 skips the type check, so the player still learns that its range lies past the end.
    if (status_ != 200 && status_ != 206 && status_ != 416) {
      fail("media: status " + std::to_string(status_));
      return false;
    }
    const std::string type = mediaTypeOf(headerValue("content-type"));
    if (status_ != 416 && !isPlayableType(type)) {
      fail("media: not a video");
      return false;
    }
    // The pipe is made only after the head is accepted, so a refused answer never opens
    // descriptors.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      fail("media: offline");
      return false;
    }
    // Only the write end is made non-blocking, so a full pipe never stalls curl's thread; the read
    // end keeps its flags for the player.
    writeFd_ = fds[1];
    ::fcntl(writeFd_, F_SETFL, ::fcntl(writeFd_, F_GETFL) | O_NONBLOCK);
    // A larger pipe means fewer wake-ups while the player reads.
    ::fcntl(writeFd_, F_SETPIPE_SZ, 1 << 20);

    platform::MediaHead head;
    head.status = status_;
    head.bodyFd = fds[0];
    // The raw Content-Type value is passed on, and only when its reduced type is non-empty;
    // headers outside kPassed, such as Set-Cookie, never reach the player.
    if (!type.empty()) head.headers.emplace_back("Content-Type", headerValue("content-type"));
    static constexpr std::pair<const char*, const char*> kPassed[] = {
        {"content-length", "Content-Length"},
        {"content-range", "Content-Range"},
        {"accept-ranges", "Accept-Ranges"}};
    for (const auto& [name, shown] : kPassed) {
      const std::string value = headerValue(name);
      if (value.empty()) continue;
      // Length is taken only from an all-digit Content-Length: "300000" gives 300000, and anything
      // else leaves it unset.
      if (std::string_view(name) == "content-length" && isDigits(value)) {
        head.length = std::stoll(value);
      }
      head.headers.emplace_back(shown, value);
    }
    // A 206 answer without Accept-Ranges gets "bytes", so the player keeps treating the stream as
    // seekable.
    if (status_ == 206 && headerValue("accept-ranges").empty()) {
      head.headers.emplace_back("Accept-Ranges", "bytes");
    }
    // opened_ is cleared before the call, so a later fail cannot answer a second time. Exceptions
    // are swallowed because this runs inside a curl callback.
    platform::MediaOpened opened = std::move(opened_);
    opened_ = nullptr;
    try {
      opened(std::move(head));
    } catch (...) {
    }
    return true;
  }

  // Returning 0 instead of n aborts the transfer. Without a pipe yet there is nowhere to put the
  // bytes.
  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* stream = static_cast<Stream*>(self);
    const size_t n = size * count;
    if (stream->writeFd_ < 0) return 0;
    stream->lastData_ = Clock::now();
    // Data waits until the reader took what is queued: curl holds this piece and offers it again.
    if (!stream->pending_.empty()) return CURL_WRITEFUNC_PAUSE;
    const ssize_t written = ::write(stream->writeFd_, data, n);
    // EAGAIN means the pipe is full: nothing is taken and the whole piece waits. Any other error,
    // such as EPIPE after the reader closed, ends the stream.
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      stream->readerGone_ = true;
      return 0;
    }
    const size_t taken = written < 0 ? 0 : static_cast<size_t>(written);
    // For a 16384-byte piece of which 4096 fit, the other 12288 bytes wait in pending_. n is
    // returned because the bytes are now held here.
    if (taken < n) stream->pending_.assign(data + taken, n - taken);
    return n;
  }

  // True when everything pending reached the pipe.
  bool flush() {
    while (!pending_.empty()) {
      const ssize_t written = ::write(writeFd_, pending_.data(), pending_.size());
      if (written < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) readerGone_ = true;
        return false;
      }
      pending_.erase(0, static_cast<size_t>(written));
    }
    return true;
  }

  // A zero-timeout poll with no requested events still reports POLLERR or POLLHUP, which a pipe's
  // write end shows once its read end is closed.
  bool readerClosed() const {
    if (writeFd_ < 0) return false;
    pollfd entry{writeFd_, 0, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLERR | POLLHUP)) != 0;
  }

  void fail(std::string text) {
    if (!opened_) return;
    platform::MediaOpened opened = std::move(opened_);
    opened_ = nullptr;
    try {
      opened(std::unexpected(std::move(text)));
    } catch (...) {
    }
  }

  net::CurlUrl url_;
  std::vector<std::pair<std::string, std::string>> requestHeaders_;
  platform::MediaOpened opened_;
  // A reference to Impl::stopping, shared by every stream of one MediaStreams.
  const std::atomic<bool>& stopping_;
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  int status_ = 0;
  std::vector<std::pair<std::string, std::string>> responseHeaders_;
  // Stays -1 until headArrived creates the pipe.
  int writeFd_ = -1;
  // Holds at most the unwritten rest of one piece, since onBody pauses curl while this is
  // non-empty.
  std::string pending_;
  bool readerGone_ = false;
  Clock::time_point lastData_{};
};

// done is shared with the thread's lambda, so reap can see that a thread finished without touching
// its Stream.
struct Running {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

// The header sent is rebuilt from the checked pieces, so nothing else from the player's value goes
// out. For example, "bytes=100-199" passes, while "bytes=9-5" (last before first), "bytes=-500"
// (no first) and "bytes=0-1,5-6" (the comma makes last non-digits) give nullopt.
std::optional<std::string> forwardedRange(std::string_view range) {
  range = trimmed(range);
  if (!range.starts_with("bytes=")) return std::nullopt;
  const std::string_view spec = range.substr(6);
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view first = spec.substr(0, dash);
  const std::string_view last = spec.substr(dash + 1);
  if (!isDigits(first) || (!last.empty() && !isDigits(last))) return std::nullopt;
  if (!last.empty() && std::stoll(std::string(last)) < std::stoll(std::string(first))) {
    return std::nullopt;
  }
  return "bytes=" + std::string(first) + "-" + std::string(last);
}

// Only a bare type passes: "video/mp4" does, while "video/mp4; codecs=x" and "image/png" do not.
bool isPlayableType(std::string_view mediaType) {
  return (mediaType.starts_with("video/") || mediaType.starts_with("audio/")) &&
         mediaType.find_first_of(" \t,;") == std::string_view::npos;
}

// targets is set in the constructor only and is read in mint without the mutex.
struct MediaStreams::Impl {
  std::vector<std::string> targets;
  std::mutex mutex;
  std::deque<std::pair<std::string, net::ParsedUrl>> addresses;  // oldest first
  std::list<Running> running;
  std::atomic<bool> stopping{false};

  // Must be called with the mutex held. It joins only threads whose done flag is set, so a join
  // waits just for the lambda to return.
  void reap() {
    running.remove_if([](Running& r) {
      if (!r.done->load()) return false;
      r.thread.join();
      return true;
    });
  }
};

MediaStreams::MediaStreams(std::vector<std::string> targets) : impl_(std::make_unique<Impl>()) {
  impl_->targets = std::move(targets);
}

// stopping is set before locking, so each stream loop ends within about one poll interval while
// the mutex is held, and no open can add a thread during the joins.
MediaStreams::~MediaStreams() {
  impl_->stopping = true;
  std::lock_guard lock(impl_->mutex);
  for (auto& r : impl_->running) r.thread.join();
}

// The origin from parseUrl must equal one target string exactly. The random token is drawn before
// locking, and an empty token is refused.
std::expected<std::string, std::string> MediaStreams::mint(std::string_view text) {
  std::optional<net::ParsedUrl> url = net::parseUrl(text);
  if (!url) return std::unexpected("media: url not allowed");
  if (std::find(impl_->targets.begin(), impl_->targets.end(), url->origin) == impl_->targets.end()) {
    return std::unexpected("media: origin not allowed");
  }
  std::string token = randomId("v");
  if (token.empty()) return std::unexpected("media: no secure random source");
  std::lock_guard lock(impl_->mutex);
  // At the limit the oldest address is forgotten to make room.
  if (impl_->addresses.size() >= kMaxAddresses) impl_->addresses.pop_front();
  impl_->addresses.emplace_back(token, std::move(*url));
  // The address is kMediaOrigin, "/", then "v" and 32 hex digits.
  return std::string(kMediaOrigin) + "/" + token;
}

// A leading slash is stripped, so "/vabc" and "vabc" name the same token. Refusals call done on
// this thread while the mutex is held, so done must not call mint or open.
void MediaStreams::open(std::string_view path, std::string_view range, platform::MediaOpened done) {
  std::string token(path.starts_with('/') ? path.substr(1) : path);
  std::lock_guard lock(impl_->mutex);
  impl_->reap();
  auto found = std::find_if(impl_->addresses.begin(), impl_->addresses.end(),
                            [&](const auto& entry) { return entry.first == token; });
  if (found == impl_->addresses.end()) return done(std::unexpected(std::string("media: unknown address")));
  if (impl_->running.size() >= kMaxStreams) {
    return done(std::unexpected(std::string("media: too many streams")));
  }
  // The Stream takes done; from here on only the stream thread answers the caller.
  auto stream = std::make_unique<Stream>(found->second, forwardedRange(range), std::move(done),
                                         impl_->stopping);
  Running& slot = impl_->running.emplace_back();
  // The Stream is destroyed inside its thread before finished is set, so its last fail has run
  // before reap can join it.
  slot.thread = std::thread([stream = std::move(stream), finished = slot.done]() mutable {
    stream->run();
    stream.reset();
    finished->store(true);
  });
}

}  // namespace veridex::files
