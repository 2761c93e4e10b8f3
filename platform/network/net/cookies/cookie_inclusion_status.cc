/*
 * Gives the text of cookie exclusion reasons, either one name or a list of those set in a status.
 * Both look names up by the reason's numeric value, so the table must follow the order of the
 * enum.
 */
#include "platform/network/net/cookies/cookie_inclusion_status.h"

#include <iterator>

namespace net {
namespace {

constexpr const char* kReasonNames[] = {
    "EXCLUDE_UNKNOWN_ERROR",
    "EXCLUDE_HTTP_ONLY",
    "EXCLUDE_SECURE_ONLY",
    "EXCLUDE_DOMAIN_MISMATCH",
    "EXCLUDE_NOT_ON_PATH",
    "EXCLUDE_SAMESITE_STRICT",
    "EXCLUDE_SAMESITE_LAX",
    "EXCLUDE_SAMESITE_UNSPECIFIED_TREATED_AS_LAX",
    "EXCLUDE_SAMESITE_NONE_INSECURE",
    "EXCLUDE_USER_PREFERENCES",
    "EXCLUDE_FAILURE_TO_STORE",
    "EXCLUDE_NONCOOKIEABLE_SCHEME",
    "EXCLUDE_OVERWRITE_SECURE",
    "EXCLUDE_OVERWRITE_HTTP_ONLY",
    "EXCLUDE_INVALID_DOMAIN",
    "EXCLUDE_INVALID_PREFIX",
    "EXCLUDE_INVALID_PARTITIONED",
    "EXCLUDE_NAME_VALUE_PAIR_EXCEEDS_MAX_SIZE",
    "EXCLUDE_ATTRIBUTE_VALUE_EXCEEDS_MAX_SIZE",
    "EXCLUDE_DOMAIN_NON_ASCII",
    "EXCLUDE_THIRD_PARTY_BLOCKED_WITHIN_FIRST_PARTY_SET",
    "EXCLUDE_PORT_MISMATCH",
    "EXCLUDE_SCHEME_MISMATCH",
    "EXCLUDE_SHADOWING_DOMAIN",
    "EXCLUDE_DISALLOWED_CHARACTER",
    "EXCLUDE_THIRD_PARTY_PHASEOUT",
    "EXCLUDE_NO_COOKIE_CONTENT",
    "EXCLUDE_ALIASING",
};
// This checks the count alone: two swapped entries would still build and report the wrong reason.
static_assert(std::size(kReasonNames) ==
              CookieInclusionStatus::NUM_EXCLUSION_REASONS);

}  // namespace

// static
const char* CookieInclusionStatus::ReasonName(ExclusionReason reason) {
  // A value past the last reason gives an empty string instead of a read beyond the table.
  return reason < NUM_EXCLUSION_REASONS ? kReasonNames[reason] : "";
}

std::string CookieInclusionStatus::GetDebugString() const {
  if (IsInclude()) {
    return "INCLUDE";
  }
  std::string text;
  // Names come out in enum order, not in the order the reasons were added.
  for (uint32_t i = 0; i < NUM_EXCLUSION_REASONS; ++i) {
    if (HasExclusionReason(static_cast<ExclusionReason>(i))) {
      if (!text.empty()) {
        text += ", ";
      }
      text += kReasonNames[i];
    }
  }
  return text;
}

}  // namespace net
