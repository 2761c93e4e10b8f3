/*
 * Holds a reference to the certificate for the identity's lifetime; subclasses supply the key.
 */
#include "platform/network/net/ssl/client_cert_identity.h"

#include <utility>

namespace net {

ClientCertIdentity::ClientCertIdentity(
    scoped_refptr<X509Certificate> certificate)
    : certificate_(std::move(certificate)) {}

ClientCertIdentity::~ClientCertIdentity() = default;

}  // namespace net
