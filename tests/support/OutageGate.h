#pragma once
// A TCP gate on 127.0.0.1 in front of a server of the test: while it is
// closed, every connection meets an outage of one shape; once the test opens
// it, new connections pass through to the server untouched.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace lumiq::test {

enum class Outage {
  Refused,         // nothing listens: connecting is refused
  Stall,           // the answer stops after some bytes and nothing more comes until the gate opens
  CutMidBody,      // the connection ends after some bytes of the answer
  HandshakeReset,  // the client's first bytes (a TLS hello) are answered with a reset
};

class OutageGate final {
 public:
  // `answerBytes`: for Stall and CutMidBody, how many bytes of the server's answer pass first.
  OutageGate(int serverPort, Outage shape, std::size_t answerBytes = 0);
  ~OutageGate();
  OutageGate(const OutageGate&) = delete;
  OutageGate& operator=(const OutageGate&) = delete;

  int Port() const { return port_; }
  // The outage ends: held connections are closed, new ones pass through.
  void Open();
  // Connections that met the outage (a refused one never reaches the gate: not counted).
  int Faults() const { return faults_.load(); }

 private:
  void AcceptLoop();
  void Serve(int client, bool faulty);
  // Copies both ways until either side ends; with a limit, at most that many
  // bytes of the answer, then false.
  bool Pump(int client, int server, std::size_t limit);
  void HoldUntilOpen();

  const int serverPort_;
  const Outage shape_;
  const std::size_t answerBytes_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> open_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<int> faults_{0};
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int> sockets_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace lumiq::test
