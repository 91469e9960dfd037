#pragma once
// Which certificates the HTTP clients trust: the system's store, plus the CA
// certificates compiled into the program (or handed over by a test). Nothing
// is ever trusted through the environment.
#include <memory>
#include <string>

// A curl easy handle, declared as <curl/curl.h> does, so that this header
// does not bring curl to the layers above net/.
typedef void CURL;

namespace lumiq {

// The certificates a TLS connection is checked against, read once per process.
struct TrustedStore;

// PEM text of CA certificates trusted besides the system's store, for every
// handle configured after the call. Set once at start-up by main, or by a test.
void TrustExtraCertificates(std::string pem);

// Verifies peer and host against the system's CA certificates and the extra
// ones, read from disk once and added to each connection's own store. The
// handle refers to the returned certificates: keep them as long as the handle.
std::shared_ptr<const TrustedStore> ApplyTlsTrust(CURL* handle);

}  // namespace lumiq
