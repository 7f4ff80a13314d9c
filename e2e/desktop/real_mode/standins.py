"""Loopback HTTPS stand-ins for what the real-mode host talks to.

- IdentityProvider: the four Frontend API calls of the desktop sign-in (ticket, second factor is
  not offered, session token, session end), answering one ticket it was told to expect.
- ServiceFront: TLS in front of the demo workspace's plain loopback server, keeping a log of the
  requests (method, path, authorization) so the test can see the bearer token arrive. It can go
  down (connections refused, open ones dropped unanswered) and come back on the same port while
  the demo server, and what it holds, keeps running.

Both run on threads of the test process and only bind 127.0.0.1.
"""

import http.client
import http.server
import json
import socket
import ssl
import threading
import urllib.parse

SOCKET_TIMEOUT_S = 10
INSPECTION_PREFIX = "/test-inspection/"
HOP_BY_HOP = {"connection", "keep-alive", "transfer-encoding", "te", "trailer", "upgrade"}


class _TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler, context, owner):
        self.context = context
        self.owner = owner
        super().__init__(address, handler)

    # The handshake runs on the connection's own thread, so a stalled client holds up no other.
    def finish_request(self, request, client_address):
        # As a service's front does: without it each answer's body waits for the client's delayed
        # acknowledgement of its headers (40 ms on Linux), which no real service adds.
        request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        request.settimeout(SOCKET_TIMEOUT_S)
        try:
            tls = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            tls.close()


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = SOCKET_TIMEOUT_S

    def log_message(self, *_args):
        pass

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        self.server.owner.handle(self, "POST")

    def do_GET(self):
        self.server.owner.handle(self, "GET")

    def do_PUT(self):
        self.server.owner.handle(self, "PUT")

    def do_PATCH(self):
        self.server.owner.handle(self, "PATCH")

    def do_DELETE(self):
        self.server.owner.handle(self, "DELETE")


def server_context(cert_file, key_file):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_file, key_file)
    return context


class _Running:
    def __init__(self, port, context):
        self._context = context
        self._server = _TlsServer(("127.0.0.1", port), _Handler, context, self)
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._lock = threading.Lock()
        self._log = []

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        if self._server is None:
            return
        self._server.shutdown()
        self._server.server_close()
        self._thread.join(timeout=5)
        self._server = None

    def listening(self):
        return self._server is not None

    def listen_again(self):
        """Binds the same port again after stop(); the log carries on."""
        self._server = _TlsServer(("127.0.0.1", self.port), _Handler, self._context, self)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def record(self, entry):
        with self._lock:
            self._log.append(entry)

    def log(self):
        with self._lock:
            return list(self._log)


class IdentityProvider(_Running):
    """Redeems exactly one ticket; hands out one client token, one session and one JWT."""

    def __init__(self, port, context, *, ticket, client_token, session_id, jwt):
        super().__init__(port, context)
        self.ticket = ticket
        self.client_token = client_token
        self.session_id = session_id
        self.jwt = jwt
        self.session_open = True

    def end_session(self):
        """As when the user signs out elsewhere: later token requests are refused."""
        self.session_open = False

    def handle(self, request, method):
        body = request.read_body()
        url = urllib.parse.urlsplit(request.path)
        query = urllib.parse.parse_qs(url.query)
        authorization = request.headers.get("Authorization")
        form = urllib.parse.parse_qs(body.decode("utf-8", errors="replace"))
        self.record({"method": method, "path": url.path, "native": query.get("_is_native") == ["1"],
                     "authorization": authorization, "form": form})

        def answer(status, payload, headers=()):
            request.reply(status, json.dumps(payload).encode(), (("Content-Type", "application/json"), *headers))

        if method != "POST" or query.get("_is_native") != ["1"]:
            return answer(404, {"errors": [{"code": "resource_not_found"}]})
        session_path = f"/v1/client/sessions/{self.session_id}"
        if url.path == "/v1/client/sign_ins":
            if form.get("strategy") != ["ticket"] or form.get("ticket") != [self.ticket]:
                return answer(422, {"errors": [{"code": "form_param_invalid"}]})
            response = {"object": "sign_in_attempt", "id": "sia_e2e", "status": "complete",
                        "created_session_id": self.session_id, "supported_second_factors": None}
            return answer(200, {"response": response, "client": None},
                          (("Authorization", self.client_token),))
        if authorization != self.client_token:
            return answer(401, {"errors": [{"code": "authentication_invalid"}]})
        if url.path == session_path + "/tokens":
            if not self.session_open:
                return answer(401, {"errors": [{"code": "signed_out"}]})
            return answer(200, {"object": "token", "jwt": self.jwt})
        if url.path == session_path + "/end" and self.session_open:
            self.end_session()
            return answer(200, {"response": {"id": self.session_id, "status": "ended"}})
        return answer(404, {"errors": [{"code": "resource_not_found"}]})


class ServiceFront(_Running):
    """Terminates TLS and hands each request to the demo server on plain loopback HTTP."""

    def __init__(self, port, context, *, backend_port):
        super().__init__(port, context)
        self.backend_port = backend_port

    def go_down(self):
        """New connections are refused; a kept-alive one is closed at its next request."""
        self.stop()

    def come_up(self):
        self.listen_again()

    def handle(self, request, method):
        body = request.read_body()
        path = urllib.parse.urlsplit(request.path).path
        if not self.listening():
            # A pooled connection from before the outage: drop it as a dead service would.
            request.close_connection = True
            try:
                request.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        self.record({"method": method, "path": path, "authorization": request.headers.get("Authorization"),
                     "body": body if path.endswith("/lab-events") else None})
        if path.startswith(INSPECTION_PREFIX):
            # The demo server's read-back is for the test alone, never for the app.
            return request.reply(404, b"")
        headers = {name: value for name, value in request.headers.items()
                   if name.lower() not in HOP_BY_HOP and name.lower() != "host"}
        backend = http.client.HTTPConnection("127.0.0.1", self.backend_port, timeout=25)
        try:
            backend.request(method, request.path, body=body or None, headers=headers)
            answer = backend.getresponse()
            payload = answer.read()
            passed = [(n, v) for n, v in answer.getheaders()
                      if n.lower() not in HOP_BY_HOP and n.lower() != "content-length"]
            request.reply(answer.status, payload, passed)
        except OSError:
            request.reply(502, b"")
        finally:
            backend.close()
