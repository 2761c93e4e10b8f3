#ifndef SRC_APP_SNAPSHOT_INTEGRITY_CHECK_H_
#define SRC_APP_SNAPSHOT_INTEGRITY_CHECK_H_

#include <cstdint>
#include <string_view>

namespace vireo {

// The V8 start-up snapshot check: with build flag 5 on, stops the process
// unless the snapshot's SHA-256 digest is the one this build recorded. A
// null `data` is accepted (there is no snapshot to check).
void SnapshotIntegrityCheck(const void* data, int32_t size);

// The check itself: stops the process when `size` is not positive or the
// lower-case hexadecimal SHA-256 digest of the bytes differs from
// `expected_hex`.
void CheckSnapshotDigest(const void* data,
                         int32_t size,
                         std::string_view expected_hex);

// The snapshot digest this build expects, as lower-case hexadecimal; empty
// when the build recorded none.
std::string_view ExpectedSnapshotDigest();

}  // namespace vireo

#endif  // SRC_APP_SNAPSHOT_INTEGRITY_CHECK_H_
