/*
 * Holds events awaiting the page: push replaces same-named events other than deep links, and take
 * drains them in order.
 */
#include "platform/event_queue.h"

#include <algorithm>

namespace veridex::platform {

void EventQueue::push(std::string_view name, const Json& payload) {
  if (name != "deep_link") {
    // Erased first, so the replacement lands at the back, not in the old event's place.
    std::erase_if(events_, [&](const auto& event) { return event.first == name; });
  }
  events_.emplace_back(std::string(name), payload);
}

std::vector<std::pair<std::string, Json>> EventQueue::take() {
  std::vector<std::pair<std::string, Json>> taken(std::make_move_iterator(events_.begin()),
                                                  std::make_move_iterator(events_.end()));
  events_.clear();
  return taken;
}

}  // namespace veridex::platform
