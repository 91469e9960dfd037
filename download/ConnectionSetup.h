#pragma once
// One connection of a download task as curl sees it: the options it is set up
// with (address, protocols, time-outs, FTP mode, the byte range and its
// If-Range) and what curl knows of its final answer afterwards.
#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "download/AnswerCheck.h"
#include "download/TaskDescription.h"
#include "net/CurlEasy.h"

namespace lumiq {

// The part of the file a connection asks for.
struct RangeRequest {
  std::int64_t from = 0;
  std::int64_t end = -1;  // exclusive; -1: to the end of the file
  std::string ifRange;    // the version the file was begun with; empty: none is sent
};

// Sets every option of a task's connection but its callbacks. `headers`
// holds the request's header lines while the connection runs.
void SetUpConnection(CURL* easy, CurlHeaderList& headers, const TaskDescription& description,
                     const NetworkOptions& options, CURLSH* share, const RangeRequest& request);

// What the connection's final answer said, from curl's information and the
// final answer's headers (never those of a redirect or a 1xx).
AnswerFacts ReadAnswerFacts(CURL* easy, bool ftp, int curlResult);

}  // namespace lumiq
