/*
 * Runs a throwaway HTTPS endpoint on the loopback interface for tests. The constructor builds a
 * context around a fresh key and a self-signed certificate, binds a port the kernel chooses, and
 * starts serve on its own thread. serve handles one connection at a time: it reads a request head
 * and then writes the fixed response. The destructor wakes the thread by shutting down both the
 * listening socket and the connection that connectionFd_ names, then joins the thread before
 * closing and freeing what it uses.
 */
#include "net/testing/tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace veridex::net::testing {
namespace {

// Version value 2 marks an X.509 v3 certificate, which the subject-alt-name extension needs.
// Validity starts a minute back, so a check made right away does not fall before the start, and it
// ends an hour ahead. Subject and issuer are the same name, which makes the certificate
// self-signed.
SSL_CTX* makeContext() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  bool ok = key != nullptr && cert != nullptr && context != nullptr;
  if (ok) {
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1");
    ok = san != nullptr && X509_add_ext(cert, san, -1) == 1;
    X509_EXTENSION_free(san);
    ok = ok && X509_sign(cert, key, EVP_sha256()) > 0 &&
         SSL_CTX_use_certificate(context, cert) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1;
  }
  // These are freed on success too, because once installed the context holds its own references to
  // the certificate and key.
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!ok) {
    SSL_CTX_free(context);
    throw std::runtime_error("tls context");
  }
  return context;
}

}  // namespace

SelfSignedTlsServer::SelfSignedTlsServer(std::string response) : response_(std::move(response)) {
  // The client hangs up on our certificate; writing to it then must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  context_ = makeContext();
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 in the zeroed address asks the kernel for a free port, and getsockname then reads back
  // the one it chose.
  socklen_t length = sizeof address;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("bind");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

SelfSignedTlsServer::~SelfSignedTlsServer() {
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  if (int fd = connectionFd_.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
  thread_.join();
  ::close(listenFd_);
  SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

void SelfSignedTlsServer::serve() {
  while (!stopping_) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    // accept fails once the destructor shuts the listening socket down; the loop then sees
    // stopping_ and ends.
    if (fd < 0) continue;
    connectionFd_ = fd;
    // This counts every accepted connection, including those whose handshake the client aborts,
    // which requests_ does not count.
    ++connections_;
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    SSL_set_fd(ssl, fd);
    if (!stopping_ && SSL_accept(ssl) == 1) {
      std::string head;
      char buffer[4096];
      // Reading stops at the blank line that ends the head, so any body is ignored. A read error
      // or a close leaves the head incomplete, and no response is written.
      while (head.find("\r\n\r\n") == std::string::npos) {
        int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      if (head.find("\r\n\r\n") != std::string::npos) {
        ++requests_;
        SSL_write(ssl, response_.data(), static_cast<int>(response_.size()));
        SSL_shutdown(ssl);
      }
    }
    SSL_free(ssl);
    connectionFd_ = -1;
    ::close(fd);
  }
}

}  // namespace veridex::net::testing
