#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace veridex::platform {

// A document's name as the bridge script makes it: 16 random bytes in lower-case hex.
inline constexpr std::size_t kDocumentIdLength = 32;
bool isDocumentId(std::string_view id);

// Which of the page's documents may still call the host. The bridge script names its document in
// every call. Once the view commits a new main-frame load, every document seen so far is gone: what
// it sends afterwards (from a pagehide or visibilitychange handler, or still in flight) is refused
// before any command sees it. A name first seen after the commit is the new page's. Main thread.
class PageDocuments {
 public:
  // True when a call of document `id` may go on; from then on `id` counts as the current page's.
  bool admit(std::string_view id);
  void loadCommitted();

  // One load makes one document, so the gone documents of the last loads are all that can still
  // be sending; older ones are long destroyed (a page back from the back/forward cache takes a
  // fresh name), and forgetting them keeps a page that reloads forever from growing the list.
  static constexpr std::size_t kRememberedGone = 256;

 private:
  std::vector<std::string> current_;
  std::deque<std::string> gone_;
};

}  // namespace veridex::platform
