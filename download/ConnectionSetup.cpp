#include "download/ConnectionSetup.h"

#include <algorithm>

#include "net/EscapeAddress.h"
#include "net/UrlParts.h"
#include "text/TextSearch.h"

namespace lumiq {
namespace {

// curl reads this much at a time at least; a small buffer costs throughput.
constexpr long kMinimumBuffer = 512 * 1024;

enum FtpTransferType : int { kFtpBinary = 1, kFtpText = 2, kFtpByExtension = 3 };

// Text mode for FTP: asked for, or by an extension not in the binary list.
bool FtpTextMode(const TaskDescription& description) {
  if (description.ftpTransferType != kFtpByExtension) return description.ftpTransferType == kFtpText;
  Text lower = ToLowerAscii(description.url);
  long dot = FindLast(lower, ".");
  Text extension = dot > 0 ? lower.substr(static_cast<std::size_t>(dot - 1)) : Text();
  return extension.empty() ||
         !Contains("|" + ToLowerAscii(description.ftpBinaryTypes) + "|", "|" + extension + "|");
}

// The value of a header of the final answer, trimmed; empty when it has none.
std::string FinalHeader(CURL* easy, const char* name) {
  curl_header* header = nullptr;
  if (curl_easy_header(easy, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header || !header->value)
    return {};
  std::string value = header->value;
  std::size_t begin = value.find_first_not_of(" \t");
  std::size_t end = value.find_last_not_of(" \t\r\n");
  return begin == std::string::npos ? std::string() : value.substr(begin, end - begin + 1);
}

}  // namespace

void SetUpConnection(CURL* easy, CurlHeaderList& headers, const TaskDescription& description,
                     const NetworkOptions& options, CURLSH* share, const RangeRequest& request) {
  const Text url = EscapeAddress(description.url);
  const ParsedUrl address = ParseUrl(description.url);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  if (share) curl_easy_setopt(easy, CURLOPT_SHARE, share);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  // Media asked for over https never comes from plain http or ftp.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, address.IsSecure() ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, std::max<long>(kMinimumBuffer, options.receiveBufferBytes));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::max(1, description.connectTimeoutMs)));
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  if (address.IsFtp()) {
    curl_easy_setopt(easy, CURLOPT_USERNAME, description.ftpUser.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, description.ftpPassword.c_str());
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, FtpTextMode(description) ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_FILETIME, 1L);
    if (request.from > 0)
      curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(request.from));
    return;
  }
  std::string bytes = "bytes=" + std::to_string(request.from) + "-";
  if (request.end > 0) bytes += std::to_string(request.end - 1);
  headers.AddLine("Range: " + bytes);
  // A resumed or later range only if the file is still the one begun.
  if (!request.ifRange.empty()) headers.AddLine("If-Range: " + request.ifRange);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.Get());
}

AnswerFacts ReadAnswerFacts(CURL* easy, bool ftp, int curlResult) {
  AnswerFacts facts;
  facts.ftp = ftp;
  facts.curlResult = curlResult;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &facts.status);
  curl_off_t length = -1;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  facts.contentLength = length;
  if (ftp) {
    curl_off_t fileTime = -1;
    curl_easy_getinfo(easy, CURLINFO_FILETIME_T, &fileTime);
    facts.ftpFileTime = fileTime;
    return facts;
  }
  facts.hasContentRange =
      ParseContentRange(FinalHeader(easy, "Content-Range"), facts.rangeFirst, facts.rangeTotal);
  facts.etag = FinalHeader(easy, "ETag");
  facts.lastModified = FinalHeader(easy, "Last-Modified");
  return facts;
}

}  // namespace lumiq
