/*
 * Lets one instance run per data directory, while later launches pass it their deep links over a
 * Unix socket. claimOrHandOver takes an exclusive flock on a .lock file beside the socket path.
 * The holder binds the socket, and SocketLock serves it on the GLib main loop. Any other process
 * connects, and handOver sends a greeting line, then either the activate line or one line per
 * link, and waits for "ok\n". SocketLock reads each peer to end of stream under a size cap and a
 * timeout, then passes the parsed links to onHandOver. Both sides require the peer to run as the
 * same user.
 */
#include "platform/linux/single_instance_socket.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "platform/deep_links.h"
#include "platform/hand_over.h"

namespace veridex::platform::posix {

namespace {

// Bounds each wait in waitFor and the total time an accepted peer has to send its whole message.
constexpr int kPeerTimeoutMs = 3000;
// While this many peers are open, further connections are closed at once.
constexpr std::size_t kMaxPeers = 8;

// Reads errno when called, so it must run before anything else can change errno.
std::string errnoText(std::string_view what) {
  return "single instance: " + std::string(what) + ": " + std::strerror(errno);
}

// sun_path holds 108 bytes with the terminating zero.
constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// The address of the socket at `path`. A path too long for an address is reached through an open
// descriptor of its directory instead (/proc/self/fd/N/name names the same place), so the
// socket never has to leave the private directory for a shorter one.
class SocketAddress {
 public:
  // If the directory cannot be opened, or even the /proc form is too long, length_ stays 0 and
  // usable reports false. Example: a 150-byte path with directory descriptor 7 becomes
  // "/proc/self/fd/7/" plus the 25-byte file name, 41 bytes in all.
  explicit SocketAddress(const std::filesystem::path& path) {
    std::memset(&address_, 0, sizeof address_);
    address_.sun_family = AF_UNIX;
    std::string text = path.native();
    if (text.size() > kMaxSocketPath) {
      // O_PATH is enough because the descriptor only has to name the directory, and O_NOFOLLOW
      // refuses a link in its place.
      dirFd_ = open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (dirFd_ < 0) return;
      text = "/proc/self/fd/" + std::to_string(dirFd_) + "/" + path.filename().native();
      if (text.size() > kMaxSocketPath) return;
    }
    std::memcpy(address_.sun_path, text.data(), text.size());
    // The length counts the terminating zero, which the memset already left in place.
    length_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + text.size() + 1);
  }
  // The /proc name points through dirFd_, so the address is valid only while this object lives.
  ~SocketAddress() {
    if (dirFd_ >= 0) close(dirFd_);
  }
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;

  bool usable() const { return length_ > 0; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t length() const { return length_; }

 private:
  sockaddr_un address_{};
  socklen_t length_ = 0;
  int dirFd_ = -1;
};

// The directory must be ours and closed to everyone else, or a peer could place or replace the
// socket; a symbolic link is refused rather than followed.
std::expected<void, std::string> ensurePrivateDirectory(const std::filesystem::path& dir) {
  // An existing directory is accepted only after the checks below.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(errnoText("cannot create " + dir.string()));
  }
  struct stat info {};
  // lstat examines the entry itself, so a symbolic link to a directory fails the S_ISDIR test.
  if (lstat(dir.c_str(), &info) != 0) return std::unexpected(errnoText(dir.string()));
  // Any group or other permission bit is refused, so mode 0750 fails just as 0755 does.
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    return std::unexpected("single instance: " + dir.string() +
                           " must be a directory of this user that no one else may enter");
  }
  return {};
}

bool peerIsUs(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // If the credentials cannot be read, the peer is treated as another user.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == getuid();
}

class SocketLock final : public InstanceLock {
 public:
  SocketLock(int lockFd, int listener, std::filesystem::path path, HandOverHandler onHandOver)
      : lockFd_(lockFd),
        listener_(listener),
        path_(std::move(path)),
        onHandOver_(std::move(onHandOver)) {
    // From here on the default main context accepts connections for as long as the lock lives.
    listenSource_ = g_unix_fd_add(listener_, G_IO_IN, &SocketLock::onAcceptReady, this);
  }

  ~SocketLock() override {
    // Stops accepting before the peers are dropped, so no new peer can arrive during teardown.
    g_source_remove(listenSource_);
    while (!peers_.empty()) dropPeer(peers_.begin()->first);
    // Still holding the lock, so the socket removed is ours and not a successor's.
    unlink(path_.c_str());
    close(listener_);
    close(lockFd_);
  }

  SocketLock(const SocketLock&) = delete;
  SocketLock& operator=(const SocketLock&) = delete;

