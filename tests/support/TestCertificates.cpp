/*
 * Builds P-256 keys and X.509 v3 certificates with OpenSSL in memory. It makes a self-signed CA
 * once per process, plus leaves signed either by that CA or by their own key. NewCertificate sets
 * the fields shared by both, and callers then add issuer, extensions and the signature. Signing
 * comes last because it covers every field set before it.
 */
#include "tests/support/TestCertificates.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace lumiq::test {
namespace {

// A fresh key on every call.
KeyPtr NewKey() { return KeyPtr(EVP_EC_gen("P-256")); }

// The context names the issuer so extensions that derive from it can be built. value uses
// OpenSSL's config syntax, as in "critical,CA:TRUE".
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// Validity bounds are seconds relative to now, and negative values lie in the past. Version value
// 2 means X.509 v3.
CertificatePtr NewCertificate(const char* commonName, EVP_PKEY* key, long notBeforeSeconds,
                              long notAfterSeconds, long serial) {
  CertificatePtr certificate(X509_new());
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), notBeforeSeconds);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), notAfterSeconds);
  X509_set_pubkey(certificate.get(), key);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                             -1, 0);
  return certificate;
}

CertifiedKey MakeCa() {
  CertifiedKey ca{NewKey(), nullptr};
  // Valid from one hour ago for ten years, with serial 1.
  ca.certificate = NewCertificate("Lumiq Test CA", ca.key.get(), -3600, 10L * 365 * 86400, 1);
  X509_set_issuer_name(ca.certificate.get(), X509_get_subject_name(ca.certificate.get()));
  AddExtension(ca.certificate.get(), ca.certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(ca.certificate.get(), ca.certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  X509_sign(ca.certificate.get(), ca.key.get(), EVP_sha256());
  return ca;
}

}  // namespace

// The PEM text is copied out of the memory BIO's buffer before the BIO is freed.
std::string CertifiedKey::CertificatePem() const {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  PEM_write_bio_X509(bio.get(), certificate.get());
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

// The function-local static is built once, on first call, and lives to process exit.
const CertifiedKey& TestCa() {
  static const CertifiedKey ca = MakeCa();
  return ca;
}

// The serial counter is shared by all calls, so the first leaf gets 101. Expired leaves are valid
// from two hours ago to one hour ago, the others from one hour ago to one day ahead. WrongHost
// names only another host.
CertifiedKey MakeLeaf(LeafKind kind) {
  static long serial = 100;
  CertifiedKey leaf{NewKey(), nullptr};
  bool expired = kind == LeafKind::Expired;
  leaf.certificate =
      NewCertificate("127.0.0.1", leaf.key.get(), expired ? -7200 : -3600, expired ? -3600 : 86400, ++serial);
  const char* names = kind == LeafKind::WrongHost ? "DNS:other.example" : "IP:127.0.0.1,DNS:localhost";
  // Self-signed leaves take their own subject as issuer, are signed by their own key and get no
  // serverAuth usage.
  if (kind == LeafKind::SelfSigned) {
    X509_set_issuer_name(leaf.certificate.get(), X509_get_subject_name(leaf.certificate.get()));
    AddExtension(leaf.certificate.get(), leaf.certificate.get(), NID_subject_alt_name, names);
    X509_sign(leaf.certificate.get(), leaf.key.get(), EVP_sha256());
    return leaf;
  }
  const CertifiedKey& ca = TestCa();
  X509_set_issuer_name(leaf.certificate.get(), X509_get_subject_name(ca.certificate.get()));
  AddExtension(leaf.certificate.get(), ca.certificate.get(), NID_subject_alt_name, names);
  AddExtension(leaf.certificate.get(), ca.certificate.get(), NID_ext_key_usage, "serverAuth");
  X509_sign(leaf.certificate.get(), ca.key.get(), EVP_sha256());
  return leaf;
}

}  // namespace lumiq::test
