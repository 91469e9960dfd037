#include "net/TlsTrust.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>

namespace lumiq {
namespace {

// The program-wide extra trust: written at start-up, read by every handle.
struct ExtraTrust {
  std::mutex lock;
  std::shared_ptr<const std::string> pem;
};

ExtraTrust& Extra() {
  static ExtraTrust extra;
  return extra;
}

std::shared_ptr<const std::string> CurrentPem() {
  std::lock_guard guard(Extra().lock);
  return Extra().pem;
}

// curl hands us the OpenSSL context before each TLS connection.
CURLcode AddExtraCertificates(CURL*, void* sslContext, void* userData) {
  const auto* pem = static_cast<const std::string*>(userData);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())),
                                                &BIO_free);
  if (!bio) return CURLE_OUT_OF_MEMORY;
  while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, certificate);  // the store takes its own reference
    X509_free(certificate);
  }
  return CURLE_OK;
}

}  // namespace

void TrustExtraCertificates(std::string pem) {
  auto shared = pem.empty() ? nullptr : std::make_shared<const std::string>(std::move(pem));
  std::lock_guard guard(Extra().lock);
  Extra().pem = std::move(shared);
}

std::shared_ptr<const std::string> ApplyTlsTrust(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  std::shared_ptr<const std::string> pem = CurrentPem();
  if (!pem) {
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, nullptr);
    return pem;
  }
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCertificates);
  curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, const_cast<std::string*>(pem.get()));
  return pem;
}

}  // namespace lumiq
