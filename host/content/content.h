#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "content/packed_file.h"

namespace veridex::content {

inline constexpr std::string_view kNoncePlaceholder = "__VX_NONCE__";

struct Served {
  int status;
  std::string contentType;
  std::string body;
  std::optional<std::string> contentSecurityPolicy;  // HTML only
};

// Decodes the entry page and the files it names (src and href attributes) on a thread of its own,
// so their first requests find the bodies ready instead of waiting for the decoder on the
// window's thread. Each body is handed out once; what no request takes is freed with this.
class Prefetch {
 public:
  explicit Prefetch(std::span<const PackedFile> table);
  ~Prefetch();
  Prefetch(const Prefetch&) = delete;
  Prefetch& operator=(const Prefetch&) = delete;

  // The decoded text of file if it is one of the prefetched and nobody took it yet, waiting until
  // the thread has decoded it; otherwise nothing, and the caller decodes it itself.
  std::optional<std::string> take(const PackedFile& file);

 private:
  enum class State { Waiting, Decoding, Ready, Taken };
  struct Entry {
    const PackedFile* file;
    State state;
    std::optional<std::string> body;
  };

  void run();
  void runLocked(std::unique_lock<std::mutex>& lock);
  Entry* find(const PackedFile* file);
  void decodeEntry(Entry& entry, std::unique_lock<std::mutex>& lock);

  std::span<const PackedFile> table_;
  std::mutex mutex_;
  std::condition_variable decoded_;
  std::vector<Entry> entries_;  // the entry page, then the files it names in their order
  bool pageRead_ = false;       // entries_ holds every file the entry page names
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything it uses exists
};

// Starts a Prefetch of the compiled-in table that serve() takes from. Call once, before the
// window loads.
void prefetchEntryPage();

// Looks the path up ("/" means "/index.html"; a query or fragment is ignored) and decodes it.
// HTML gets each nonce placeholder replaced by nonce and carries policy. Unknown paths are 404
// with an empty body. Nothing is read from the file system.
Served serve(std::string_view path, std::string_view nonce, std::string_view policy);

// The same over any table; the compiled-in one is packedFiles(). Bodies come from prefetched
// when it holds them.
Served serveFrom(std::span<const PackedFile> table, std::string_view path, std::string_view nonce,
                 std::string_view policy, Prefetch* prefetched = nullptr);

std::size_t fileCount();

// The content type for a path, by its extension.
std::string_view contentTypeFor(std::string_view path);

// The table key a request path maps to, or nothing for a path that cannot name a file.
std::optional<std::string> lookupKey(std::string_view requestPath);

}  // namespace veridex::content
