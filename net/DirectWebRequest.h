#pragma once
// The second HTTP client: the announcement page and its picture. It takes
// the agent from the header text, bypasses caches, returns the raw response
// header block, and bounds every exchange in time.
#include <optional>

#include "net/Cancellation.h"
#include "text/Text.h"

namespace lumiq {

// The eleven parameters in their documented order. Pointers are in/out and
// out parameters; null means "not given".
struct DirectWebRequestParams {
  Text url;
  int method = 0;
  Text postText;
  Text* cookies = nullptr;  // given: our cookie handling is off; a non-empty text is sent
  Text* newCookies = nullptr;
  Text* headers = nullptr;
  Text* responseHeaders = nullptr;
  bool noRedirect = false;
  ByteSet* postBytes = nullptr;  // filled from postText for methods other than GET
  Text proxy;
  std::optional<bool> autoMergeCookies;
  // Not one of the eleven: lets another thread end the exchange at once.
  Cancellation* cancel = nullptr;
};

ByteSet DirectWebRequest(const DirectWebRequestParams& params);

// The agent the request goes out with: the header text's User-Agent, or the default.
Text DirectRequestAgent(const Text& headers);

}  // namespace lumiq
