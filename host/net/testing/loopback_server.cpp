/*
 * Test HTTP/1.1 server on loopback. The constructor binds an ephemeral port and starts an accept
 * thread, and each accepted connection gets its own thread running serve. serve parses requests
 * one after another, records each under the mutex, asks the handler for a CannedResponse and sends
 * it as its mode says. The destructor stops the accept thread first, then the connection threads.
 */
#include "net/testing/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace veridex::net::testing {

CannedResponse CannedResponse::http(int status,
                                    std::vector<std::pair<std::string, std::string>> headers,
                                    std::string body) {
  // The reason phrase is always X.
  std::string raw = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
  for (const auto& [name, value] : headers) raw += name + ": " + value + "\r\n";
  // 204 and 304 get no Content-Length, but any given body is still appended.
  if (status != 204 && status != 304) {
    raw += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  raw += "\r\n" + body;
  return CannedResponse{std::move(raw), Mode::Answer};
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose; getsockname below reads the chosen port back.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listenFd_, 128) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("bind");
  }
  port_ = ntohs(address.sin_port);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  // Shutting down the listening socket makes a blocked accept4 return so acceptLoop sees
  // stopping_.
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  // Joined before the connection list is taken, so no thread can be added after the swap.
  acceptThread_.join();
  ::close(listenFd_);
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // Wakes connection threads blocked in recv. Each thread removes its fd under this same lock
    // before closing it, so only open descriptors are shut down here.
    for (int fd : connectionFds_) ::shutdown(fd, SHUT_RDWR);
    threads.swap(connectionThreads_);
  }
  // Joined outside the lock, since each exiting thread takes mutex_.
  for (auto& thread : threads) thread.join();
}

std::string LoopbackServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<ReceivedRequest> LoopbackServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool LoopbackServer::waitReadable(int fd) const {
  while (!stopping_) {
    pollfd entry{fd, POLLIN, 0};
    // The 50 ms timeout keeps stopping_ checked. A hang-up also counts as ready, so the recv that
    // follows sees the close.
    int ready = ::poll(&entry, 1, 50);
    if (ready > 0) return true;
    if (ready < 0) return false;
  }
  return false;
}

void LoopbackServer::stall(int fd) const {
  char buffer[256];
  // Reads and discards until the peer closes or the server stops, never writing back.
  while (waitReadable(fd)) {
    if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
  }
}

void LoopbackServer::acceptLoop() {
  while (!stopping_) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Counts every accepted connection, including ones that send nothing.
    ++connections_;
    std::lock_guard lock(mutex_);
    connectionFds_.push_back(fd);
    connectionThreads_.emplace_back([this, fd] {
      serve(fd);
      std::lock_guard closing(mutex_);
      std::erase(connectionFds_, fd);
      ::close(fd);
    });
  }
}

void LoopbackServer::serve(int fd) {
  std::string buffer;
  char chunk[16384];
  auto readMore = [&] {
    if (!waitReadable(fd)) return false;
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
  };
  while (true) {
    std::size_t headEnd;
    // Bytes past one request stay in buffer, so a pipelined request is parsed on the next pass.
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!readMore()) return;
    }
    ReceivedRequest request;
    std::string head = buffer.substr(0, headEnd);
    buffer.erase(0, headEnd + 4);
    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // The method ends at the first space and the target at the last, so the target spans
    // everything between them.
    std::size_t space1 = requestLine.find(' ');
    std::size_t space2 = requestLine.rfind(' ');
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    std::size_t contentLength = 0;
    while (lineEnd != std::string::npos) {
      std::size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      std::string line =
          head.substr(start, lineEnd == std::string::npos ? lineEnd : lineEnd - start);
      std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Without a Content-Length header the body stays empty.
      if (lower == "content-length") contentLength = std::strtoull(value.c_str(), nullptr, 10);
      request.headers.emplace_back(std::move(name), std::move(value));
    }
    while (buffer.size() < contentLength) {
      if (!readMore()) return;
    }
    request.body = buffer.substr(0, contentLength);
    buffer.erase(0, contentLength);
    {
      std::lock_guard lock(mutex_);
      // Recorded before the handler runs, so requests answered with Silent still show up in
      // received().
      received_.push_back(request);
    }
    CannedResponse response = handler_(request);
    if (response.mode == CannedResponse::Mode::Silent) return stall(fd);
    std::size_t sent = 0;
    while (sent < response.raw.size()) {
      ssize_t n = ::send(fd, response.raw.data() + sent, response.raw.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
    // At most 64 KiB of filler is held, reused until streamBytes have been sent; with streamBytes
    // 0 nothing extra goes out.
    const std::string filler(std::min<std::size_t>(response.streamBytes, 1 << 16), response.filler);
    for (std::size_t left = response.streamBytes; left > 0;) {
      ssize_t n = ::send(fd, filler.data(), std::min(left, filler.size()), MSG_NOSIGNAL);
      if (n <= 0) return;
      left -= static_cast<std::size_t>(n);
    }
    if (response.mode == CannedResponse::Mode::AnswerThenStall) return stall(fd);
    // Returning here lets the thread lambda in acceptLoop close the connection; Answer loops back
    // for the next request.
    if (response.mode == CannedResponse::Mode::AnswerThenClose) return;
  }
}

}  // namespace veridex::net::testing
