#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace veridex::platform {

// Events raised while the page cannot take them, kept in order until it can. Deep links are
// never dropped: each is a sign-in or a place the user asked for. Of the window's own events
// (focus, blur, resized) only the latest of each name matters, so a newer one replaces the
// queued one and the queue stays small however long the page takes.
class EventQueue {
 public:
  void push(std::string_view name, const Json& payload);
  // Everything queued, oldest first; the queue is empty afterwards.
  std::vector<std::pair<std::string, Json>> take();
  std::size_t size() const { return events_.size(); }

 private:
  std::deque<std::pair<std::string, Json>> events_;
};

}  // namespace veridex::platform
