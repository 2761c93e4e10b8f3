#ifndef SRC_WIN_CERTIFICATE_TRUST_H_
#define SRC_WIN_CERTIFICATE_TRUST_H_

#include <v8-local-handle.h>
#include <v8-promise.h>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/cert/x509_certificate.h"

namespace vireo {

// Makes `certificate` a trusted root of the current user when the system's
// chain check fails only because its root is unknown; a certificate whose
// signature does not verify, or with any other error, is never added.
// Returns whether the certificate is trusted afterwards (already trusted
// counts). UI thread.
bool TrustCertificateForCurrentUser(const net::X509Certificate* certificate);

// The same as a promise of the main isolate: resolved with true when the
// certificate is trusted, rejected with an Error otherwise.
v8::Local<v8::Promise> AddCertificateToUserRootStore(
    const scoped_refptr<net::X509Certificate>& certificate);

}  // namespace vireo

#endif  // SRC_WIN_CERTIFICATE_TRUST_H_
