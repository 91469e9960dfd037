#pragma once
// An HTTPS server (cpp-httplib) on 127.0.0.1 with a free port, presenting a
// certificate of the given kind.
#include <httplib.h>

#include <string>
#include <thread>

#include "tests/support/TestCertificates.h"

namespace lumiq::test {

// Off: every connection makes a full handshake, whose certificate check the
// client does anew.
enum class SessionResumption { On, Off };

class TlsTestServer final {
 public:
  explicit TlsTestServer(LeafKind kind = LeafKind::Valid,
                         SessionResumption resumption = SessionResumption::On);
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  // Add handlers before the first request.
  httplib::Server& Routes() { return server_; }
  int Port() const { return port_; }
  // Stops answering and waits for the server's thread; also done on destruction.
  void Stop();
  std::string Url(const std::string& path = "/") const;

 private:
  CertifiedKey leaf_;
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace lumiq::test
