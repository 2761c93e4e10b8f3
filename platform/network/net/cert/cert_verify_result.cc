/*
 * Defines the result's special members out of line; a copy shares the chain by reference, not its
 * bytes.
 */
#include "platform/network/net/cert/cert_verify_result.h"

namespace net {

CertVerifyResult::CertVerifyResult() = default;
CertVerifyResult::CertVerifyResult(const CertVerifyResult&) = default;
CertVerifyResult& CertVerifyResult::operator=(const CertVerifyResult&) =
    default;
CertVerifyResult::~CertVerifyResult() = default;

}  // namespace net
