#pragma once
// A request object that records every call as a line of text, for the
// details the wire cannot show (time-out values, refused header lines).
#include <string>
#include <vector>

#include "net/RequestObject.h"

namespace lumiq::test {

class RecordingRequestObject final : public RequestObject {
 public:
  std::vector<std::string> calls;

  void SetTimeouts(long a, long b, long c, long d) override {
    calls.push_back("SetTimeouts " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
                    " " + std::to_string(d));
  }
  void SetProxy(int setting, const Text& proxy) override {
    calls.push_back("SetProxy " + std::to_string(setting) + " " + proxy);
  }
  bool SetRequestHeader(const Text& name, const Text& value) override {
    calls.push_back("SetRequestHeader [" + name + "] [" + value + "]");
    return !name.empty();
  }
  bool Open(const Text& method, const Text& url, bool async) override {
    calls.push_back("Open " + method + " " + url + (async ? " async" : ""));
    return true;
  }
  void Option(int index, long value) override {
    calls.push_back("Option " + std::to_string(index) + " " + std::to_string(value));
  }
  bool Send(const Text& body) override {
    calls.push_back("Send text [" + body + "]");
    return true;
  }
  bool Send(const ByteSet& body) override {
    calls.push_back("Send bytes [" + std::string(body.begin(), body.end()) + "]");
    return true;
  }
  ByteSet ResponseBody() override { return ToBytes("body"); }
  Text GetAllResponseHeaders() override { return "Set-Cookie: s=1; path=/\r\n"; }
  long Status() override { return 200; }
};

}  // namespace lumiq::test
