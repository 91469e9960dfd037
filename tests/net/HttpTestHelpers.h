#pragma once
// Small helpers shared by the HTTP client tests.
#include <string>

#include "tests/support/RawHttpServer.h"
#include "text/Text.h"

namespace lumiq::test {

inline std::string Body(const ByteSet& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A handler that answers every request with the same raw response.
inline RawHttpServer::Handler Answer(std::string response) {
  return [response](const RecordedRequest&, RawConnection& connection) { connection.Write(response); };
}

}  // namespace lumiq::test