 private:
  // Holds the bytes read so far and the two GLib sources watching one peer. A source id is zeroed
  // once its source is ending, so dropPeer never removes it twice.
  struct Peer {
    std::string received;
    guint readSource = 0;
    guint timeoutSource = 0;
  };

  // Each of a peer's two sources gets its own heap PeerRef, which freePeerRef deletes when that
  // source goes.
  struct PeerRef {
    SocketLock* lock;
    int fd;
  };

  static gboolean onAcceptReady(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<SocketLock*>(data);
    const int fd = accept4(self->listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // A failed accept leaves the listener watched for the next connection.
    if (fd < 0) return G_SOURCE_CONTINUE;
    // A peer of another user, or a ninth peer while eight are open, is closed before anything is
    // read.
    if (!peerIsUs(fd) || self->peers_.size() >= kMaxPeers) {
      close(fd);
      return G_SOURCE_CONTINUE;
    }
    Peer& peer = self->peers_[fd];
    peer.readSource = g_unix_fd_add_full(
        G_PRIORITY_DEFAULT, fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        &SocketLock::onPeerReadable, new PeerRef{self, fd}, &SocketLock::freePeerRef);
    peer.timeoutSource =
        g_timeout_add_full(G_PRIORITY_DEFAULT, kPeerTimeoutMs, &SocketLock::onPeerTimeout,
                           new PeerRef{self, fd}, &SocketLock::freePeerRef);
    return G_SOURCE_CONTINUE;
  }

  static void freePeerRef(gpointer data) { delete static_cast<PeerRef*>(data); }

  static gboolean onPeerTimeout(gpointer data) {
    auto* ref = static_cast<PeerRef*>(data);
    // This source ends by returning G_SOURCE_REMOVE, so its id is cleared before dropPeer would
    // try to remove it.
    ref->lock->peers_[ref->fd].timeoutSource = 0;
    ref->lock->dropPeer(ref->fd);
    return G_SOURCE_REMOVE;
  }

  static gboolean onPeerReadable(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<PeerRef*>(data)->lock;
    Peer& peer = self->peers_[fd];
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    // Nothing is readable yet, so the source waits for the next wake-up.
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
    if (count > 0) {
      // A message that would exceed kMaxHandOverMessage drops the peer with no answer and no
      // handover.
      if (peer.received.size() + static_cast<std::size_t>(count) > kMaxHandOverMessage) {
        peer.readSource = 0;
        self->dropPeer(fd);
        return G_SOURCE_REMOVE;
      }
      peer.received.append(buffer, static_cast<std::size_t>(count));
      return G_SOURCE_CONTINUE;
    }
    // End of the message (or a broken peer): answer, then act on what arrived.
    const bool complete =
        count == 0 && peer.received.starts_with(std::string(kHandOverGreeting) + "\n");
    std::vector<std::string> links = parseHandOver(peer.received);
    if (complete) {
      // The answer is sent once and its result ignored; the sender treats a missing ok as a
      // failure.
      const ssize_t sent = send(fd, "ok\n", 3, MSG_NOSIGNAL);
      (void)sent;
    }
    peer.readSource = 0;
    self->dropPeer(fd);
    // links is a local vector, so it outlives the peer entry erased just above.
    if (complete && self->onHandOver_) self->onHandOver_(std::move(links));
    return G_SOURCE_REMOVE;
  }

  void dropPeer(int fd) {
    auto found = peers_.find(fd);
    if (found == peers_.end()) return;
    // Removing a source also frees its PeerRef through freePeerRef.
    if (found->second.readSource != 0) g_source_remove(found->second.readSource);
    if (found->second.timeoutSource != 0) g_source_remove(found->second.timeoutSource);
    peers_.erase(found);
    close(fd);
  }

  int lockFd_;
  int listener_;
  std::filesystem::path path_;
  HandOverHandler onHandOver_;
  guint listenSource_ = 0;
  std::map<int, Peer> peers_;
};

// True only when the descriptor becomes ready within kPeerTimeoutMs. An EINTR restarts the wait
// with the full timeout.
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
  // The message is the greeting line, then the activate line when there are no links, or else one
  // line per link, for example greeting, L1, L2, each ending in a newline.
  std::string message(kHandOverGreeting);
  message += '\n';
  if (deepLinks.empty()) {
    message += kHandOverActivate;
    message += '\n';
  }
  for (const auto& link : deepLinks) {
    message += link;
    message += '\n';
  }
  std::string_view rest = message;
  while (!rest.empty()) {
    // On the nonblocking socket, each partial send waits again for room, up to kPeerTimeoutMs each
    // time.
    if (!waitFor(fd, POLLOUT))
      return std::unexpected("single instance: the running instance does not answer");
    const ssize_t sent = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return std::unexpected(errnoText("send"));
    }
    rest.remove_prefix(static_cast<std::size_t>(sent));
  }
  // Closing the write side gives the instance the end of stream it waits for before it answers.
  shutdown(fd, SHUT_WR);
  char answer[3] = {};
  // The answer must be exactly the three bytes "ok\n" in a single recv.
  if (!waitFor(fd, POLLIN) || recv(fd, answer, sizeof answer, 0) != 3 ||
      std::string_view(answer, 3) != "ok\n") {
    return std::unexpected("single instance: the running instance does not answer");
  }
  return {};
}

}  // namespace

