#include "net/relay.h"

#include <curl/curl.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/reply.h"
#include "net/curl_global.h"
#include "net/errors.h"
#include "net/request_checks.h"
#include "net/transfer.h"

namespace veridex::net {
namespace {

// What the worker owns. It outlives the Relay when the last owner lets go from inside a reply,
// on the worker itself.
struct Core {
  RelayOptions options;
  CURLM* multi = nullptr;

  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> incoming;
  std::deque<std::pair<Reply, std::string>> refusals;
  bool stopping = false;
  bool wakePending = false;  // one wake-up covers everything queued before the worker looks

  // Finished transfers wait for an answerer, which decodes and encodes their bodies so a large
  // answer never holds up the transfers still running. Small answers have an answerer of their
  // own, so one never waits while a large one is being turned into text.
  struct Answerer {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::unique_ptr<Transfer>> finished;
    bool stopping = false;
    std::thread thread;
    std::thread::id id;  // set before the worker starts, read without the lock

    void run() {
      for (;;) {
        std::unique_ptr<Transfer> transfer;
        {
          std::unique_lock lock(mutex);
          wake.wait(lock, [this] { return stopping || !finished.empty(); });
          if (finished.empty()) return;  // stopping, and every finished transfer has its answer
          transfer = std::move(finished.front());
          finished.pop_front();
        }
        transfer->answerCompleted();
      }
    }

    void hand(std::unique_ptr<Transfer> transfer) {
      {
        std::lock_guard lock(mutex);
        finished.push_back(std::move(transfer));
      }
      wake.notify_one();
    }

    void stop() {
      {
        std::lock_guard lock(mutex);
        stopping = true;
      }
      wake.notify_one();
      if (thread.joinable()) thread.join();
    }
  };
  Answerer quick;
  Answerer bulk;

  ~Core() {
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  void wake() { curl_multi_wakeup(multi); }

  void run() {
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    while (true) {
      std::deque<std::unique_ptr<Transfer>> arrived;
      std::deque<std::pair<Reply, std::string>> refused;
      bool stop = false;
      {
        std::lock_guard lock(mutex);
        arrived.swap(incoming);
        refused.swap(refusals);
        stop = stopping;
        wakePending = false;
      }
      for (auto& [reply, error] : refused) deliver(reply, std::move(error));
      if (stop) {
        // Dropping a transfer answers "net: offline".
        for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
        active.clear();
        arrived.clear();
        stopAnswerers();
        return;
      }
      for (auto& transfer : arrived) {
        CURL* easy = transfer->easy();
        if (curl_multi_add_handle(multi, easy) == CURLM_OK)
          active.emplace(easy, std::move(transfer));
      }
      arrived.clear();

      int running = 0;
      curl_multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, easy);
        auto found = active.find(easy);
        if (found == active.end()) continue;
        std::unique_ptr<Transfer> transfer = std::move(found->second);
        active.erase(found);
        transfer->complete(result);
        (transfer->answersQuickly() ? quick : bulk).hand(std::move(transfer));
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  void stopAnswerers() {
    quick.stop();
    bulk.stop();
  }

  bool onAnswerer() const {
    const auto self = std::this_thread::get_id();
    return quick.id == self || bulk.id == self;
  }

  static void deliver(Reply& reply, std::string error) {
    answerOnce(reply, std::unexpected(std::move(error)), "relay");
  }
};

}  // namespace

struct Relay::Impl {
  std::shared_ptr<Core> core;
  std::thread worker;
};

Relay::Relay(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::expected<std::shared_ptr<Relay>, std::string> Relay::create(RelayOptions options) {
  if (auto global = ensureCurlGlobal(); !global) {
    return std::unexpected(global.error());
  }
  auto core = std::make_shared<Core>();
  core->options = std::move(options);
  core->multi = curl_multi_init();
  if (core->multi == nullptr) return std::unexpected(std::string("curl_multi_init failed"));

  auto impl = std::make_unique<Impl>();
  impl->core = core;
  try {
    for (Core::Answerer* answerer : {&core->quick, &core->bulk}) {
      answerer->thread = std::thread([answerer] { answerer->run(); });
      answerer->id = answerer->thread.get_id();
    }
    impl->worker = std::thread([core] { core->run(); });
  } catch (const std::system_error& error) {
    core->stopAnswerers();
    return std::unexpected(std::string(error.what()));
  }
  return std::shared_ptr<Relay>(new Relay(std::move(impl)));
}

Relay::~Relay() {
  {
    std::lock_guard lock(impl_->core->mutex);
    impl_->core->stopping = true;
  }
  impl_->core->wake();
  // The last owner may let go from inside a reply, on the worker or on an answerer, which the
  // worker joins; both then finish on their own.
  if (impl_->worker.get_id() == std::this_thread::get_id() || impl_->core->onAnswerer()) {
    impl_->worker.detach();
  } else {
    impl_->worker.join();
  }
}

void Relay::fetch(const Json& request, Reply reply) {
  Core& core = *impl_->core;
  auto checked = checkRequest(request, core.options.allowedOrigins);
  std::unique_ptr<Transfer> transfer;
  std::string refusal;
  if (!checked) {
    refusal = std::move(checked.error());
  } else {
    transfer = std::make_unique<Transfer>(std::move(*checked), std::move(reply));
    if (!transfer->configure(core.options.timeout, core.options.maxResponseBody)) {
      reply = transfer->takeReply();
      transfer.reset();
      refusal = errors::kOffline;
    }
  }
  bool wake = false;
  {
    std::lock_guard lock(core.mutex);
    if (transfer) {
      core.incoming.push_back(std::move(transfer));
    } else {
      core.refusals.emplace_back(std::move(reply), std::move(refusal));
    }
    wake = !std::exchange(core.wakePending, true);
  }
  if (wake) core.wake();
}

}  // namespace veridex::net
