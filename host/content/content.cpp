/*
 * Serves the compiled-in, Brotli-packed files by request path. lookupKey turns a path into a table
 * key and findFile finds the entry; the body then comes from a Prefetch when one holds it, or is
 * decoded on the spot. HTML bodies get their nonce placeholders filled and carry the policy.
 * Prefetch runs one thread that decodes the entry page and then each file its src and href
 * attributes name, while take waits on the same mutex until the asked file is settled.
 */
#include "content/content.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "core/text.h"

namespace veridex::content {
namespace {

std::optional<std::string> decodeFile(const PackedFile& file) {
  std::string out(file.size, '\0');
  std::size_t decodedSize = file.size;
  const auto result = BrotliDecoderDecompress(
      file.compressedSize, reinterpret_cast<const std::uint8_t*>(file.compressed), &decodedSize,
      reinterpret_cast<std::uint8_t*>(out.data()));
  // The buffer is exactly the recorded size, so a stream decoding to more or fewer bytes fails: a
  // file recorded as 10 bytes that decodes to 9 gives nothing, and serveFrom answers 500.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != file.size) return std::nullopt;
  return out;
}

void fillNonce(std::string& html, std::string_view nonce) {
  // A nonce that could end the attribute value is never written; the styles then stay blocked.
  const std::string_view value = isNonceText(nonce) ? nonce : std::string_view();
  std::size_t at = 0;
  while ((at = html.find(kNoncePlaceholder, at)) != std::string::npos) {
    html.replace(at, kNoncePlaceholder.size(), value);
    // Skipping past the inserted value keeps a nonce that itself contains the placeholder from
    // being replaced again; with the empty value the search resumes where the placeholder stood.
    at += value.size();
  }
}

constexpr std::string_view kEntryPage = "/index.html";

// The paths of the src and href attributes of an HTML text that name a file of ours.
std::vector<std::string> namedPaths(std::string_view html) {
  std::vector<std::string> paths;
  // Each attribute is scanned through the whole text in turn, so every src value comes before
  // every href value; repeated paths are dropped later by runLocked.
  for (const std::string_view attribute : {" src=\"", " href=\""}) {
    for (std::size_t at = html.find(attribute); at != std::string_view::npos;
         at = html.find(attribute, at + 1)) {
      const std::size_t start = at + attribute.size();
      const std::size_t end = html.find('"', start);
      if (end == std::string_view::npos) break;
      if (auto key = lookupKey(html.substr(start, end - start))) paths.push_back(std::move(*key));
    }
  }
  return paths;
}

const PackedFile* findFile(std::span<const PackedFile> table, std::string_view key) {
  const auto file = std::find_if(table.begin(), table.end(),
                                 [&](const PackedFile& entry) { return entry.path == key; });
  return file == table.end() ? nullptr : &*file;
}

// Null until prefetchEntryPage creates it; while null, serve decodes every file on the spot.
std::unique_ptr<Prefetch>& compiledInPrefetch() {
  static std::unique_ptr<Prefetch> prefetch;
  return prefetch;
}

}  // namespace

Prefetch::Prefetch(std::span<const PackedFile> table) : table_(table) {
  if (const auto* page = findFile(table_, kEntryPage)) {
    entries_.push_back({page, State::Waiting, std::nullopt});
  } else {
    // Without an entry page nothing will be queued, so take must not block on pageRead_.
    pageRead_ = true;
  }
  thread_ = std::thread([this] { run(); });
}

Prefetch::~Prefetch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The thread checks stopping_ only between entries, so the join waits out a decode already
  // running.
  thread_.join();
}

Prefetch::Entry* Prefetch::find(const PackedFile* file) {
  const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& candidate) { return candidate.file == file; });
  return entry == entries_.end() ? nullptr : &*entry;
}

void Prefetch::decodeEntry(Entry& entry, std::unique_lock<std::mutex>& lock) {
  entry.state = State::Decoding;
  const PackedFile* file = entry.file;
  // The lock is released for the decode so take can check in meanwhile; state Decoding keeps such
  // a take waiting for this entry.
  lock.unlock();
  auto body = decodeFile(*file);
  lock.lock();
  // The vector may have grown meanwhile; the entry is found again by its file.
  Entry* done = find(file);
  done->body = std::move(body);
  // A failed decode is marked Taken, so take returns nothing and the request decodes the file
  // itself.
  done->state = done->body ? State::Ready : State::Taken;
  decoded_.notify_all();
}

