/*
 * Configures a libcurl easy handle for a file-road transfer: first the relay's guarded options
 * from net::setGuardedRequest, then the connect, total and stall bounds. It also builds the header
 * list, adding empty overrides for headers libcurl would otherwise add by itself.
 */
#include "files/curl_setup.h"

#include "net/curl_options.h"

namespace veridex::files {
namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool configureSafely(CURL* easy, CURLU* url, const TransferBounds& bounds) {
  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    // Once ok is false, later options are not even tried.
    ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  ok = net::setGuardedRequest(easy, url);
  set(CURLOPT_CONNECTTIMEOUT_MS,
      static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(bounds.connect).count()));
  // A zero bound sets nothing and leaves that limit to libcurl's defaults.
  if (bounds.total.count() > 0) set(CURLOPT_TIMEOUT_MS, static_cast<long>(bounds.total.count()));
  // With idle at 30 s, a transfer that averages under 1 byte per second for 30 s is aborted.
  if (bounds.idle.count() > 0) {
    // Less than a byte a second for the whole stretch counts as no progress at all.
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(bounds.idle.count()));
  }
  return ok;
}

struct curl_slist* headerLines(const std::vector<std::pair<std::string, std::string>>& headers) {
  struct curl_slist* list = nullptr;
  bool ok = true;
  auto append = [&](const std::string& line) {
    if (!ok) return;
    struct curl_slist* next = curl_slist_append(list, line.c_str());
    if (next == nullptr) {
      ok = false;
      return;
    }
    list = next;
  };
  bool hasContentType = false;
  for (const auto& [name, value] : headers) {
    // "Name:" would tell libcurl to drop the header; "Name;" sends it empty.
    append(value.empty() ? name + ";" : name + ": " + value);
    hasContentType = hasContentType || sameNameIgnoringCase(name, "content-type");
  }
  // A header with no value removes libcurl's own: the default Accept, the Expect of a large body,
  // and a POST's form content type.
  append("Accept:");
  append("Expect:");
  if (!hasContentType) append("Content-Type:");
  // curl_slist_append keeps the old list intact when it fails, so the partial list is freed here
  // rather than returned.
  if (!ok) {
    curl_slist_free_all(list);
    return nullptr;
  }
  return list;
}

}  // namespace veridex::files
