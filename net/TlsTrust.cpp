#include "net/TlsTrust.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace lumiq {
namespace {

using CertificateList = STACK_OF(X509);

// The certificates read once, added to each TLS context's own store: the
// contexts share no store, as curl writes its verification flags into the
// store of every context it sets up.
struct TrustedStore {
  TrustedStore() = default;
  ~TrustedStore() { sk_X509_pop_free(certificates, X509_free); }
  TrustedStore(const TrustedStore&) = delete;
  TrustedStore& operator=(const TrustedStore&) = delete;

  CertificateList* certificates = sk_X509_new_null();
  std::string directory;  // looked up by hash only when a chain needs it
  bool bundleRead = true;
};

void AddPemCertificates(CertificateList* certificates, const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                &BIO_free);
  if (!bio) return;
  while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    if (!sk_X509_push(certificates, certificate)) X509_free(certificate);
  }
}

// The system's CA certificates where this libcurl looks for them by default,
// plus the extra ones. Reading the bundle costs 16-23 ms, which curl would
// otherwise pay again for every TLS connection of a new exchange. A bundle
// that cannot be read leaves fewer certificates trusted, never more.
std::shared_ptr<TrustedStore> MakeStore(const std::string& extraPem) {
  // libcurl's built-in places, asked of a handle of their own (no signal
  // handling: its clean-up must not touch the process's SIGPIPE).
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> fresh(curl_easy_init(), &curl_easy_cleanup);
  if (!fresh) return nullptr;
  curl_easy_setopt(fresh.get(), CURLOPT_NOSIGNAL, 1L);
  char* bundle = nullptr;
  char* directory = nullptr;
  curl_easy_getinfo(fresh.get(), CURLINFO_CAINFO, &bundle);
  curl_easy_getinfo(fresh.get(), CURLINFO_CAPATH, &directory);
  auto made = std::make_shared<TrustedStore>();
  if (!made->certificates) return nullptr;
  if (bundle) {
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> read(X509_STORE_new(), &X509_STORE_free);
    CertificateList* system =
        read && X509_STORE_load_file(read.get(), bundle) ? X509_STORE_get1_all_certs(read.get()) : nullptr;
    if (system) {
      sk_X509_pop_free(made->certificates, X509_free);
      made->certificates = system;
    } else {
      made->bundleRead = false;
    }
  }
  if (directory) made->directory = directory;
  if (!extraPem.empty()) AddPemCertificates(made->certificates, extraPem);
  ERR_clear_error();  // the end of the PEM text, a missing bundle: nothing for the next caller of OpenSSL
  return made;
}

// The program-wide certificates: read on first use, read again after the
// extra certificates change and once a day (as curl keeps its own cache), so
// a system update reaches a program left running.
struct SharedTrust {
  std::mutex lock;
  std::string extraPem;
  std::shared_ptr<const TrustedStore> store;
  std::chrono::steady_clock::time_point readAt;
};

constexpr auto kReadAgainAfter = std::chrono::hours(24);

SharedTrust& Shared() {
  static SharedTrust shared;
  return shared;
}

std::shared_ptr<const TrustedStore> CurrentStore() {
  SharedTrust& shared = Shared();
  std::lock_guard guard(shared.lock);
  const auto now = std::chrono::steady_clock::now();
  if (shared.store && now - shared.readAt < kReadAgainAfter) return shared.store;
  shared.store.reset();
  std::shared_ptr<TrustedStore> made = MakeStore(shared.extraPem);
  // A bundle that could not be read is tried again at the next connection.
  if (made && made->bundleRead) {
    shared.store = made;
    shared.readAt = now;
  }
  return made;
}

// curl hands us the OpenSSL context before each TLS connection. The
// certificates are read at the first one, so a program that never speaks TLS
// never reads them; the store takes its own reference to each certificate.
CURLcode AddTrustedCertificates(CURL*, void* sslContext, void*) {
  std::shared_ptr<const TrustedStore> trusted = CurrentStore();
  if (!trusted) return CURLE_OUT_OF_MEMORY;
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  bool added = true;
  for (int i = 0; added && i < sk_X509_num(trusted->certificates); ++i)
    added = X509_STORE_add_cert(store, sk_X509_value(trusted->certificates, i)) == 1;
  if (added && !trusted->directory.empty())
    added = X509_STORE_load_path(store, trusted->directory.c_str()) == 1;
  if (added) return CURLE_OK;
  ERR_clear_error();  // out of memory: the connection fails, the thread's next OpenSSL call starts clean
  return CURLE_OUT_OF_MEMORY;
}

}  // namespace

void TrustExtraCertificates(std::string pem) {
  SharedTrust& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.extraPem = std::move(pem);
  shared.store.reset();
}

int TrustedCertificateCount() {
  std::shared_ptr<const TrustedStore> trusted = CurrentStore();
  return trusted ? sk_X509_num(trusted->certificates) : 0;
}

void ApplyTlsTrust(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // curl reads nothing itself; each context gets the certificates read once.
  curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  // Nor does it keep a multi handle's first store for later connections in
  // place of what the callback adds: a change of the extra certificates
  // counts from the next connection.
  curl_easy_setopt(handle, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &AddTrustedCertificates);
}

}  // namespace lumiq
