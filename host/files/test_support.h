#pragma once

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_source.h"
#include "core/result.h"

namespace veridex::files::testing {

// A reply the test can wait for.
class Awaited {
 public:
  Awaited()
      : promise_(std::make_shared<std::promise<CommandResult>>()),
        future_(promise_->get_future()) {}

  Reply reply() {
    return [promise = promise_](CommandResult result) { promise->set_value(std::move(result)); };
  }

  CommandResult get(std::chrono::seconds limit = std::chrono::seconds(20)) {
    if (future_.wait_for(limit) != std::future_status::ready) {
      return std::unexpected(std::string("test: no reply in time"));
    }
    return future_.get();
  }

 private:
  std::shared_ptr<std::promise<CommandResult>> promise_;
  std::future<CommandResult> future_;
};

// A request body as the byte road hands it over: the bytes in pieces of at most `piece`, then
// the end, or a failure in place of the end.
class BodyOf final : public ByteSource {
 public:
  explicit BodyOf(std::string bytes, std::size_t piece = 64 * 1024, bool failAtEnd = false)
      : bytes_(std::move(bytes)), piece_(piece), failAtEnd_(failAtEnd) {}

  long read(char* into, std::size_t size) override {
    const std::size_t n = std::min({size, piece_, bytes_.size() - at_});
    if (n == 0) return failAtEnd_ ? -1 : 0;
    std::copy_n(bytes_.data() + at_, n, into);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  std::size_t piece_;
  bool failAtEnd_;
  std::size_t at_ = 0;
};

inline std::unique_ptr<ByteSource> bodyOf(std::string bytes) {
  return std::make_unique<BodyOf>(std::move(bytes));
}

// The events a component sent, in order.
class EventLog {
 public:
  auto sink() {
    return [this](const std::string& event, const Json& payload) {
      std::lock_guard lock(mutex_);
      events_.emplace_back(event, payload);
    };
  }
  std::vector<std::pair<std::string, Json>> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> events_;
};

}  // namespace veridex::files::testing
