/*
 * Copies a parsed certificate and its intermediates into a Windows certificate context, and gives
 * up the whole result when one intermediate cannot be decoded or stored.
 */
#include "platform/network/net/cert/x509_util_win.h"

namespace net::x509_util {

PCCERT_CONTEXT CreateCertContextWithChain(const X509Certificate* certificate) {
  if (!certificate) {
    return nullptr;
  }
  const X509Certificate::Bytes& leaf = certificate->cert_buffer();
  PCCERT_CONTEXT context = CertCreateCertificateContext(
      X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, leaf.data(),
      static_cast<DWORD>(leaf.size()));
  if (!context) {
    return nullptr;
  }
  for (const X509Certificate::Bytes& bytes :
       certificate->intermediate_buffers()) {
    PCCERT_CONTEXT intermediate = CertCreateCertificateContext(
        X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, bytes.data(),
        static_cast<DWORD>(bytes.size()));
    const bool added =
        intermediate && CertAddCertificateContextToStore(
                            context->hCertStore, intermediate,
                            CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    // The store holds its own reference or copy, so this one is released whether or not the add
    // worked; freeing null is allowed, which covers a failed decode.
    CertFreeCertificateContext(intermediate);
    if (!added) {
      CertFreeCertificateContext(context);
      return nullptr;
    }
  }
  return context;
}

}  // namespace net::x509_util
