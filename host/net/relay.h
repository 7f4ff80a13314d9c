#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "net/transfer.h"

namespace veridex::net {

struct RelayOptions {
  std::vector<std::string> allowedOrigins;   // empty in demo mode: every request is refused
  std::chrono::milliseconds timeout{30000};  // whole request, body included
  std::size_t maxResponseBody =
      kMaxResponseBody;  // a longer body answers "net: response too large"
};

// The host's one HTTP client: the only road from the page to the network.
class Relay {
 public:
  // Fails with the reason when the HTTP stack cannot be set up.
  static std::expected<std::shared_ptr<Relay>, std::string> create(RelayOptions options);
  ~Relay();  // stops the worker; requests still pending answer "net: offline"
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // request: the `request` argument of net_fetch. Returns at once; reply is called once, on the
  // relay's worker thread.
  void fetch(const Json& request, Reply reply);

 private:
  struct Impl;
  explicit Relay(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace veridex::net
