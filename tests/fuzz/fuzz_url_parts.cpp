/*
 * Feeds any bytes as an address through the URL helpers; each call must return without crashing
 * and keep the shapes the checks below require.
 */
#include "net/DirectWebRequest.h"
#include "net/UrlParts.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string address(reinterpret_cast<const char*>(data), size);
  lumiq::Text host = lumiq::UrlHost(address);
  FUZZ_CHECK(host.size() <= lumiq::UrlHost(address, true).size());
  // Only run for crashes; the port it returns is not checked.
  lumiq::UrlPort(address);
  lumiq::Text path = lumiq::UrlPath(address);
  FUZZ_CHECK(!path.empty() && path.front() == '/');
  // An agent never carries a line break into a request.
  lumiq::Text agent = lumiq::DirectRequestAgent(address);
  FUZZ_CHECK(agent.find_first_of("\r\n") == lumiq::Text::npos);
  return 0;
}
