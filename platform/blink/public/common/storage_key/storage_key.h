#ifndef PLATFORM_BLINK_PUBLIC_COMMON_STORAGE_KEY_STORAGE_KEY_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_STORAGE_KEY_STORAGE_KEY_H_

#include <utility>

#include "platform/network/url/origin.h"

namespace blink {

// What a piece of storage is keyed by: here only the first-party origin.
class StorageKey {
 public:
  static StorageKey CreateFirstParty(url::Origin origin) {
    return StorageKey(std::move(origin));
  }

  const url::Origin& origin() const { return origin_; }
  bool operator==(const StorageKey& other) const {
    // An opaque origin keys nothing but itself.
    return !origin_.opaque() && !other.origin_.opaque() &&
           origin_.Serialize() == other.origin_.Serialize();
  }

 private:
  explicit StorageKey(url::Origin origin) : origin_(std::move(origin)) {}

  url::Origin origin_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_STORAGE_KEY_STORAGE_KEY_H_
