#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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
