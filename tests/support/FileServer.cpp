/*
 * Serves one content over RawHttpServer for download tests; every request goes through Answer,
 * which first holds for holdMs, takes a request number, picks the original or the later version of
 * the content, and for the first misbehaveTimes requests applies the configured misbehaviour.
 * Requests that are not cut short get a 200 or a 206 built from the Range and If-Range headers,
 * and the body is then sent whole or held, stalled, trickled or truncated. The test thread and the
 * handler threads share released_: Release or the destructor sets it, which ends every hold, stall
 * and trickle.
 */
#include "tests/support/FileServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace lumiq::test {
namespace {

// "bytes=a-b" or "bytes=a-": false when there is no usable range.
bool ParseRange(const std::string& header, std::size_t size, std::size_t& first, std::size_t& last) {
  if (header.rfind("bytes=", 0) != 0) return false;
  char* end = nullptr;
  // The first number starts right after "bytes="; strtoull leaves end on the first character it
  // did not read.
  first = std::strtoull(header.c_str() + 6, &end, 10);
  if (*end != '-') return false;
  // An open range such as "bytes=90-" runs to the last byte.
  last = end[1] ? std::strtoull(end + 1, nullptr, 10) : size - 1;
  // The end is clamped to the content, so with 100 bytes "bytes=90-200" becomes 90-99. A start
  // beyond the end is not checked here; Answer answers it with 416.
  if (last >= size) last = size - 1;
  return true;
}

}  // namespace

// A xorshift32 sequence from a fixed seed, keeping each state's low 8 bits. Every call produces
// the same sequence, so the content of a smaller size is a prefix of the content of any larger
// size.
std::string PatternContent(std::size_t size) {
  std::string content(size, '\0');
  std::uint32_t state = 2463534242u;
  for (std::size_t i = 0; i < size; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    content[i] = static_cast<char>(state & 0xFF);
  }
  return content;
}

// server_ is declared last, so content_, options_, later_ and the counters already exist when the
// server and its handler are built.
FileServer::FileServer(std::string content, FileServerOptions options)
    : content_(std::move(content)),
      options_(options),
      server_([this](const RecordedRequest& request, RawConnection& connection) {
        Answer(request, connection);
      }) {}

// The body runs before server_ is destroyed, so any handler waiting on released_ is let go first.
FileServer::~FileServer() { released_ = true; }

