// Relay round trip and throughput against a direct libcurl baseline, both to the same loopback
// server in the same run.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "net/relay.h"
#include "net/testing/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using veridex::CommandResult;
using veridex::Json;
using veridex::net::Relay;
using veridex::net::RelayOptions;
using veridex::net::testing::CannedResponse;
using veridex::net::testing::LoopbackServer;

// Each side gets 200 warm-up requests. The 3000 timed ones go in two halves of 1500 per side.
// Throughput keeps 64 requests in flight until 6000 are done.
constexpr int kWarmup = 200;
constexpr int kRoundTrips = 3000;
constexpr int kInFlight = 64;
constexpr int kThroughputRequests = 6000;

struct Percentiles {
  double p50;
  double p95;
};

// A copy is sorted. p50 is index n/2 and p95 is index n·95/100, so for 3000 samples they are the
// 1501st and 2851st smallest.
Percentiles percentiles(std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros[micros.size() * 95 / 100]};
}

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void setCommon(CURL* easy, const std::string& url, curl_slist* headers) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
  // CURLOPT_NOSIGNAL keeps libcurl from using signals for its timeouts.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
}

// One easy handle serves every request, so libcurl can reuse its connection. The result code is
// ignored and only the time is kept.
std::vector<double> directRoundTrips(const std::string& url, int count) {
  curl_slist* headers = curl_slist_append(nullptr, "Accept: */*");
  CURL* easy = curl_easy_init();
  setCommon(easy, url, headers);
  std::vector<double> micros;
  for (int i = 0; i < count; ++i) {
    auto start = Clock::now();
    curl_easy_perform(easy);
    micros.push_back(since(start));
  }
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  return micros;
}

// Each request waits for its callback before the next one starts, so each time covers the whole
// fetch up to that callback.
std::vector<double> relayRoundTrips(Relay& relay, const Json& request, int count) {
  std::vector<double> micros;
  for (int i = 0; i < count; ++i) {
    auto start = Clock::now();
    std::promise<CommandResult> promise;
    relay.fetch(request, [&promise](CommandResult result) { promise.set_value(std::move(result)); });
    promise.get_future().wait();
    micros.push_back(since(start));
  }
  return micros;
}

// The loop starts 64 transfers, and for each one that finishes it removes it and adds another
// until 6000 have started. It ends when all 6000 are done. curl_multi_poll waits up to 100 ms for
// activity between passes.
double directThroughput(const std::string& url) {
  curl_slist* headers = curl_slist_append(nullptr, "Accept: */*");
  CURLM* multi = curl_multi_init();
  int started = 0;
  int done = 0;
  auto add = [&] {
    CURL* easy = curl_easy_init();
    setCommon(easy, url, headers);
    curl_multi_add_handle(multi, easy);
    ++started;
  };
  auto start = Clock::now();
  for (int i = 0; i < kInFlight; ++i) add();
  while (done < kThroughputRequests) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      ++done;
      if (started < kThroughputRequests) add();
    }
    curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  double seconds = since(start) / 1e6;
  curl_multi_cleanup(multi);
  curl_slist_free_all(headers);
  return kThroughputRequests / seconds;
}

// A counter under the mutex caps requests in flight at 64, and each start waits for a finish. The
// last wait keeps the function alive until every callback, which uses these locals by reference,
// has run.
double relayThroughput(Relay& relay, const Json& request) {
  std::mutex mutex;
  std::condition_variable changed;
  int inFlight = 0;
  int done = 0;
  auto start = Clock::now();
  for (int started = 0; started < kThroughputRequests; ++started) {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return inFlight < kInFlight; });
      ++inFlight;
    }
    relay.fetch(request, [&](CommandResult) {
      std::lock_guard lock(mutex);
      --inFlight;
      ++done;
      changed.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return done == kThroughputRequests; });
  return kThroughputRequests / (since(start) / 1e6);
}

// The floor any worker-thread design pays: hand a task to another thread and get an answer back.
std::vector<double> handOffRoundTrips(int count) {
  // The worker raises answered once per ask. Each sample is the time from taking the lock to
  // seeing answered catch up with asked.
  std::mutex mutex;
  std::condition_variable changed;
  int asked = 0;
  int answered = 0;
  bool stop = false;
  std::thread worker([&] {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [&] { return stop || asked > answered; });
      if (stop) return;
      ++answered;
      changed.notify_all();
    }
  });
  std::vector<double> micros;
  for (int i = 0; i < count; ++i) {
    auto start = Clock::now();
    std::unique_lock lock(mutex);
    ++asked;
    changed.notify_all();
    changed.wait(lock, [&] { return answered == asked; });
    micros.push_back(since(start));
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  changed.notify_all();
  worker.join();
  return micros;
}

}  // namespace

int main() {
  // Every request gets the same 200 JSON answer, so both sides measure the request path rather
  // than server work.
  LoopbackServer server([](const auto&) {
    return CannedResponse::http(200, {{"Content-Type", "application/json"}},
                                "{\"id\":\"s1\",\"revision\":3,\"name\":\"Sample\"}");
  });
  std::string url = server.origin() + "/api/v1/me?x=1";
  auto relay = Relay::create(RelayOptions{{server.origin()}, std::chrono::milliseconds(30000)});
  if (!relay) {
    std::fprintf(stderr, "%s\n", relay.error().c_str());
    return 1;
  }
  Json request = {{"url", url}, {"method", "GET"}, {"headers", {{"authorization", "Bearer t"}}}};

  directRoundTrips(url, kWarmup);
  // Warm-up times are dropped.
  relayRoundTrips(**relay, request, kWarmup);
  // Interleaved halves, so drift on a shared machine hits both sides alike.
  std::vector<double> direct;
  std::vector<double> relayed;
  for (int half = 0; half < 2; ++half) {
    auto d = directRoundTrips(url, kRoundTrips / 2);
    auto r = relayRoundTrips(**relay, request, kRoundTrips / 2);
    direct.insert(direct.end(), d.begin(), d.end());
    relayed.insert(relayed.end(), r.begin(), r.end());
  }
  Percentiles d = percentiles(direct);
  Percentiles r = percentiles(relayed);
  std::printf("round trip, %d sequential GETs to a loopback server (microseconds)\n", kRoundTrips);
  std::printf("  direct libcurl  p50 %8.1f  p95 %8.1f\n", d.p50, d.p95);
  std::printf("  relay           p50 %8.1f  p95 %8.1f\n", r.p50, r.p95);
  std::printf("  ratio relay/direct  p50 %.2fx  p95 %.2fx  (goal p50 <= 1.30x)\n", r.p50 / d.p50,
              r.p95 / d.p95);
  // This is the difference of the two medians in microseconds per request.
  std::printf("  relay cost per request at p50: %.1f microseconds\n", r.p50 - d.p50);
  Percentiles h = percentiles(handOffRoundTrips(kRoundTrips));
  std::printf("  for scale, a bare thread hand-off and back: p50 %.1f  p95 %.1f\n", h.p50, h.p95);

  double directRate = directThroughput(url);
  double relayRate = relayThroughput(**relay, request);
  std::printf("throughput, %d requests with %d in flight (requests per second)\n",
              kThroughputRequests, kInFlight);
  std::printf("  direct libcurl multi %10.0f\n", directRate);
  std::printf("  relay                %10.0f\n", relayRate);
  std::printf("  ratio relay/direct   %.2fx\n", relayRate / directRate);
  return 0;
}
