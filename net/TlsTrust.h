#pragma once
// Which certificates the HTTP clients trust: the system's store, plus the CA
// certificates compiled into the program (or handed over by a test). Nothing
// is ever trusted through the environment.
#include <string>

// A curl easy handle, declared as <curl/curl.h> does, so that this header
// does not bring curl to the layers above net/.
typedef void CURL;

namespace lumiq {

// PEM text of CA certificates trusted besides the system's store, for every
// TLS connection made after the call. Set once at start-up by main, or by a test.
void TrustExtraCertificates(std::string pem);

// Verifies peer and host against the system's CA certificates and the extra
// ones as they are when a TLS connection is made: read from disk at the first
// one, not again for every exchange, and added to each connection's own store.
// A connection that resumes an earlier TLS session is not checked again: the
// session carries the check it passed.
void ApplyTlsTrust(CURL* handle);

// How many CA certificates a TLS connection made now is checked against (the
// certificate directory's, looked up by hash, not counted).
int TrustedCertificateCount();

}  // namespace lumiq