void FileServer::WaitForRelease() const {
  while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void FileServer::Answer(const RecordedRequest& request, RawConnection& connection) {
  // Waits in 10 ms steps, so Release cuts the hold short.
  for (int waited = 0; waited < options_.holdMs && !released_; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Requests are numbered from 0 in arrival order; the atomic gives concurrent requests distinct
  // numbers. With misbehaveTimes 2, requests 0 and 1 misbehave and request 2 behaves.
  const int number = answered_++;
  const bool misbehave = number < options_.misbehaveTimes;
  // The default later_.fromRequest is 1 << 30, so without SetLaterVersion every request gets the
  // original content.
  const bool later = number >= later_.fromRequest;
  const std::string& content = later ? later_.content : content_;
  const std::string& etag = later ? later_.etag : options_.etag;
  const std::string& lastModified = later ? later_.lastModified : options_.lastModified;
  const Misbehaviour what = misbehave ? options_.misbehaviour : Misbehaviour::None;
  switch (what) {
    case Misbehaviour::Status404:
      connection.Write(HttpResponse(404, "<html>not found</html>"));
      return;
    case Misbehaviour::Status500:
      connection.Write(HttpResponse(500, "<html>busy</html>"));
      return;
    case Misbehaviour::Status416:
      connection.Write(HttpResponse(416, "", {"Content-Range: bytes */" + std::to_string(content.size())}));
      return;
    case Misbehaviour::Chunked: {
      // The content goes out in 7000-byte chunks, each preceded by its size in hex. For 20000
      // bytes the sizes are 1b58, 1b58 and 1770, followed by the empty chunk that ends the body.
      std::string chunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
      for (std::size_t at = 0; at < content.size(); at += 7000) {
        std::string piece = content.substr(at, 7000);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        chunks += size + piece + "\r\n";
      }
      connection.Write(chunks + "0\r\n\r\n");
      return;
    }
    case Misbehaviour::CloseDelimited:
      // HTTP/1.0 with no length: the client can only see the end of the body when the connection
      // closes.
      connection.Write("HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n" + content);
      connection.Close();
      return;
    default:
      break;
  }
  // If-Range names the version the client began: another one is sent whole.
  const std::string ifRange = request.Header("If-Range");
  // The range is honoured when no If-Range is sent, when ignoreIfRange is set, or when If-Range
  // matches the current ETag or Last-Modified. An empty validator never matches.
  const bool sameVersion = ifRange.empty() || options_.ignoreIfRange || (!etag.empty() && ifRange == etag) ||
                           (!lastModified.empty() && ifRange == lastModified);

  std::size_t first = 0;
  std::size_t last = content.empty() ? 0 : content.size() - 1;
  bool ranged = options_.ranges && what != Misbehaviour::IgnoreRange && sameVersion &&
                ParseRange(request.Header("Range"), content.size(), first, last) && !content.empty();
  // ParseRange may have written first and last before it failed, so the full span is restored.
  if (!ranged) {
    first = 0;
    last = content.empty() ? 0 : content.size() - 1;
  }
  // A start at or past the end gets 416. With 100 bytes, "bytes=100-" clamps last to 99 but first
  // stays 100.
  if (ranged && first >= content.size()) {
    connection.Write(HttpResponse(416, "", {"Content-Range: bytes */" + std::to_string(content.size())}));
    return;
  }
  std::string body = content.empty() ? std::string() : content.substr(first, last - first + 1);
  std::string head = ranged
                         ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) +
                               "-" + std::to_string(last) + "/" + std::to_string(content.size()) + "\r\n"
                         : std::string("HTTP/1.1 200 OK\r\n");
  // Accept-Ranges is sent whenever ranges are enabled, even on a 200.
  if (options_.ranges) head += "Accept-Ranges: bytes\r\n";
  if (!etag.empty()) head += "ETag: " + etag + "\r\n";
  if (!lastModified.empty()) head += "Last-Modified: " + lastModified + "\r\n";
  // Content-Length is always the full body's size, so ShortBody and ResetAfter announce more bytes
  // than they send.
  head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  if (what == Misbehaviour::SlowHeaders) {
    // The status line, then one header line at a time: never a long silence,
    // but the whole block takes longer than a short no-data time-out.
    std::size_t lineEnd = head.find("\r\n") + 2;
    // A failed write means the client is gone, so the handler stops instead of sleeping on.
    if (!connection.Write(head.substr(0, lineEnd))) return;
    for (int i = 0; i < options_.slowHeaderLines; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(options_.slowHeaderGapMs));
      if (!connection.Write("X-Slow: " + std::to_string(i) + "\r\n")) return;
    }
    head = head.substr(lineEnd);
  }
  if (!connection.Write(head)) return;

  switch (what) {
    case Misbehaviour::ShortBody:
      connection.Write(body.substr(0, std::min(options_.afterBytes, body.size())));
      connection.Close();
      return;
    case Misbehaviour::ResetAfter:
      connection.Write(body.substr(0, std::min(options_.afterBytes, body.size())));
      connection.Close();
      return;
    case Misbehaviour::Stall:
      // Stall sends at most 16 body bytes, then closes only after release.
      connection.Write(body.substr(0, std::min<std::size_t>(16, body.size())));
      WaitForRelease();
      connection.Close();
      return;
    case Misbehaviour::HoldMidBody: {
      // afterBytes is clamped to the body, so a hold past the end sends the whole body before
      // waiting.
      const std::size_t held = std::min(options_.afterBytes, body.size());
      if (!connection.Write(body.substr(0, held))) return;
      WaitForRelease();
      connection.Write(body.substr(held));
      return;
    }
    case Misbehaviour::Trickle: {
      // Sends rate/20 bytes every 50 ms, about the configured rate per second: 2000 B/s gives 100
      // bytes per step. The step is at least 1, so a rate of 0 trickles one byte each 50 ms.
      std::size_t step = std::max(1, options_.trickleBytesPerSecond / 20);
      // Release stops the loop, and the rest of the body is never sent.
      for (std::size_t sent = 0; sent < body.size() && !released_; sent += step) {
        if (!connection.Write(body.substr(sent, step))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return;
    }
    default:
      // None, IgnoreRange and SlowHeaders send the body whole.
      connection.Write(body);
      return;
  }
}

}  // namespace lumiq::test
