#pragma once
// RAII over a curl easy handle and a curl header list, and one exchange
// performed on a handle with the limits every exchange of ours has.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/Cancellation.h"
#include "text/Text.h"

namespace lumiq {

class CurlHeaderList final {
 public:
  CurlHeaderList() = default;
  ~CurlHeaderList() { curl_slist_free_all(list_); }
  CurlHeaderList(const CurlHeaderList&) = delete;
  CurlHeaderList& operator=(const CurlHeaderList&) = delete;

  // A header with an empty value is written "Name;", which curl sends as "Name:".
  void Add(std::string_view name, std::string_view value);
  void AddLine(const std::string& line);
  curl_slist* Get() const { return list_; }
  bool Empty() const { return list_ == nullptr; }
  void Clear();

 private:
  curl_slist* list_ = nullptr;
};

class CurlEasy final {
 public:
  CurlEasy();  // Valid() is false when curl could not make a handle
  ~CurlEasy();
  CurlEasy(const CurlEasy&) = delete;
  CurlEasy& operator=(const CurlEasy&) = delete;

  bool Valid() const { return handle_ != nullptr; }
  CURL* Get() const { return handle_; }
  // The multi handle an exchange on this handle waits on; it holds the
  // connections kept between exchanges.
  // Made on first use: the engine drives its handles on a multi handle of its own.
  CURLM* Multi();

  // Clears every option (live connections are kept) and sets what every
  // exchange of ours has: no proxy unless one is set later (never the
  // environment's), http and https only, verified certificates.
  void ResetOptions();

 private:
  CURL* handle_ = nullptr;
  CURLM* multi_ = nullptr;
};

struct TransferLimits {
  std::chrono::milliseconds connect{10000};
  std::chrono::milliseconds idle{20000};  // no byte sent or received for this long ends it
  std::chrono::milliseconds total{0};     // 0: no limit
  std::size_t maxBody = 64u << 20;
};

struct TransferResult {
  bool completed = false;
  long status = 0;
  ByteSet body;
  std::string statusLine;                // of the final response
  std::vector<std::string> headerLines;  // of the final response, without the status line
};

// Performs the exchange configured on the handle. A body past the limit, a
// stall, a cancellation or any transport error ends it as not completed, with
// an empty body.
TransferResult PerformTransfer(CurlEasy& easy, const TransferLimits& limits, Cancellation* cancel = nullptr);

}  // namespace lumiq
