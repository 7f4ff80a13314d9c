#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include <curl/curl.h>

#include "commands/command_result.h"
#include "net/request_checks.h"
#include "net/response_headers.h"

namespace veridex::net {

// One request in flight: the easy handle, everything it points into, and the reply to send.
class Transfer {
 public:
  Transfer(CheckedRequest request, Reply reply);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // False when libcurl refuses the request's setup; nothing has been sent then.
  bool configure(std::chrono::milliseconds timeout);
  // Hands the reply back unused, so the caller can answer on another thread.
  Reply takeReply() { return std::exchange(reply_, nullptr); }

  CURL* easy() const { return easy_; }
  // Answers the page from the finished transfer.
  void finish(CURLcode result);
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
};

}  // namespace veridex::net
