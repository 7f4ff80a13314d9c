#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "core/result.h"
#include "net/request_checks.h"
#include "net/response_headers.h"

namespace veridex::net {

// The largest response body the relay hands to the page; the service's answers are far smaller,
// and the page's copy, the bridge's text and the web view's copy each hold it again.
inline constexpr std::size_t kMaxResponseBody = std::size_t{32} << 20;
// The largest body text the page receives: JSON escaping may grow a body six times (control
// bytes), far past what the body bound suggests, and every copy on the way to the page with it.
inline constexpr std::size_t kMaxAnswerText = std::size_t{64} << 20;
// Bodies up to this size are answered by the worker itself, so a small answer never waits while
// a large one is being turned into text.
inline constexpr std::size_t kAnswerInline = std::size_t{1} << 20;

// One request in flight: the easy handle, everything it points into, and the reply to send.
class Transfer {
 public:
  Transfer(CheckedRequest request, Reply reply);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // False when libcurl refuses the request's setup; nothing has been sent then.
  bool configure(std::chrono::milliseconds timeout, std::size_t bodyLimit = kMaxResponseBody);
  // Hands the reply back unused, so the caller can answer on another thread.
  Reply takeReply() { return std::exchange(reply_, nullptr); }

  CURL* easy() const { return easy_; }
  // Reads what the finished transfer needs of its handle; cheap, so the worker does it.
  void complete(CURLcode result);
  // Decodes the body and answers the page; may be slow for a large body, so such an answer runs
  // off the worker that drives the transfers.
  void answerCompleted();
  bool answersQuickly() const { return responseBody_.size() <= kAnswerInline; }
  // Answers "net: offline" without a response.
  void abandon();

 private:
  void answer(CommandResult result);

  static size_t onHeader(char* data, size_t size, size_t count, void* self);
  static size_t onBody(char* data, size_t size, size_t count, void* self);

  CheckedRequest request_;
  Reply reply_;
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  ResponseHeaders responseHeaders_;
  std::string responseBody_;
  std::size_t bodyLimit_ = kMaxResponseBody;
  bool tooLarge_ = false;
  long status_ = 0;
  CURLcode result_ = CURLE_OK;
};

}  // namespace veridex::net
