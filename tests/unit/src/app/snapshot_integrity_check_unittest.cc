/*
 * Exercises the snapshot digest check from both sides: matching bytes must return normally, while
 * a wrong digest or a size below 1 must end the process. Builds with integrity checks turned off
 * are covered by a separate test, which skips itself elsewhere.
 */
#include "src/app/snapshot_integrity_check.h"

#include <gtest/gtest.h>

#include "src/common/build_flags.h"

namespace vireo {
namespace {

// SHA-256 of "abc".
constexpr char kAbcDigest[] =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(SnapshotIntegrityCheckTest, MatchingDigestReturns) {
  CheckSnapshotDigest("abc", 3, kAbcDigest);
}

TEST(SnapshotIntegrityCheckDeathTest, BadSnapshotStopsTheProcess) {
  EXPECT_DEATH(CheckSnapshotDigest("abd", 3, kAbcDigest), "snapshot");
  EXPECT_DEATH(CheckSnapshotDigest("abc", 0, kAbcDigest), "size > 0");
  EXPECT_DEATH(CheckSnapshotDigest("abc", -1, kAbcDigest), "size > 0");
  // The digest is compared in its lower-case form.
  std::string upper = kAbcDigest;
  for (char& c : upper) {
    c = static_cast<char>(toupper(c));
  }
  // Same digest, same bytes, other letter case: the check must still stop the process.
  EXPECT_DEATH(CheckSnapshotDigest("abc", 3, upper), "snapshot");
}

TEST(SnapshotIntegrityCheckTest, AcceptsAnySnapshotWithoutIntegrityChecks) {
  if (BuildFlagEnablesIntegrityChecks()) {
    GTEST_SKIP() << "this build checks snapshots";
  }
  SnapshotIntegrityCheck("anything", 8);
  SnapshotIntegrityCheck("anything", 0);
  // Null with size 0 must pass here, although size 0 is fatal to CheckSnapshotDigest.
  SnapshotIntegrityCheck(nullptr, 0);
}

}  // namespace
}  // namespace vireo
