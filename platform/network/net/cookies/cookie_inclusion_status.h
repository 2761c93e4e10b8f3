/*
 * Packs the reasons for refusing a cookie into one 32-bit mask, with each ExclusionReason value
 * used as a bit position. Callers add a reason for each check that fails, so one status can carry
 * several at once, and then ask IsInclude whether none was added. Two statuses compare equal when
 * their masks do.
 */
#ifndef PLATFORM_NETWORK_NET_COOKIES_COOKIE_INCLUSION_STATUS_H_
#define PLATFORM_NETWORK_NET_COOKIES_COOKIE_INCLUSION_STATUS_H_

#include <cstdint>
#include <string>

namespace net {

// Why a cookie was not stored or not sent; an empty set includes it.
class CookieInclusionStatus {
 public:
  // Values are bit positions, not masks: EXCLUDE_DOMAIN_MISMATCH is 3 and sets 1 << 3, which is 8.
  // Position 0 is a real reason too, so it gives mask 1 and not an empty set.
  enum ExclusionReason : uint32_t {
    EXCLUDE_UNKNOWN_ERROR = 0,
    EXCLUDE_HTTP_ONLY = 1,
    EXCLUDE_SECURE_ONLY = 2,
    EXCLUDE_DOMAIN_MISMATCH = 3,
    EXCLUDE_NOT_ON_PATH = 4,
    EXCLUDE_SAMESITE_STRICT = 5,
    EXCLUDE_SAMESITE_LAX = 6,
    EXCLUDE_SAMESITE_UNSPECIFIED_TREATED_AS_LAX = 7,
    EXCLUDE_SAMESITE_NONE_INSECURE = 8,
    EXCLUDE_USER_PREFERENCES = 9,
    EXCLUDE_FAILURE_TO_STORE = 10,
    EXCLUDE_NONCOOKIEABLE_SCHEME = 11,
    EXCLUDE_OVERWRITE_SECURE = 12,
    EXCLUDE_OVERWRITE_HTTP_ONLY = 13,
    EXCLUDE_INVALID_DOMAIN = 14,
    EXCLUDE_INVALID_PREFIX = 15,
    EXCLUDE_INVALID_PARTITIONED = 16,
    EXCLUDE_NAME_VALUE_PAIR_EXCEEDS_MAX_SIZE = 17,
    EXCLUDE_ATTRIBUTE_VALUE_EXCEEDS_MAX_SIZE = 18,
    EXCLUDE_DOMAIN_NON_ASCII = 19,
    EXCLUDE_THIRD_PARTY_BLOCKED_WITHIN_FIRST_PARTY_SET = 20,
    EXCLUDE_PORT_MISMATCH = 21,
    EXCLUDE_SCHEME_MISMATCH = 22,
    EXCLUDE_SHADOWING_DOMAIN = 23,
    EXCLUDE_DISALLOWED_CHARACTER = 24,
    EXCLUDE_THIRD_PARTY_PHASEOUT = 25,
    EXCLUDE_NO_COOKIE_CONTENT = 26,
    EXCLUDE_ALIASING = 27,
    // Doubles as the answer for no exclusion in cookie_store.cc, so test for it before adding a
    // reason. It must stay at or below 32 for the bits to fit.
    NUM_EXCLUSION_REASONS = 28,
  };

  CookieInclusionStatus() = default;
  explicit CookieInclusionStatus(ExclusionReason reason) {
    AddExclusionReason(reason);
  }

  bool IsInclude() const { return exclusions_ == 0; }
  bool HasExclusionReason(ExclusionReason reason) const {
    return (exclusions_ >> reason) & 1u;
  }
  bool HasOnlyExclusionReason(ExclusionReason reason) const {
    return exclusions_ == (1u << reason);
  }
  void AddExclusionReason(ExclusionReason reason) {
    exclusions_ |= 1u << reason;
  }
  void RemoveExclusionReason(ExclusionReason reason) {
    exclusions_ &= ~(1u << reason);
  }
  uint32_t exclusion_reasons() const { return exclusions_; }

  // "INCLUDE", or the reasons' names joined by ", ".
  std::string GetDebugString() const;
  // The name of `reason` ("EXCLUDE_HTTP_ONLY").
  static const char* ReasonName(ExclusionReason reason);

  friend bool operator==(const CookieInclusionStatus&,
                         const CookieInclusionStatus&) = default;

 private:
  uint32_t exclusions_ = 0;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_COOKIES_COOKIE_INCLUSION_STATUS_H_