void Prefetch::run() {
  std::unique_lock lock(mutex_);
  runLocked(lock);
  // Stopping early: nobody may wait for what will not be decoded.
  pageRead_ = true;
  for (auto& entry : entries_) {
    if (entry.state == State::Waiting) entry.state = State::Taken;
  }
  decoded_.notify_all();
}

void Prefetch::runLocked(std::unique_lock<std::mutex>& lock) {
  for (std::size_t i = 0; i < entries_.size() && !stopping_; ++i) {
    if (entries_[i].state != State::Waiting) continue;
    decodeEntry(entries_[i], lock);
    if (i != 0) continue;
    // Only what the entry page names: the rest loads later, if ever.
    const std::string page = entries_[0].body.value_or(std::string());
    for (const auto& path : namedPaths(page)) {
      const auto* file = findFile(table_, path);
      if (file != nullptr && find(file) == nullptr) {
        entries_.push_back({file, State::Waiting, std::nullopt});
      }
    }
    pageRead_ = true;
    decoded_.notify_all();
  }
}

std::optional<std::string> Prefetch::take(const PackedFile& file) {
  std::unique_lock lock(mutex_);
  // The thread decodes in the order the page asks, well ahead of it; waiting costs less than
  // decoding the same bytes twice.
  decoded_.wait(lock, [&] {
    // Until the page is read any file may still be queued, so nothing counts as settled; after
    // that an unlisted, Ready or Taken file ends the wait.
    const Entry* entry = pageRead_ ? find(&file) : nullptr;
    return pageRead_ &&
           (entry == nullptr || entry->state == State::Ready || entry->state == State::Taken);
  });
  Entry* entry = find(&file);
  if (entry == nullptr || entry->state != State::Ready) return std::nullopt;
  // Taken after the first hand-out, so a second take for the same file gets nothing and its
  // request decodes it.
  entry->state = State::Taken;
  return std::exchange(entry->body, std::nullopt);
}

void prefetchEntryPage() {
  auto& prefetch = compiledInPrefetch();
  if (!prefetch) prefetch = std::make_unique<Prefetch>(packedFiles());
}

std::string_view contentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".json", "application/json"},
  }};
  const auto slash = path.rfind('/');
  // Only the last segment is matched, so "/a.js/b" has no extension and falls through to the
  // default.
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const auto& [extension, type] : kTypes) {
    if (name.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

std::optional<std::string> lookupKey(std::string_view requestPath) {
  const auto end = requestPath.find_first_of("?#");
  std::string_view path = requestPath.substr(0, end);
  // The empty path, as from "" or "?x", and "/" both stand for the entry page.
  if (path.empty() || path == "/") return std::string("/index.html");
  if (path.front() != '/') return std::nullopt;
  // Only exact table keys ever match, but a traversal segment is refused outright.
  std::size_t start = 1;
  while (start <= path.size()) {
    const auto next = std::min(path.find('/', start), path.size());
    // Each segment between slashes is checked, including an empty last one: "/a/.." yields "a",
    // then "..", and is refused. Forms such as "//x" or "/./x" pass here and fail only as table
    // keys.
    if (path.substr(start, next - start) == "..") return std::nullopt;
    start = next + 1;
  }
  return std::string(path);
}

Served serveFrom(std::span<const PackedFile> table, std::string_view path, std::string_view nonce,
                 std::string_view policy, Prefetch* prefetched) {
  const Served notFound{404, "text/plain; charset=utf-8", "", std::nullopt};
  const auto key = lookupKey(path);
  if (!key) return notFound;
  const PackedFile* file = findFile(table, *key);
  if (file == nullptr) return notFound;

  std::optional<std::string> body;
  if (prefetched != nullptr) body = prefetched->take(*file);
  if (!body) body = decodeFile(*file);
  // A stream that fails to decode answers 500 with an empty body and no policy.
  if (!body) return Served{500, "text/plain; charset=utf-8", "", std::nullopt};
  Served served{200, std::string(contentTypeFor(file->path)), std::move(*body), std::nullopt};
  // Decided by the table's path, not the request, so "/?x" mapping to /index.html still gets the
  // nonce and policy.
  if (file->path.ends_with(".html")) {
    fillNonce(served.body, nonce);
    served.contentSecurityPolicy = std::string(policy);
  }
  return served;
}

Served serve(std::string_view path, std::string_view nonce, std::string_view policy) {
  return serveFrom(packedFiles(), path, nonce, policy, compiledInPrefetch().get());
}

std::size_t fileCount() { return packedFiles().size(); }

}  // namespace veridex::content
