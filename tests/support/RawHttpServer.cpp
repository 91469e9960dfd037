/*
 * Serves HTTP/1.1 on a loopback port for tests. An accept thread hands each connection to its own
 * worker, which loops reading requests. Each request is appended to requests_ under the mutex and
 * then passed to the test's handler with a RawConnection that writes whatever bytes the handler
 * chooses. A connection lasts until a read fails, the handler closes it or the server stops.
 * openSockets_ lets the destructor shut down live connections so workers blocked in recv return
 * before being joined.
 */
#include "tests/support/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tests/support/FreePort.h"

namespace lumiq::test {
namespace {

// Goes through unsigned char, as tolower needs for bytes above 0x7F; used for case-insensitive
// header names.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Unlisted codes get "Status", so any code still yields a three-part status line.
std::string ReasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Reads one request head and its Content-Length body from `buffer` plus the socket.
bool ReadRequest(int socket, std::string& buffer, RecordedRequest& request) {
  char chunk[16384];
  std::size_t headEnd;
  // Leftover bytes from the previous request are searched first, so pipelined requests on one
  // connection are read in order. An end or error before a full head fails.
  while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    ssize_t got = recv(socket, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
  // Example: head "GET / HTTP/1.1\r\nHost: a\r\nX: b" yields the request line and header lines
  // "Host: a" and "X: b". The last line has no CRLF, so npos takes the rest.
  std::string head = buffer.substr(0, headEnd);
  buffer.erase(0, headEnd + 4);
  std::size_t lineEnd = head.find("\r\n");
  request.requestLine = head.substr(0, lineEnd);
  while (lineEnd != std::string::npos) {
    std::size_t next = head.find("\r\n", lineEnd + 2);
    request.headerLines.push_back(
        head.substr(lineEnd + 2, next == std::string::npos ? next : next - lineEnd - 2));
    lineEnd = next;
  }
  // A missing or non-numeric Content-Length parses as 0, so the request is taken as bodiless.
  std::size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
  while (buffer.size() < length) {
    ssize_t got = recv(socket, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
  // Only that many bytes form the body; the rest stays in buffer for the next request.
  request.body = buffer.substr(0, length);
  buffer.erase(0, length);
  return true;
}

}  // namespace

std::string RecordedRequest::Method() const { return requestLine.substr(0, requestLine.find(' ')); }

// Takes the text between the first and last space, so "GET /a HTTP/1.1" gives "/a".
std::string RecordedRequest::Target() const {
  std::size_t first = requestLine.find(' ');
  std::size_t second = requestLine.rfind(' ');
  return requestLine.substr(first + 1, second - first - 1);
}

// Compares the whole name case-insensitively and skips spaces after the colon. A missing header
// and an empty value both give "".
std::string RecordedRequest::Header(const std::string& name) const {
  for (const std::string& line : headerLines) {
    std::size_t colon = line.find(':');
    if (colon != std::string::npos && Lower(line.substr(0, colon)) == Lower(name)) {
      std::size_t value = line.find_first_not_of(' ', colon + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return "";
}

// Counts every line carrying that name, so duplicated headers can be checked. A line without a
// colon is compared whole.
int RecordedRequest::CountHeaders(const std::string& name) const {
  return static_cast<int>(std::count_if(headerLines.begin(), headerLines.end(), [&](const std::string& line) {
    return Lower(line.substr(0, line.find(':'))) == Lower(name);
  }));
}

// Stops at the first failed send. After Close it sends nothing and returns false.
bool RawConnection::Write(const std::string& bytes) {
  std::size_t sent = 0;
  while (!closed_ && sent < bytes.size()) {
    ssize_t n = send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return !closed_;
}

// Shutdown rather than close keeps the descriptor valid until Serve closes it under the lock.
void RawConnection::Close() {
  if (!closed_) shutdown(socket_, SHUT_RDWR);
  closed_ = true;
}

// A Content-Length from the body is added only if no given header starts with content-length in
// any case, so a test can send a wrong one. Example: 404 with body "no" gives "HTTP/1.1 404 Not
// Found\r\nContent-Length: 2\r\n\r\nno".
std::string HttpResponse(int status, const std::string& body, const std::vector<std::string>& headers) {
  std::string response = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
  bool hasLength = false;
  for (const std::string& header : headers) {
    response += header + "\r\n";
    hasLength = hasLength || Lower(header).rfind("content-length:", 0) == 0;
  }
  if (!hasLength) response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return response + "\r\n" + body;
}

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = BindLoopback(&port_);
  listen(listener_, 64);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// Shutting the listener makes the blocked accept4 fail so the acceptor exits. It is joined before
// workers_ is iterated. Shutting live connections then unblocks workers in recv.
RawHttpServer::~RawHttpServer() {
  stopping_ = true;
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  {
    std::lock_guard guard(lock_);
    for (int socket : openSockets_) shutdown(socket, SHUT_RDWR);
  }
  for (std::thread& worker : workers_) worker.join();
  close(listener_);
}

std::string RawHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy taken under the lock, so workers can keep appending.
std::vector<RecordedRequest> RawHttpServer::Requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

void RawHttpServer::AcceptLoop() {
  while (!stopping_) {
    int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      if (stopping_) return;
      continue;
    }
    // Counts every accepted connection, including ones that never send a full request.
    ++connections_;
    std::lock_guard guard(lock_);
    openSockets_.push_back(socket);
    workers_.emplace_back([this, socket] { Serve(socket); });
  }
}

void RawHttpServer::Serve(int socket) {
  std::string buffer;
  RawConnection connection(socket);
  while (!stopping_ && !connection.Closed()) {
    RecordedRequest request;
    // The request is recorded before the handler runs, so a test sees it even if the handler
    // stalls or closes.
    if (!ReadRequest(socket, buffer, request)) break;
    {
      std::lock_guard guard(lock_);
      requests_.push_back(request);
    }
    handler_(request, connection);
  }
  connection.Close();
  std::lock_guard guard(lock_);
  // Removed before close under the lock, so the destructor never shuts down a descriptor number
  // the system has reused.
  openSockets_.erase(std::remove(openSockets_.begin(), openSockets_.end(), socket), openSockets_.end());
  close(socket);
}

}  // namespace lumiq::test
