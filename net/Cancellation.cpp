/*
 * Cancels by raising a flag that exchange loops check and by waking the multi handle an exchange
 * is blocked on.
 */
#include "net/Cancellation.h"

#include <curl/curl.h>

namespace lumiq {

void Cancellation::Cancel() {
  // The flag is set before the wake, so the woken loop sees it at its next check.
  cancelled_ = true;
  std::lock_guard guard(lock_);
  if (waiting_) curl_multi_wakeup(waiting_);
}

void Cancellation::Attach(CURLM* multi) {
  std::lock_guard guard(lock_);
  waiting_ = multi;
}

void Cancellation::Detach() {
  std::lock_guard guard(lock_);
  waiting_ = nullptr;
}

}  // namespace lumiq
