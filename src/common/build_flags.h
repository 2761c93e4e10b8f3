#ifndef SRC_COMMON_BUILD_FLAGS_H_
#define SRC_COMMON_BUILD_FLAGS_H_

namespace vireo {

// The executable's eight build flags. Each reads its character of the
// build-flag string, stored in the executable behind `kBuildFlagMarker`, on
// every call: patching one character of a built executable flips exactly
// that flag. A flag is on only when its character is '1'.

// Flag 1: the executable may run in script-runtime mode.
bool BuildFlagAllowsNodeMode();
// Flag 2: network contexts keep their cookie store encrypted.
bool BuildFlagEncryptsCookies();
// Flag 3: Node options are accepted from the environment.
bool BuildFlagAllowsNodeOptionsEnv();
// Flag 4: Node's inspector arguments are accepted from the command line.
bool BuildFlagAllowsNodeInspectArguments();
// Flag 5: the start-up snapshot and the packed archive are checked against
// their stored hashes.
bool BuildFlagEnablesIntegrityChecks();
// Flag 6: the application is loaded only from "app.tova".
bool BuildFlagRequiresAppArchive();
// Flag 7: the browser process loads its own start-up snapshot file.
bool BuildFlagUsesBrowserSnapshot();
// Flag 8: the file scheme gets its extra privileges and handler.
bool BuildFlagGrantsFileSchemePrivileges();

#if defined(VIREO_TESTING)
// Turns flag `flag` (1 to 8) on or off in this process whatever the
// executable carries, for tests of what a flag changes in-process.
void SetBuildFlagForTesting(int flag, bool on);
#endif

// The text a tool searches the executable for; the eight flag characters
// follow it directly.
inline constexpr char kBuildFlagMarker[] = "vireo-build-flags:";

}  // namespace vireo

#endif  // SRC_COMMON_BUILD_FLAGS_H_
