#include "net/DirectWebRequest.h"

#include "net/Cookies.h"
#include "net/CurlEasy.h"
#include "net/EscapeAddress.h"
#include "net/UrlParts.h"
#include "net/WebRequest.h"
#include "text/TextPieces.h"
#include "text/TextSearch.h"
#include "text/TextSpaces.h"

namespace lumiq {
namespace {

constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// An exchange that hangs would hold up start-up: these bound every one.
const TransferLimits kDirectLimits{std::chrono::seconds(10), std::chrono::seconds(20),
                                   std::chrono::seconds(60)};

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

Text HeaderBlock(const TransferResult& result) {
  if (!result.completed) return {};
  Text block = result.statusLine + "\r\n";
  for (const std::string& line : result.headerLines) block += line + "\r\n";
  return block + "\r\n";
}

}  // namespace

Text DirectRequestAgent(const Text& headers) {
  if (!Contains(headers, "User-Agent:", true)) return Text(kDefaultAgent);
  Text agent = Trim(TextBetween(headers + "\r\n", "User-Agent:", "\r\n"));
  if (agent.empty()) agent = HeaderValue(headers);
  // The value after the text's first colon may run over several lines: an
  // agent never carries a line break into the request.
  return Trim(agent.substr(0, agent.find_first_of("\r\n")));
}

ByteSet DirectWebRequest(const DirectWebRequestParams& params) {
  const bool autoMerge = params.autoMergeCookies.value_or(true);
  const int method = params.method < 0 || params.method > 7 ? 0 : params.method;
  Text localHeaders;
  Text& headers = params.headers ? *params.headers : localHeaders;
  const Text agent = DirectRequestAgent(headers);
  const bool secure = ParseUrl(params.url).IsSecure();

  CurlEasy easy;
  if (!easy.Valid()) return {};
  CURL* handle = easy.Get();

  // The request goes to the host, port and path the address splits into.
  Text target = EscapeAddress(Text(secure ? "https://" : "http://") + UrlHost(params.url) + ":" +
                              std::to_string(UrlPort(params.url)) + UrlPath(params.url));
  curl_easy_setopt(handle, CURLOPT_URL, target.c_str());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(handle, CURLOPT_PROXY, params.proxy.c_str());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, params.noRedirect ? 0L : 1L);
  // A secure request never falls back to plain http on a redirect.
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");

  CompleteRequestHeaders(headers, params.url, method, {});
  // A line break inside a line would start a header of the sender's choosing:
  // such a cookie text or line is not sent, as the request object refuses it.
  if (params.cookies && !params.cookies->empty() && !HasLineBreak(*params.cookies)) {
    headers += "\r\n";
    headers += Contains(*params.cookies, "Cookie:") ? *params.cookies : "Cookie: " + *params.cookies;
  }
  CurlHeaderList lines;
  for (const Text& line : Split(headers, "\r\n")) {
    if (!line.empty() && !HasLineBreak(line)) lines.AddLine(line);
  }
  // Caches are bypassed on the way, as a reload does.
  if (!Contains(headers, "Cache-Control:", true)) lines.AddLine("Cache-Control: no-cache");
  if (!Contains(headers, "Pragma:", true)) lines.AddLine("Pragma: no-cache");
  lines.AddLine("Expect:");
  if (!Contains(headers, "Content-Type:", true)) lines.AddLine("Content-Type:");  // never curl's own
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, lines.Get());

  ByteSet localBody;
  ByteSet& body = params.postBytes ? *params.postBytes : localBody;
  if (method != 0) {
    if (body.empty()) body = ToBytes(params.postText);
    if (method == 2) {
      curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    }
    if (method != 1 && method != 2) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, MethodName(method));
  }

  TransferResult result = PerformTransfer(easy, kDirectLimits, params.cancel);
  Text responseHeaders = HeaderBlock(result);
  if (params.responseHeaders) *params.responseHeaders = responseHeaders;

  Text received = ResponseCookies(responseHeaders);
  if (autoMerge && params.cookies) received = CookieMerge(*params.cookies, received);
  if (params.newCookies) *params.newCookies = received;
  return result.body;
}

}  // namespace lumiq
