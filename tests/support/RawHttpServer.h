#pragma once
// A plain HTTP/1.1 server on 127.0.0.1 with a free port that records every
// request byte for byte (request line, header lines in wire order, body) and
// answers through a handler that writes raw bytes, so a test can also make it
// misbehave: stall, trickle, close early, send a wrong length.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumiq::test {

struct RecordedRequest {
  std::string requestLine;
  std::vector<std::string> headerLines;  // in the order they came
  std::string body;

  std::string Method() const;
  std::string Target() const;
  // The first header of that name (case-insensitive), or empty.
  std::string Header(const std::string& name) const;
  int CountHeaders(const std::string& name) const;
};

class RawConnection final {
 public:
  explicit RawConnection(int socket) : socket_(socket) {}
  // False once the peer has gone.
  bool Write(const std::string& bytes);
  void Close();  // ends the connection at once
  bool Closed() const { return closed_; }

 private:
  int socket_;
  bool closed_ = false;
};

// "HTTP/1.1 <status> <reason>" with the given header lines, a Content-Length and the body.
std::string HttpResponse(int status, const std::string& body, const std::vector<std::string>& headers = {});

class RawHttpServer final {
 public:
  using Handler = std::function<void(const RecordedRequest&, RawConnection&)>;

  explicit RawHttpServer(Handler handler);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path = "/") const;
  std::vector<RecordedRequest> Requests() const;
  int ConnectionsAccepted() const { return connections_.load(); }

 private:
  void AcceptLoop();
  void Serve(int socket);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex lock_;
  std::vector<RecordedRequest> requests_;
  std::vector<int> openSockets_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace lumiq::test
