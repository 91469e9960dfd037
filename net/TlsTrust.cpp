#include "net/TlsTrust.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

namespace lumiq {

struct TrustedStore {
  explicit TrustedStore(X509_STORE* made) : store(made) {}
  ~TrustedStore() { X509_STORE_free(store); }
  TrustedStore(const TrustedStore&) = delete;
  TrustedStore& operator=(const TrustedStore&) = delete;

  X509_STORE* store;
};

namespace {

void AddPemCertificates(X509_STORE* store, const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                &BIO_free);
  if (!bio) return;
  while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, certificate);  // the store takes its own reference
    X509_free(certificate);
  }
}

// The system's CA certificates where this libcurl looks for them by default,
// plus the extra ones. Reading the bundle costs tens of milliseconds, which
// curl would otherwise pay again for every TLS connection of a new exchange.
std::shared_ptr<const TrustedStore> MakeStore(CURL* handle, const std::string& extraPem) {
  auto made = std::make_shared<TrustedStore>(X509_STORE_new());
  if (!made->store) return nullptr;
  char* bundle = nullptr;
  char* directory = nullptr;
  curl_easy_getinfo(handle, CURLINFO_CAINFO, &bundle);
  curl_easy_getinfo(handle, CURLINFO_CAPATH, &directory);
  // A missing bundle leaves fewer certificates trusted, never more.
  if (bundle) X509_STORE_load_file(made->store, bundle);
  if (directory) X509_STORE_load_path(made->store, directory);
  if (!extraPem.empty()) AddPemCertificates(made->store, extraPem);
  return made;
}

// The program-wide store: made on first use, made again after the extra
// certificates change. Handles keep the store they were given.
struct SharedTrust {
  std::mutex lock;
  std::string extraPem;
  std::shared_ptr<const TrustedStore> store;
};

SharedTrust& Shared() {
  static SharedTrust shared;
  return shared;
}

std::shared_ptr<const TrustedStore> CurrentStore(CURL* handle) {
  SharedTrust& shared = Shared();
  std::lock_guard guard(shared.lock);
  if (!shared.store) shared.store = MakeStore(handle, shared.extraPem);
  return shared.store;
}

// curl hands us the OpenSSL context before each TLS connection.
CURLcode UseTrustedStore(CURL*, void* sslContext, void* userData) {
  X509_STORE* store = static_cast<const TrustedStore*>(userData)->store;
  if (!X509_STORE_up_ref(store)) return CURLE_OUT_OF_MEMORY;
  SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), store);  // takes our reference
  return CURLE_OK;
}

}  // namespace

void TrustExtraCertificates(std::string pem) {
  SharedTrust& shared = Shared();
  std::lock_guard guard(shared.lock);
  shared.extraPem = std::move(pem);
  shared.store.reset();
}

std::shared_ptr<const TrustedStore> ApplyTlsTrust(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  std::shared_ptr<const TrustedStore> store = CurrentStore(handle);
  if (!store) return nullptr;  // curl's own reading of the system store
  // curl reads nothing itself; the context gets the store made once.
  curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &UseTrustedStore);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, const_cast<TrustedStore*>(store.get()));
  return store;
}

}  // namespace lumiq
