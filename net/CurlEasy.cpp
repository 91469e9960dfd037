/*
 * Wraps curl easy and multi handles and runs one transfer at a time on them. A TransferState
 * shared through the callbacks' user pointers collects the body, the final response's status line
 * and headers, and the idle state. RunToCompletion drives the handle on its multi handle and can
 * be woken by a Cancellation. PerformTransfer installs the callbacks and limits on every call,
 * then reports the result only when curl ends with success.
 */
#include "net/CurlEasy.h"

#include "net/IdleTracker.h"
#include "net/TlsTrust.h"

namespace lumiq {
namespace {

void InitialiseCurlOnce() {
  // A function-local static is initialised once even when several threads arrive together. A
  // failed init shows up later as a handle that cannot be made.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

struct TransferState {
  TransferResult* result;
  const TransferLimits* limits;
  bool bodyTooLarge = false;
  IdleTracker idle;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  std::size_t bytes = size * count;
  ByteSet& body = state->result->body;
  if (body.size() + bytes > state->limits->maxBody) {
    state->bodyTooLarge = true;
    // Returning fewer bytes than were delivered makes curl fail the transfer with a write error,
    // so PerformTransfer returns an empty result.
    return 0;  // ends the transfer
  }
  body.insert(body.end(), data, data + bytes);
  return bytes;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  std::size_t bytes = size * count;
  std::string line(data, bytes);
  state->idle.Touch();  // header bytes count as activity too
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  TransferResult& result = *state->result;
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response begins (after a redirect or a 1xx): only the last one counts.
    result.statusLine = line;
    result.headerLines.clear();
    result.body.clear();
  } else if (!line.empty()) {
    result.headerLines.push_back(line);
  }
  return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto* state = static_cast<TransferState*>(user);
  // A non-zero return aborts the transfer.
  return state->idle.Expired(down, up) ? 1 : 0;
}

// Drives the handle on its multi handle until it ends or is cancelled.
CURLcode RunToCompletion(CurlEasy& easy, Cancellation* cancel) {
  CURLM* multi = easy.Multi();
  if (!multi || curl_multi_add_handle(multi, easy.Get()) != CURLM_OK) return CURLE_FAILED_INIT;
  // Attached only after the handle is added, so a Cancel from another thread wakes a poll that is
  // actually waiting.
  if (cancel) cancel->Attach(multi);
  // Stays CURLE_ABORTED_BY_CALLBACK when the loop ends through cancellation before curl reports
  // the handle done.
  CURLcode code = CURLE_ABORTED_BY_CALLBACK;
  for (bool done = false; !done && !(cancel && cancel->Cancelled());) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy.Get()) {
        code = message->data.result;
        done = true;
      }
    }
    // Waits at most a second. curl_multi_wakeup from Cancel ends the wait early, and the loop head
    // then sees the flag.
    if (!done) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // Detached before the handle leaves the multi handle, so Cancel never wakes a multi handle that
  // is no longer waited on.
  if (cancel) cancel->Detach();
  // The easy handle is removed so it can be added again for the next exchange. The multi handle
  // keeps its connections.
  curl_multi_remove_handle(multi, easy.Get());
  return code;
}

}  // namespace

void CurlHeaderList::Add(std::string_view name, std::string_view value) {
  std::string line(name);
  line += value.empty() ? ";" : ": " + std::string(value);
  AddLine(line);
}

void CurlHeaderList::AddLine(const std::string& line) {
  // curl_slist_append returns null on failure and leaves the old list intact, so the list is
  // replaced only on success and is never lost.
  if (curl_slist* grown = curl_slist_append(list_, line.c_str())) list_ = grown;
}

void CurlHeaderList::Clear() {
  curl_slist_free_all(list_);
  list_ = nullptr;
}

CurlEasy::CurlEasy() {
  InitialiseCurlOnce();
  handle_ = curl_easy_init();
  if (handle_) ResetOptions();
}

CURLM* CurlEasy::Multi() {
  if (!multi_) multi_ = curl_multi_init();
  return multi_;
}

CurlEasy::~CurlEasy() {
  // The easy handle goes first: it may still be attached to the multi handle.
  if (handle_) curl_easy_cleanup(handle_);
  if (multi_) curl_multi_cleanup(multi_);
}

void CurlEasy::ResetOptions() {
  curl_easy_reset(handle_);
  // An empty proxy string turns off proxy use, including proxies named in environment variables.
  curl_easy_setopt(handle_, CURLOPT_PROXY, "");  // never a proxy from the environment
  curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, 10L);
  // Keeps curl from using signals, which matters when transfers run on worker threads.
  curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
  // An abandoned name lookup is not waited for when the handle goes.
  curl_easy_setopt(handle_, CURLOPT_QUICK_EXIT, 1L);
  ApplyTlsTrust(handle_);
}

TransferResult PerformTransfer(CurlEasy& easy, const TransferLimits& limits, Cancellation* cancel) {
  TransferResult result;
  TransferState state{&result, &limits, false, IdleTracker(limits.idle)};
  CURL* handle = easy.Get();
  // Callbacks are set on every call because ResetOptions clears them. Their user data is this
  // call's state, which lives only on this stack frame.
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);
  // Progress reporting must be switched on, or the idle check in OnProgress is never called.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  // A total of 0 means no limit to curl as well.
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));

  CURLcode code = RunToCompletion(easy, cancel);
  // Any failure, including a body over the limit or a stall, discards whatever was received and
  // returns completed false.
  if (code != CURLE_OK) return TransferResult{};
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
  result.completed = true;
  return result;
}

}  // namespace lumiq
