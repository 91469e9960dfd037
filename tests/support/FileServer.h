#pragma once
// A file server for download tests, on the raw HTTP server: it serves one
// content with or without range support and misbehaves on command for the
// first N requests: body shorter than announced, connection reset after some
// bytes, stall, slow trickle, an error status, or a range ignored. A stall or
// a hold lasts until the test releases it, never ending by itself.
#include <atomic>
#include <string>

#include "tests/support/RawHttpServer.h"

namespace lumiq::test {

enum class Misbehaviour {
  None,
  ShortBody,
  ResetAfter,
  Stall,        // the first bytes, then silence until released; then the connection closes
  Trickle,      // the body at trickleBytesPerSecond, cut off when released
  HoldMidBody,  // afterBytes of the body, then silence until released; then the rest
  Status404,
  Status500,
  Status416,
  IgnoreRange,
  Chunked,         // no length: the body in chunks
  CloseDelimited,  // no length: the body until the connection closes
  SlowHeaders,     // the header block a line at a time: slowHeaderLines lines, slowHeaderGapMs apart
};

struct FileServerOptions {
  bool ranges = true;
  Misbehaviour misbehaviour = Misbehaviour::None;
  std::size_t afterBytes = 0;    // for ShortBody, ResetAfter and HoldMidBody
  int misbehaveTimes = 1 << 30;  // requests that misbehave before the server behaves
  int trickleBytesPerSecond = 0;
  int holdMs = 0;            // every answer waits this long before its first byte
  std::string etag;          // sent as ETag when not empty; a different If-Range gets the whole file
  std::string lastModified;  // sent as Last-Modified when not empty
  int slowHeaderLines = 8;
  int slowHeaderGapMs = 300;
  bool ignoreIfRange = false;  // as some caches do: a range of whatever version is there now
};

// Another version of the file, served from the given request on (counting from 0).
struct LaterVersion {
  int fromRequest = 1;
  std::string content;
  std::string etag;
  std::string lastModified;
};

class FileServer final {
 public:
  FileServer(std::string content, FileServerOptions options = {});
  ~FileServer();
  // Before the first request.
  void SetLaterVersion(LaterVersion later) { later_ = std::move(later); }

  std::string Url(const std::string& path = "/media/v.f1020.mp3") const { return server_.Url(path); }
  std::vector<RecordedRequest> Requests() const { return server_.Requests(); }
  int ConnectionsAccepted() const { return server_.ConnectionsAccepted(); }
  const std::string& Content() const { return content_; }
  void Release() { released_ = true; }  // ends holds, stalls and trickles

 private:
  void Answer(const RecordedRequest& request, RawConnection& connection);
  void WaitForRelease() const;

  std::string content_;
  FileServerOptions options_;
  LaterVersion later_{1 << 30, {}, {}, {}};
  std::atomic<int> answered_{0};
  std::atomic<bool> released_{false};
  RawHttpServer server_;
};

// Content of a given size whose bytes depend on their position, so a shifted
// or repeated piece never passes for the right one.
std::string PatternContent(std::size_t size);

}  // namespace lumiq::test
