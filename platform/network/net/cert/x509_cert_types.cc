/*
 * Defines the principal's special members out of line and picks its display name, which is empty
 * when the name has no common name, no organization and no unit.
 */
#include "platform/network/net/cert/x509_cert_types.h"

namespace net {

CertPrincipal::CertPrincipal() = default;
CertPrincipal::CertPrincipal(const CertPrincipal&) = default;
CertPrincipal& CertPrincipal::operator=(const CertPrincipal&) = default;
CertPrincipal::~CertPrincipal() = default;

std::string CertPrincipal::GetDisplayName() const {
  if (!common_name.empty()) {
    return common_name;
  }
  if (!organization_names.empty()) {
    return organization_names.front();
  }
  if (!organization_unit_names.empty()) {
    return organization_unit_names.front();
  }
  return std::string();
}

}  // namespace net
