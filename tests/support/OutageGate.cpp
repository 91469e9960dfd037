/*
 * Relays TCP connections on a loopback port to a test server and, until Open is called, gives each
 * new connection one failure shape. The constructor binds the port and starts AcceptLoop on its
 * own thread. Each connection accepted before stopping gets a worker running Serve, which either
 * resets after the client's first bytes or relays through Pump with a cap on the server's answer.
 * The mutex guards sockets_ and workers_, and every thread reads open_ and stopping_. The
 * condition variable wakes connections parked in HoldUntilOpen.
 */
#include "tests/support/OutageGate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/FreePort.h"

namespace lumiq::test {
namespace {

int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Loops over partial sends until every byte is out. A send returning 0 or -1 gives false.
// MSG_NOSIGNAL turns a write to a vanished peer into an error instead of SIGPIPE.
bool WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    length -= static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace

OutageGate::OutageGate(int serverPort, Outage shape, std::size_t answerBytes)
    : serverPort_(serverPort), shape_(shape), answerBytes_(answerBytes) {
  listener_ = BindLoopback(&port_);
  // Bound but not listening, the port is kept and every connection refused.
  if (shape_ != Outage::Refused) listen(listener_, 16);
  // The thread captures this, so the object must stay where it is; copying is deleted.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// Flag and shutdowns happen under the lock, so a worker registering its server socket either sees
// stopping_ itself or is shut here. Shutdown, not close, keeps descriptors valid while workers
// still poll them.
OutageGate::~OutageGate() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    for (int fd : sockets_) shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  // The acceptor is joined first because it is the only thread that appends to workers_.
  acceptor_.join();
  for (std::thread& worker : workers_) worker.join();
  for (int fd : sockets_) close(fd);
  close(listener_);
}

// A second call returns at once. A connection keeps the faulty flag it got when accepted, even if
// Open comes while it is being served. The notify releases Stall connections.
void OutageGate::Open() {
  {
    std::lock_guard guard(lock_);
    if (open_) return;
    open_ = true;
    if (shape_ == Outage::Refused) listen(listener_, 16);
  }
  changed_.notify_all();
}

void OutageGate::AcceptLoop() {
  // The 20 ms poll timeout lets the loop notice stopping_ with no connection pending.
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 20) <= 0 || !(waiting.revents & POLLIN)) continue;
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard guard(lock_);
    // The destructor may already have shut down the tracked sockets, so a client accepted now is
    // closed here rather than served unshut.
    if (stopping_) {
      close(client);
      break;
    }
    sockets_.push_back(client);
    const bool faulty = !open_;
    if (faulty) ++faults_;
    workers_.emplace_back([this, client, faulty] { Serve(client, faulty); });
  }
}

void OutageGate::Serve(int client, bool faulty) {
  // Waits up to 5 s for the client's first bytes so the reset answers them. The zero linger makes
  // close send the reset. The descriptor is removed under the lock so the destructor never touches
  // a reused number.
  if (faulty && shape_ == Outage::HandshakeReset) {
    char hello[512];
    pollfd readable{client, POLLIN, 0};
    if (poll(&readable, 1, 5000) > 0) (void)recv(client, hello, sizeof hello, 0);
    linger reset{1, 0};  // closing now sends a reset instead of an orderly end
    setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    std::lock_guard guard(lock_);
    sockets_.erase(std::find(sockets_.begin(), sockets_.end(), client));
    close(client);
    return;
  }
  int server = ConnectTo(serverPort_);
  if (server < 0) {
    shutdown(client, SHUT_RDWR);
    return;
  }
  {
    std::lock_guard guard(lock_);
    sockets_.push_back(server);
    if (stopping_) shutdown(server, SHUT_RDWR);
  }
  // Faulty connections get answerBytes_ as the cap, others SIZE_MAX. For example, with a cap of
  // 100, Pump returns false after 100 answer bytes. Stall then holds both sockets open until Open,
  // while CutMidBody ends the connection at once.
  const bool cut = !Pump(client, server, faulty ? answerBytes_ : SIZE_MAX);
  if (cut && shape_ == Outage::Stall) HoldUntilOpen();
  // Sockets are only shut down here; the destructor closes them after all workers are joined.
  shutdown(client, SHUT_RDWR);
  shutdown(server, SHUT_RDWR);
}

// Client bytes pass unlimited. Each server read asks for at most the remaining cap: with a cap of
// 100 and 60 already sent, the next recv takes at most 40. Hangup, error or a failed write returns
// true.
bool OutageGate::Pump(int client, int server, std::size_t limit) {
  std::size_t answered = 0;
  char buffer[16384];
  while (!stopping_) {
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (poll(ends, 2, 50) <= 0) continue;
    if (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0 || !WriteAll(server, buffer, static_cast<std::size_t>(got))) return true;
    }
    if (ends[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t got = recv(server, buffer, std::min(sizeof buffer, limit - answered), 0);
      if (got <= 0 || !WriteAll(client, buffer, static_cast<std::size_t>(got))) return true;
      answered += static_cast<std::size_t>(got);
      if (answered >= limit) return false;
    }
  }
  return true;
}

// The predicate covers an Open that came before the wait, and spurious wakeups.
void OutageGate::HoldUntilOpen() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return open_ || stopping_; });
}

}  // namespace lumiq::test
