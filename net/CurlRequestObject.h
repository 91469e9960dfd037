/*
 * Request object over one curl easy handle, kept for the object's life so its connection can serve
 * later exchanges. Timeouts and proxy persist across exchanges, the header lists and content-type
 * flag last until the next send, and opened_ lets exactly one Send follow each Open.
 */
#pragma once
#include "net/CurlEasy.h"
#include "net/RequestObject.h"

namespace lumiq {

class CurlRequestObject final : public RequestObject {
 public:
  CurlRequestObject() = default;
  bool Valid() const { return easy_.Valid(); }

  void SetTimeouts(long resolveMs, long connectMs, long sendMs, long receiveMs) override;
  void SetProxy(int setting, const Text& proxy) override;
  bool SetRequestHeader(const Text& name, const Text& value) override;
  bool Open(const Text& method, const Text& url, bool async) override;
  void Option(int index, long value) override;
  bool Send(const Text& body) override;
  bool Send(const ByteSet& body) override;
  ByteSet ResponseBody() override;
  Text GetAllResponseHeaders() override;
  long Status() override;
  void SetCancellation(Cancellation* cancel) override { cancel_ = cancel; }

 private:
  bool Perform(const ByteSet& body);

  CurlEasy easy_;
  // Kept on the object across exchanges, as the component keeps them.
  TransferLimits limits_{std::chrono::milliseconds(60000), std::chrono::milliseconds(30000)};
  Text proxy_;
  // Gathered for the exchange being prepared, cleared when it is sent.
  CurlHeaderList headers_;
  CurlHeaderList proxyHeaders_;
  // Set when the caller gives Content-Type, so the empty Content-Type line is not added.
  bool hasContentType_ = false;
  Text method_;
  Text url_;
  bool opened_ = false;
  bool followRedirects_ = true;
  long sslErrorIgnoreFlags_ = 0;
  TransferResult response_;
  // Not owned; the caller keeps it alive while exchanges run.
  Cancellation* cancel_ = nullptr;
};

}  // namespace lumiq
