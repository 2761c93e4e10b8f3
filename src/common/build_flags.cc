#include "src/common/build_flags.h"

#include <atomic>

namespace vireo {
namespace {

#if defined(VIREO_TESTING)
// Per flag: -1 as built, else 0 or 1.
std::atomic<int> g_flag_overrides[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
#endif

// Marker and flags in one read-only array, so that a tool finds the flags
// right after the marker. `used` keeps it in the executable even though no
// code names the marker bytes.
__attribute__((used)) const volatile char kBuildFlagBlock[] =
    "vireo-build-flags:" VIREO_BUILD_FLAGS;

static_assert(sizeof(kBuildFlagBlock) == sizeof(kBuildFlagMarker) + 8,
              "the build-flag string has eight characters");

constexpr int kFlagOffset = sizeof(kBuildFlagMarker) - 1;

// The volatile read keeps the compiler from folding the characters into the
// accessors.
bool IsFlagOn(int flag) {
#if defined(VIREO_TESTING)
  if (int forced = g_flag_overrides[flag - 1].load(); forced != -1) {
    return forced == 1;
  }
#endif
  return kBuildFlagBlock[kFlagOffset + flag - 1] == '1';
}

}  // namespace

#if defined(VIREO_TESTING)
void SetBuildFlagForTesting(int flag, bool on) {
  g_flag_overrides[flag - 1].store(on ? 1 : 0);
}
#endif

bool BuildFlagAllowsNodeMode() {
  return IsFlagOn(1);
}
bool BuildFlagEncryptsCookies() {
  return IsFlagOn(2);
}
bool BuildFlagAllowsNodeOptionsEnv() {
  return IsFlagOn(3);
}
bool BuildFlagAllowsNodeInspectArguments() {
  return IsFlagOn(4);
}
bool BuildFlagEnablesIntegrityChecks() {
  return IsFlagOn(5);
}
bool BuildFlagRequiresAppArchive() {
  return IsFlagOn(6);
}
bool BuildFlagUsesBrowserSnapshot() {
  return IsFlagOn(7);
}
bool BuildFlagGrantsFileSchemePrivileges() {
  return IsFlagOn(8);
}

}  // namespace vireo
