#pragma once
// RAII over a curl share handle: connections, name lookups and TLS sessions
// kept between the exchanges of handles that use it, so one download after
// another reuses the connection to a server that allows it.
#include <curl/curl.h>

#include <mutex>

namespace lumiq {

class CurlShare final {
 public:
  CurlShare();
  ~CurlShare();
  CurlShare(const CurlShare&) = delete;
  CurlShare& operator=(const CurlShare&) = delete;

  // Null when curl could not make one; the handles then keep nothing.
  CURLSH* Get() const { return share_; }

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void Unlock(CURL*, curl_lock_data data, void* self);

  CURLSH* share_ = nullptr;
  std::mutex locks_[CURL_LOCK_DATA_LAST];
};

}  // namespace lumiq
