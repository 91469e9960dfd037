/*
 * Adapts curl to the request interface: setters and Open only record state, and Send builds all
 * curl options from it in Perform, runs one transfer on the reused easy handle and keeps the
 * result for ResponseBody, GetAllResponseHeaders and Status. Headers last for one exchange;
 * timeouts and proxy stay. Each Send needs its own Open before it.
 */
#include "net/CurlRequestObject.h"

#include <algorithm>

#include "net/EscapeAddress.h"
#include "net/UrlParts.h"
#include "text/TextPieces.h"
#include "text/TextSearch.h"

namespace lumiq {
namespace {

// The component's certificate error flags that option 4 can ignore.
constexpr long kIgnoreUnknownCa = 0x0100;
constexpr long kIgnoreCertDateInvalid = 0x2000;
constexpr long kIgnoreCertCnInvalid = 0x1000;

// Zero or a negative value counts as 1 ms.
std::chrono::milliseconds AtLeastOneMs(long ms) { return std::chrono::milliseconds(std::max(ms, 1L)); }

}  // namespace

std::unique_ptr<RequestObject> CreateRequestObject() {
  auto object = std::make_unique<CurlRequestObject>();
  if (!object->Valid()) return nullptr;
  return object;
}

void CurlRequestObject::SetTimeouts(long resolveMs, long connectMs, long sendMs, long receiveMs) {
  // For example (0, 60000, 30000, 45000) gives connect 60001 ms and idle 45000 ms.
  limits_.connect = AtLeastOneMs(resolveMs) + AtLeastOneMs(connectMs);
  limits_.idle = std::max(AtLeastOneMs(sendMs), AtLeastOneMs(receiveMs));
}

void CurlRequestObject::SetProxy(int setting, const Text& proxy) {
  // An empty proxy, passed to curl, turns proxy use off, environment variables included.
  proxy_ = setting == kProxySettingProxy ? proxy : Text();
}

bool CurlRequestObject::SetRequestHeader(const Text& name, const Text& value) {
  // A colon in the name or a line break anywhere could split the text into extra header lines.
  if (name.empty() || name.find_first_of(":\r\n") != Text::npos || value.find_first_of("\r\n") != Text::npos)
    return false;
  // Proxy credentials go to the proxy only, also in a CONNECT tunnel.
  Text lower = ToLowerAscii(name);
  if (lower == "proxy-authorization") {
    proxyHeaders_.Add(name, value);
    return true;
  }
  headers_.Add(name, value);
  if (lower == "content-type") hasContentType_ = true;
  return true;
}

bool CurlRequestObject::Open(const Text& method, const Text& url, bool /*async: always synchronous*/) {
  if (!easy_.Valid() || method.empty() || url.empty()) return false;
  method_ = method;
  url_ = url;
  opened_ = true;
  // Redirects and certificate flags return to their defaults each exchange; headers already set
  // stay.
  followRedirects_ = true;
  sslErrorIgnoreFlags_ = 0;
  response_ = TransferResult{};
  return true;
}

void CurlRequestObject::Option(int index, long value) {
  if (index == kOptionEnableRedirects) followRedirects_ = value != 0;
  if (index == kOptionSslErrorIgnoreFlags) sslErrorIgnoreFlags_ = value;
}

bool CurlRequestObject::Send(const Text& body) { return Perform(ToBytes(body)); }

bool CurlRequestObject::Send(const ByteSet& body) { return Perform(body); }

bool CurlRequestObject::Perform(const ByteSet& body) {
  if (!opened_) return false;
  // Cleared first, so even a failed transfer needs a new Open.
  opened_ = false;
  easy_.ResetOptions();
  CURL* handle = easy_.Get();
  const Text url = EscapeAddress(url_);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  // An https address is never redirected to plain http.
  if (ParseUrl(url_).IsSecure()) curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_PROXY, proxy_.c_str());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, followRedirects_ ? 1L : 0L);
  // Either ignore flag turns off the peer check; a mismatched name turns off only the host check.
  if (sslErrorIgnoreFlags_ & (kIgnoreUnknownCa | kIgnoreCertDateInvalid))
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
  if (sslErrorIgnoreFlags_ & kIgnoreCertCnInvalid) curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);

  headers_.AddLine("Expect:");                              // no 100-continue round trip for larger bodies
  if (!hasContentType_) headers_.AddLine("Content-Type:");  // only the caller's type, never curl's
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers_.Get());
  // Separate lists send headers_ to the server only and proxyHeaders_ to the proxy only.
  curl_easy_setopt(handle, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
  curl_easy_setopt(handle, CURLOPT_PROXYHEADER, proxyHeaders_.Get());

  if (method_ == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  } else if (!body.empty() || method_ == "POST") {
    // An empty POST still goes out with zero length; curl does not copy the body, which outlives
    // the transfer.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
  }
  if (method_ != "GET" && method_ != "POST" && method_ != "HEAD") {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method_.c_str());
  } else if (method_ == "GET" && !body.empty()) {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "GET");
  }

  response_ = PerformTransfer(easy_, limits_, cancel_);
  headers_.Clear();
  proxyHeaders_.Clear();
  hasContentType_ = false;
  return response_.completed;
}

ByteSet CurlRequestObject::ResponseBody() { return response_.body; }

Text CurlRequestObject::GetAllResponseHeaders() {
  Text headers;
  // No status line or closing blank line is added.
  for (const std::string& line : response_.headerLines) headers += line + "\r\n";
  return headers;
}

long CurlRequestObject::Status() { return response_.status; }

}  // namespace lumiq
