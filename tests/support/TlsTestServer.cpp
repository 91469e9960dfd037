#include "tests/support/TlsTestServer.h"

#include <openssl/ssl.h>

#include <chrono>

namespace lumiq::test {

TlsTestServer::TlsTestServer(LeafKind kind, SessionResumption resumption)
    : leaf_(MakeLeaf(kind)), server_(leaf_.certificate.get(), leaf_.key.get()) {
  if (resumption == SessionResumption::Off) {
    SSL_CTX_set_options(server_.ssl_context(), SSL_OP_NO_TICKET);
    SSL_CTX_set_session_cache_mode(server_.ssl_context(), SSL_SESS_CACHE_OFF);
  }
  // Small answers leave at once, as a production server's do (nginx's
  // tcp_nodelay): with Nagle's algorithm, an answer's second small TLS record
  // waits for the client's delayed acknowledgement, some 40 ms.
  server_.set_tcp_nodelay(true);
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() only takes effect on a running server, so wait until it runs.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsTestServer::~TlsTestServer() { Stop(); }

void TlsTestServer::Stop() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string TlsTestServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace lumiq::test
