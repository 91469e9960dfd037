/*
 * Sends one HTTP request through a request object and returns the response body. WebRequest uses
 * the caller's request object or makes one that it owns for the call. It applies the timeout,
 * proxy and redirect settings, opens the address, then completes the header text with
 * CompleteRequestHeaders. It sets the Cookie header and each header line, sends, and hands back
 * headers, status and the cookies the response set.
 */
#include "net/WebRequest.h"

#include "net/Cookies.h"
#include "text/Base64.h"
#include "text/TextPieces.h"
#include "text/TextSearch.h"

namespace lumiq {
namespace {

constexpr const char* kMethods[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Out-of-range indexes fall back to 0, so 9 and -1 both give GET; every lookup into kMethods goes
// through here.
int NormalisedMethod(int method) { return method < 0 || method > 7 ? 0 : method; }

// Each line is put after a CRLF, so the text never ends with one; an empty text therefore gets its
// first line assigned directly instead.
void AppendLine(Text& headers, std::string_view line) {
  headers += "\r\n";
  headers += line;
}

// The address as the Referer's value: a control byte (CR and LF above all)
// would end the line there and let the address start a header of its own, so
// each is percent-escaped; spaces and every other byte stay as written.
Text RefererValue(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text value;
  value.reserve(url.size());
  for (char c : url) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      value += c;
      continue;
    }
    value += '%';
    // High nibble first, then low: CR (0x0D) becomes %0D and DEL (0x7F) becomes %7F.
    value += kHex[byte >> 4];
    value += kHex[byte & 0x0F];
  }
  return value;
}

}  // namespace

const char* MethodName(int method) { return kMethods[NormalisedMethod(method)]; }

void CompleteRequestHeaders(Text& headers, const Text& url, int method, std::string_view userAgent) {
  if (headers.empty())
    headers = "Accept: */*";
  else if (!Contains(headers, "Accept:"))
    AppendLine(headers, "Accept: */*");
  if (!Contains(headers, "Referer:")) AppendLine(headers, "Referer: " + RefererValue(url));
  if (!Contains(headers, "Accept-Language:")) AppendLine(headers, "Accept-Language: zh-cn");
  if (!userAgent.empty() && !Contains(headers, "User-Agent:"))
    AppendLine(headers, "User-Agent: " + Text(userAgent));
  if (NormalisedMethod(method) == 1) {
    // The lowercase name is folded first so the case-sensitive search below finds a caller's
    // lowercase line and no second Content-Type line is added.
    headers = ReplaceText(headers, "content-type", "Content-Type");
    if (!Contains(headers, "Content-Type:"))
      AppendLine(headers, "Content-Type: application/x-www-form-urlencoded");
  }
}

ByteSet WebRequest(const WebRequestParams& params) {
  const bool autoMerge = params.autoMergeCookies.value_or(true);
  const int method = NormalisedMethod(params.method);

  std::unique_ptr<RequestObject> created;
  RequestObject* object = params.requestObject;
  if (!object) {
    created = CreateRequestObject();
    object = created.get();
    if (!object) return {};  // nothing written
  }

  if (params.timeoutSeconds != -1) {
    // Below 1 second means 15000 ms, and 30 gives 30000 ms; the same value is used for all four
    // timeouts.
    long ms = params.timeoutSeconds < 1 ? 15000 : params.timeoutSeconds * 1000L;
    object->SetTimeouts(ms, ms, ms, ms);
  }
  if (!params.proxy.empty()) {
    object->SetProxy(RequestObject::kProxySettingProxy, params.proxy);
    if (!params.proxyUser.empty() && params.proxyAuthMode.value_or(1) == 1) {
      Text credentials = params.proxyUser + ":" + params.proxyPassword;
      object->SetRequestHeader("Proxy-Authorization", "Basic " + Base64Encode(ToBytes(credentials)));
    }
  }
  object->SetCancellation(params.cancel);
  object->Open(MethodName(method), params.url, false);
  // Certificate errors are never ignored: option 4 is not set.
  if (params.noRedirect) object->Option(RequestObject::kOptionEnableRedirects, 0);

  Text localHeaders;
  // A caller's header text is completed in place, so the caller sees the lines that were added.
  Text& headers = params.headers ? *params.headers : localHeaders;
  CompleteRequestHeaders(headers, params.url, method, kDefaultAgent);

  if (params.cookies) object->SetRequestHeader("Cookie", *params.cookies);
  for (const Text& line : Split(headers, "\r\n")) {
    // Skips empty pieces, such as the one a trailing CRLF leaves.
    if (line.empty()) continue;
    object->SetRequestHeader(HeaderName(line), HeaderValue(line));
  }

  if (!params.postBytes.empty())
    object->Send(params.postBytes);
  else
    object->Send(params.postText);

  ByteSet body = object->ResponseBody();
  Text responseHeaders = object->GetAllResponseHeaders();
  long status = object->Status();
  if (params.responseHeaders) *params.responseHeaders = responseHeaders;
  if (params.status) *params.status = status;

  Text received = ResponseCookies(responseHeaders);
  // The merge goes only into newCookies; *params.cookies itself stays as it was sent.
  if (autoMerge && params.cookies) {
    received = CookieMerge(*params.cookies, received);
  }
  if (params.newCookies) *params.newCookies = received;
  return body;
}

}  // namespace lumiq