std::expected<std::filesystem::path, std::string> instanceSocketPath(
    std::string_view applicationId, const std::filesystem::path& dataDir,
    std::optional<std::string_view> runtimeDir) {
  // Folds each byte of the data directory path into a 64-bit value by xor and then multiply, so
  // each data directory gets its own socket name.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : dataDir.string()) {
    hash = (hash ^ c) * 1099511628211ull;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = "instance-";
  // Sixteen hex digits, most significant first, from shifts of 60 down to 0, appended after
  // "instance-".
  for (int shift = 60; shift >= 0; shift -= 4) name.push_back(kDigits[(hash >> shift) & 0xf]);

  // A runtime directory that is not absolute is ignored. One that would give a path over
  // kMaxSocketPath falls through to the data directory.
  if (runtimeDir && runtimeDir->starts_with('/')) {
    auto path = std::filesystem::path(*runtimeDir) / applicationId / name;
    if (path.native().size() <= kMaxSocketPath) return path;
  }
  // Never a shared directory such as /tmp, where another user could take the name first: a path
  // too long for a socket address is bound through a short one when the socket is claimed.
  if (dataDir.is_absolute()) return dataDir / "run" / name;
  return std::unexpected(std::string("single instance: the data directory is not absolute"));
}

std::expected<InstanceClaim, std::string> claimOrHandOver(const std::filesystem::path& socketPath,
                                                          std::span<const std::string> deepLinks,
                                                          HandOverHandler onHandOver) {
  // The parent directory must be private before any lock file or socket is created in it.
  if (auto dir = ensurePrivateDirectory(socketPath.parent_path()); !dir) {
    return std::unexpected(dir.error());
  }
  const std::string lockPath = socketPath.string() + ".lock";
  // Built once, so a long path keeps the same directory descriptor across every round.
  const SocketAddress address(socketPath);
  if (!address.usable()) {
    return std::unexpected("single instance: socket path too long: " + socketPath.string());
  }
  // The lock says who runs; the socket may lag behind it while an instance starts or exits, so a
  // few rounds settle that race.
  for (int round = 0; round < 40; ++round) {
    // O_NOFOLLOW keeps a symbolic link placed at the lock path from being opened.
    const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) return std::unexpected(errnoText("cannot open " + lockPath));
    // The flock does not block. Taking it makes this process the instance, and the lock stays held
    // through lockFd until SocketLock closes it.
    if (flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
      // Whatever socket file is here was left by an instance that no longer runs.
      unlink(socketPath.c_str());
      const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (listener < 0 || bind(listener, address.get(), address.length()) != 0 ||
          listen(listener, 8) != 0) {
        auto error = errnoText("cannot listen on " + socketPath.string());
        if (listener >= 0) close(listener);
        close(lockFd);
        return std::unexpected(error);
      }
      return InstanceClaim{
          std::make_unique<SocketLock>(lockFd, listener, socketPath, std::move(onHandOver))};
    }
    // Saved before close can overwrite errno.
    const int lockError = errno;
    close(lockFd);
    // Only contention or an interrupt leads on to the running instance; any other lock error ends
    // the claim.
    if (lockError != EWOULDBLOCK && lockError != EINTR) {
      errno = lockError;
      return std::unexpected(errnoText("cannot lock " + lockPath));
    }

    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (client < 0) return std::unexpected(errnoText("socket"));
    // A connect still in progress counts once the socket turns writable within the timeout.
    const bool connected = connect(client, address.get(), address.length()) == 0 ||
                           (errno == EINPROGRESS && waitFor(client, POLLOUT));
    if (connected) {
      auto sent = handOver(client, deepLinks);
      close(client);
      if (!sent) return std::unexpected(sent.error());
      // An empty claim reports that the links were handed to the running instance.
      return InstanceClaim{};
    }
    close(client);
    // No listener yet, or one just going away: wait, then try the lock again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::unexpected("single instance: cannot claim or reach the running instance");
}

}  // namespace veridex::platform::posix
