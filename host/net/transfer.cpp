/*
 * Carries one HTTP request through libcurl and turns its outcome into a single reply to the page.
 * configure builds the easy handle from the checked request and points libcurl's header and body
 * callbacks at this object. complete must run before answerCompleted, which reads the result and
 * status that complete stores. Failure paths answer with an error text instead of a response, and
 * the destructor ends by calling abandon.
 */
#include "net/transfer.h"

#include "core/reply.h"
#include "core/text.h"
#include "net/curl_options.h"
#include "net/errors.h"
#include "net/utf8.h"

namespace veridex::net {
namespace {

bool hasHeader(const CheckedRequest& request, std::string_view lowerName) {
  for (const auto& [name, value] : request.headers) {
    if (equalsIgnoringAsciiCase(name, lowerName)) return true;
  }
  return false;
}

// On failure libcurl returns null and leaves the old list as it was, so keeping that list lets the
// destructor still free every line appended so far.
bool append(curl_slist*& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list, line.c_str());
  if (next == nullptr) return false;
  list = next;
  return true;
}

// How long a string is as JSON text (quotes left out), as the answer's encoder writes it.
std::size_t jsonTextSize(std::string_view text) {
  std::size_t size = text.size();
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
      size += 1;
    } else if (c < 0x20) {
      size += 5;
    }
  }
  return size;
}

}  // namespace

Transfer::Transfer(CheckedRequest request, Reply reply)
    : request_(std::move(request)), reply_(std::move(reply)) {}

// The easy handle is cleaned up first, because it still points at headerList_.
Transfer::~Transfer() {
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  curl_slist_free_all(headerList_);
  abandon();
}

bool Transfer::configure(std::chrono::milliseconds timeout, std::size_t bodyLimit) {
  bodyLimit_ = bodyLimit;
  easy_ = curl_easy_init();
  if (easy_ == nullptr) return false;
  CURL* e = easy_;
  bool ok = true;
  // After one call fails, later calls are skipped and ok stays false.
  auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK;
  };

  ok = setGuardedRequest(e, request_.url.handle.get());
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  // A declared length over the limit fails before any of the body arrives.
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(bodyLimit));

  for (const auto& [name, value] : request_.headers) {
    // "Name:" would tell libcurl to drop the header; "Name;" sends it empty.
    ok = ok && append(headerList_, value.empty() ? name + ";" : name + ": " + value);
  }
  if (!hasHeader(request_, "accept")) ok = ok && append(headerList_, "Accept: */*");
  // Headers libcurl would otherwise add on its own.
  ok = ok && append(headerList_, "Expect:");
  if (!hasHeader(request_, "content-type")) ok = ok && append(headerList_, "Content-Type:");
  set(CURLOPT_HTTPHEADER, headerList_);

  const std::string& method = request_.method;
  // PUT and PATCH go through POSTFIELDS, with their verb set by CUSTOMREQUEST. A POST with no body
  // still sends an empty body of size 0.
  bool sendsBody =
      request_.body.has_value() || method == "POST" || method == "PUT" || method == "PATCH";
  if (sendsBody) {
    static const std::string empty;
    // libcurl does not copy POSTFIELDS, so the bytes must stay alive for the whole transfer;
    // request_ or the static empty string keeps them alive.
    const std::string& body = request_.body ? *request_.body : empty;
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(CURLOPT_POSTFIELDS, body.data());
    if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "GET") {
    set(CURLOPT_HTTPGET, 1L);
  } else {
    set(CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  set(CURLOPT_HEADERDATA, this);
  set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  set(CURLOPT_WRITEDATA, this);
  set(CURLOPT_PRIVATE, this);
  return ok;
}

size_t Transfer::onHeader(char* data, size_t size, size_t count, void* self) {
  static_cast<Transfer*>(self)->responseHeaders_.onLine(std::string_view(data, size * count));
  return size * count;
}

size_t Transfer::onBody(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  const std::size_t bytes = size * count;
  // This cannot underflow, since responseBody_ never grows past bodyLimit_. With a limit of 10, 8
  // bytes held and a 3-byte chunk, 3 > 2, so the transfer stops.
  if (bytes > transfer->bodyLimit_ - transfer->responseBody_.size()) {
    // Returning less than given makes libcurl abort the transfer at once.
    transfer->tooLarge_ = true;
    return 0;
  }
  transfer->responseBody_.append(data, bytes);
  return bytes;
}

void Transfer::complete(CURLcode result) {
  result_ = result;
  // A declared length over CURLOPT_MAXFILESIZE_LARGE fails here rather than in onBody, and it
  // still counts as too large.
  if (result == CURLE_FILESIZE_EXCEEDED) tooLarge_ = true;
  if (result != CURLE_OK ||
      curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status_) != CURLE_OK) {
    status_ = 0;
  }
}

void Transfer::answerCompleted() {
  // This is checked first, because onBody's abort leaves a non-OK result that would otherwise be
  // answered as offline.
  if (tooLarge_) {
    answer(std::unexpected(std::string(errors::kTooLarge)));
    return;
  }
  if (result_ != CURLE_OK || status_ <= 0) {
    abandon();
    return;
  }
  std::string body = decodeUtf8Lossy(responseBody_);
  // This frees the raw bytes before the answer is built, so the raw copy and the decoded copy are
  // not held together any longer than needed.
  std::string().swap(responseBody_);
  // Decoding turns each invalid byte into a three-byte replacement, and escaping can grow the text
  // further. So the bound is checked on the final text, not on the raw size.
  if (jsonTextSize(body) > kMaxAnswerText) {
    answer(std::unexpected(std::string(errors::kTooLarge)));
    return;
  }
  Answer response = Answer::object();
  response["status"] = status_;
  response["headers"] = responseHeaders_.toJson();
  response["body"] = std::move(body);
  answer(std::move(response));
}

// The destructor also runs this, which makes it the last answer given for a transfer dropped
// before it answered.
void Transfer::abandon() { answer(std::unexpected(std::string(errors::kOffline))); }

void Transfer::answer(CommandResult result) { answerOnce(reply_, std::move(result), "relay"); }

}  // namespace veridex::net
