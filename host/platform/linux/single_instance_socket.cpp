#include "platform/linux/single_instance_socket.h"

#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <thread>

#include "platform/deep_links.h"

namespace veridex::platform::gtk {

namespace {

constexpr std::string_view kGreeting = "veridex-handover 1";
constexpr std::string_view kActivate = "activate";
constexpr std::size_t kMaxMessage = kGreeting.size() + 1 + kMaxDeepLinks * (kMaxDeepLinkLength + 1);
constexpr int kPeerTimeoutMs = 3000;
constexpr std::size_t kMaxPeers = 8;

std::string errnoText(std::string_view what) {
  return "single instance: " + std::string(what) + ": " + std::strerror(errno);
}

// Abstract socket address: no file, gone as soon as the holder exits.
socklen_t abstractAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

bool peerIsUs(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == getuid();
}

std::vector<std::string> parseHandOver(std::string_view message) {
  std::vector<std::string> links;
  const auto greetingEnd = message.find('\n');
  if (greetingEnd == std::string_view::npos || message.substr(0, greetingEnd) != kGreeting) {
    return links;
  }
  message.remove_prefix(greetingEnd + 1);
  while (!message.empty() && links.size() < kMaxDeepLinks) {
    const auto end = message.find('\n');
    const auto line = message.substr(0, end);
    if (line != kActivate && isDeepLink(line)) links.emplace_back(line);
    if (end == std::string_view::npos) break;
    message.remove_prefix(end + 1);
  }
  return links;
}

class SocketLock final : public InstanceLock {
 public:
  SocketLock(int listener, HandOverHandler onHandOver)
      : listener_(listener), onHandOver_(std::move(onHandOver)) {
    listenSource_ = g_unix_fd_add(listener_, G_IO_IN, &SocketLock::onAcceptReady, this);
  }

  ~SocketLock() override {
    g_source_remove(listenSource_);
    while (!peers_.empty()) dropPeer(peers_.begin()->first);
    close(listener_);
  }

  SocketLock(const SocketLock&) = delete;
  SocketLock& operator=(const SocketLock&) = delete;

 private:
  struct Peer {
    std::string received;
    guint readSource = 0;
    guint timeoutSource = 0;
  };

  struct PeerRef {
    SocketLock* lock;
    int fd;
  };

