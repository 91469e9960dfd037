#pragma once
// The operations of the scriptable HTTP request component that WebRequest
// calls, in the order it calls them. One object carries one exchange at a
// time and keeps its connection between exchanges.
#include <memory>

#include "net/Cancellation.h"
#include "text/Text.h"

namespace lumiq {

class RequestObject {
 public:
  // "SetProxy" setting that names a proxy server.
  static constexpr int kProxySettingProxy = 2;
  // "Option" indexes.
  static constexpr int kOptionSslErrorIgnoreFlags = 4;
  static constexpr int kOptionEnableRedirects = 6;

  virtual ~RequestObject() = default;

  // Time-outs in milliseconds: name resolution, connect, send, receive.
  virtual void SetTimeouts(long resolveMs, long connectMs, long sendMs, long receiveMs) = 0;
  virtual void SetProxy(int setting, const Text& proxy) = 0;
  // False (and nothing set) for a name the component refuses, such as an empty one.
  virtual bool SetRequestHeader(const Text& name, const Text& value) = 0;
  virtual bool Open(const Text& method, const Text& url, bool async) = 0;
  virtual void Option(int index, long value) = 0;
  virtual bool Send(const Text& body) = 0;
  virtual bool Send(const ByteSet& body) = 0;
  virtual ByteSet ResponseBody() = 0;
  virtual Text GetAllResponseHeaders() = 0;
  virtual long Status() = 0;

  // Not the component's: the exchanges sent from now on end at once when it is cancelled.
  virtual void SetCancellation(Cancellation* /*cancel*/) {}
};

// A request object over curl; null when none can be made.
std::unique_ptr<RequestObject> CreateRequestObject();

}  // namespace lumiq
