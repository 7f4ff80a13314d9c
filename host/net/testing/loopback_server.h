#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace veridex::net::testing {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::string body;
};

struct CannedResponse {
  enum class Mode {
    Answer,           // send `raw`, keep the connection for the next request
    AnswerThenStall,  // send `raw` (a head promising more), then hold the connection silently
    AnswerThenClose,  // send `raw`, then close the connection
    Silent,           // never answer
  };
  std::string raw;
  Mode mode = Mode::Answer;
  // Sent after `raw` without being held in memory: this many bytes of the filler byte.
  std::size_t streamBytes = 0;
  char filler = 'x';

  // A complete HTTP/1.1 response with Content-Length.
  static CannedResponse http(int status, std::vector<std::pair<std::string, std::string>> headers,
                             std::string body);
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, one thread per connection, that
// records every request it reads.
class LoopbackServer {
 public:
  using Handler = std::function<CannedResponse(const ReceivedRequest&)>;
  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::string origin() const;  // "http://127.0.0.1:<port>"
  std::vector<ReceivedRequest> received() const;
  int connections() const { return connections_.load(); }

 private:
  void acceptLoop();
  void serve(int fd);
  bool waitReadable(int fd) const;
  void stall(int fd) const;

  Handler handler_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> received_;
  std::vector<std::thread> connectionThreads_;
  std::vector<int> connectionFds_;
};

}  // namespace veridex::net::testing
