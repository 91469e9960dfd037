#pragma once
// Certificates made in memory for the HTTPS test servers: a test CA, leaves
// it signs (for 127.0.0.1 and localhost, or for another name, or expired),
// and a self-signed leaf.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace lumiq::test {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertificatePtr = std::unique_ptr<X509, CertificateDeleter>;

struct CertifiedKey {
  KeyPtr key;
  CertificatePtr certificate;
  std::string CertificatePem() const;
};

enum class LeafKind { Valid, WrongHost, Expired, SelfSigned };

// The test CA, made once per process.
const CertifiedKey& TestCa();
// A leaf certificate of the given kind, signed by the test CA unless self-signed.
CertifiedKey MakeLeaf(LeafKind kind);

}  // namespace lumiq::test
