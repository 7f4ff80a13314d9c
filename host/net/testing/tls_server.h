#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace veridex::net::testing {

// A TLS server on 127.0.0.1 with a freshly made self-signed certificate (subject 127.0.0.1),
// which no system root vouches for. It answers every request head with `response`.
class SelfSignedTlsServer {
 public:
  explicit SelfSignedTlsServer(std::string response);
  ~SelfSignedTlsServer();
  SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
  SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

  std::uint16_t port() const { return port_; }
  int connections() const { return connections_.load(); }
  int requests() const { return requests_.load(); }  // request heads read after a handshake

 private:
  void serve();

  std::string response_;
  void* context_ = nullptr;  // SSL_CTX
  int listenFd_ = -1;
  std::atomic<int> connectionFd_{-1};
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace veridex::net::testing
