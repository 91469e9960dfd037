#pragma once
// One HTTP exchange through a request object: the site's pages and its
// lesson API. Callers usually give only the address and read the body.
#include <optional>

#include "net/Cancellation.h"
#include "net/RequestObject.h"
#include "text/Text.h"

namespace lumiq {

// The seventeen parameters in their documented order. Pointers are in/out and
// out parameters; null means "not given".
struct WebRequestParams {
  Text url;
  int method = 0;  // index into GET POST HEAD PUT OPTIONS DELETE TRACE CONNECT; others are GET
  Text postText;
  Text* cookies = nullptr;  // given: sent as "Cookie", and merged on return
  Text* newCookies = nullptr;
  Text* headers = nullptr;  // extra lines separated by CRLF; completed with the defaults
  Text* responseHeaders = nullptr;
  long* status = nullptr;
  bool noRedirect = false;
  ByteSet postBytes;  // sent instead of postText when not empty
  Text proxy;
  int timeoutSeconds = 0;  // -1: the object's own; below 1: 15 s
  Text proxyUser;
  Text proxyPassword;
  std::optional<int> proxyAuthMode;  // 1 (also when not given): Basic
  RequestObject* requestObject = nullptr;
  std::optional<bool> autoMergeCookies;  // not given: true
  // Not one of the seventeen: lets another thread end the exchange at once.
  Cancellation* cancel = nullptr;
};

// The response body; empty when the exchange failed or the body was empty.
ByteSet WebRequest(const WebRequestParams& params);

// The method name of a method index (out-of-range indexes are GET).
const char* MethodName(int method);

// Completes a request header text with the default lines that it lacks
// (searches are case-sensitive); `userAgent` empty adds no User-Agent line.
void CompleteRequestHeaders(Text& headers, const Text& url, int method, std::string_view userAgent);

}  // namespace lumiq