  static gboolean onAcceptReady(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<SocketLock*>(data);
    const int fd = accept4(self->listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return G_SOURCE_CONTINUE;
    if (!peerIsUs(fd) || self->peers_.size() >= kMaxPeers) {
      close(fd);
      return G_SOURCE_CONTINUE;
    }
    Peer& peer = self->peers_[fd];
    peer.readSource = g_unix_fd_add_full(G_PRIORITY_DEFAULT, fd,
                                         static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                         &SocketLock::onPeerReadable, new PeerRef{self, fd},
                                         &SocketLock::freePeerRef);
    peer.timeoutSource = g_timeout_add_full(G_PRIORITY_DEFAULT, kPeerTimeoutMs,
                                            &SocketLock::onPeerTimeout, new PeerRef{self, fd},
                                            &SocketLock::freePeerRef);
    return G_SOURCE_CONTINUE;
  }

  static void freePeerRef(gpointer data) { delete static_cast<PeerRef*>(data); }

  static gboolean onPeerTimeout(gpointer data) {
    auto* ref = static_cast<PeerRef*>(data);
    ref->lock->peers_[ref->fd].timeoutSource = 0;
    ref->lock->dropPeer(ref->fd);
    return G_SOURCE_REMOVE;
  }

  static gboolean onPeerReadable(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<PeerRef*>(data)->lock;
    Peer& peer = self->peers_[fd];
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
    if (count > 0) {
      if (peer.received.size() + static_cast<std::size_t>(count) > kMaxMessage) {
        peer.readSource = 0;
        self->dropPeer(fd);
        return G_SOURCE_REMOVE;
      }
      peer.received.append(buffer, static_cast<std::size_t>(count));
      return G_SOURCE_CONTINUE;
    }
    // End of the message (or a broken peer): answer, then act on what arrived.
    const bool complete = count == 0 && peer.received.starts_with(std::string(kGreeting) + "\n");
    std::vector<std::string> links = parseHandOver(peer.received);
    if (complete) {
      const ssize_t sent = send(fd, "ok\n", 3, MSG_NOSIGNAL);
      (void)sent;
    }
    peer.readSource = 0;
    self->dropPeer(fd);
    if (complete && self->onHandOver_) self->onHandOver_(std::move(links));
    return G_SOURCE_REMOVE;
  }

  void dropPeer(int fd) {
    auto found = peers_.find(fd);
    if (found == peers_.end()) return;
    if (found->second.readSource != 0) g_source_remove(found->second.readSource);
    if (found->second.timeoutSource != 0) g_source_remove(found->second.timeoutSource);
    peers_.erase(found);
    close(fd);
  }

  int listener_;
  HandOverHandler onHandOver_;
  guint listenSource_ = 0;
  std::map<int, Peer> peers_;
};

bool waitFor(int fd, short events) {
  pollfd watched{fd, events, 0};
  int ready = 0;
  do {
    ready = poll(&watched, 1, kPeerTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready == 1;
}

std::expected<void, std::string> handOver(int fd, std::span<const std::string> deepLinks) {
  // Another user could hold the name first; it must never receive our sign-in links.
  if (!peerIsUs(fd)) return std::unexpected("single instance: the name is held by another user");
  std::string message(kGreeting);
  message += '\n';
  if (deepLinks.empty()) {
    message += kActivate;
    message += '\n';
  }
  for (const auto& link : deepLinks) {
    message += link;
    message += '\n';
  }
  std::string_view rest = message;
  while (!rest.empty()) {
    if (!waitFor(fd, POLLOUT)) return std::unexpected("single instance: the running instance does not answer");
    const ssize_t sent = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return std::unexpected(errnoText("send"));
    }
    rest.remove_prefix(static_cast<std::size_t>(sent));
  }
  shutdown(fd, SHUT_WR);
  char answer[3] = {};
  if (!waitFor(fd, POLLIN) || recv(fd, answer, sizeof answer, 0) != 3 ||
      std::string_view(answer, 3) != "ok\n") {
    return std::unexpected("single instance: the running instance does not answer");
  }
  return {};
}

}  // namespace

std::string instanceName(std::string_view applicationId, const std::filesystem::path& dataDir) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : dataDir.string()) {
    hash = (hash ^ c) * 1099511628211ull;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digest;
  for (int shift = 60; shift >= 0; shift -= 4) digest.push_back(kDigits[(hash >> shift) & 0xf]);
  return std::string(applicationId) + "." + std::to_string(getuid()) + "." + digest;
}

std::expected<InstanceClaim, std::string> claimOrHandOver(const std::string& name,
                                                          std::span<const std::string> deepLinks,
                                                          HandOverHandler onHandOver) {
  sockaddr_un address{};
  const socklen_t length = abstractAddress(name, address);
  // A running instance that is just exiting frees the name between our bind and connect; a few
  // rounds settle that race.
  for (int round = 0; round < 20; ++round) {
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) return std::unexpected(errnoText("socket"));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      if (listen(listener, 8) != 0) {
        close(listener);
        return std::unexpected(errnoText("listen"));
      }
      return InstanceClaim{std::make_unique<SocketLock>(listener, std::move(onHandOver))};
    }
    const int bindError = errno;
    close(listener);
    if (bindError != EADDRINUSE) {
      errno = bindError;
      return std::unexpected(errnoText("bind"));
    }

    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (client < 0) return std::unexpected(errnoText("socket"));
    const bool connected = connect(client, reinterpret_cast<sockaddr*>(&address), length) == 0 ||
                           (errno == EINPROGRESS && waitFor(client, POLLOUT));
    if (connected) {
      auto sent = handOver(client, deepLinks);
      close(client);
      if (!sent) return std::unexpected(sent.error());
      return InstanceClaim{};
    }
    close(client);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::unexpected("single instance: cannot claim or reach the running instance");
}

}  // namespace veridex::platform::gtk
