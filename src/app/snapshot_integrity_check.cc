/*
 * Compares the start-up snapshot's SHA-256 digest with the one built into the executable, and
 * stops the process on a difference.
 */
#include "src/app/snapshot_integrity_check.h"

#include <openssl/sha.h>

#include <string>

#include "platform/base/check.h"
#include "src/common/build_flags.h"

namespace vireo {
namespace {

// Writes the high four bits first: the byte 0x3f becomes "3f".
std::string LowerHex(const unsigned char* bytes, size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 0xf]);
  }
  return hex;
}

}  // namespace

std::string_view ExpectedSnapshotDigest() {
  return VIREO_SNAPSHOT_SHA256;
}

void SnapshotIntegrityCheck(const void* data, int32_t size) {
  if (!data || !BuildFlagEnablesIntegrityChecks()) {
    return;
  }
  CheckSnapshotDigest(data, size, ExpectedSnapshotDigest());
}

void CheckSnapshotDigest(const void* data,
                         int32_t size,
                         std::string_view expected_hex) {
  // Must precede the cast below, which would turn a negative size into a huge length.
  CHECK_GT(size, 0);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(static_cast<const unsigned char*>(data), static_cast<size_t>(size),
         digest);
  // The text comparison is exact, so the expected digest needs all 64 digits in lower case.
  CHECK(LowerHex(digest, sizeof(digest)) == expected_hex)
      << "start-up snapshot does not match this build";
}

}  // namespace vireo
