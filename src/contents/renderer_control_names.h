/*
 * Holds compile-time constants for script-facing names and messages, together with a renderer exit
 * code. Method names and error texts are followed by assertions on their lengths, so an edit that
 * adds or drops a character stops the build until the count is updated too. A change that keeps
 * the length is not caught, and the two port keys and the exit code have no such assertion. Being
 * inline, each constant has a single definition however many sources include it.
 */
#ifndef SRC_CONTENTS_RENDERER_CONTROL_NAMES_H_
#define SRC_CONTENTS_RENDERER_CONTROL_NAMES_H_

#include <string_view>

// Script-visible texts of the web-contents members that act on the page's
// renderer: member names, keys and error texts.
namespace vireo::renderer_control_names {

inline constexpr char kSetBackgroundThrottlingMethod[] =
    "setBackgroundThrottling";
inline constexpr char kGetBackgroundThrottlingMethod[] =
    "getBackgroundThrottling";
inline constexpr char kIsCrashedMethod[] = "isCrashed";
inline constexpr char kForcefullyCrashRendererMethod[] =
    "forcefullyCrashRenderer";
inline constexpr char kSetAudioMutedMethod[] = "setAudioMuted";
inline constexpr char kIsAudioMutedMethod[] = "isAudioMuted";
inline constexpr char kIsCurrentlyAudibleMethod[] = "isCurrentlyAudible";
// The counts leave out the terminating null: "isCrashed" counts as 9 although its array has 10
// elements.
static_assert(std::string_view(kSetBackgroundThrottlingMethod).size() == 23 &&
              std::string_view(kGetBackgroundThrottlingMethod).size() == 23 &&
              std::string_view(kIsCrashedMethod).size() == 9 &&
              std::string_view(kForcefullyCrashRendererMethod).size() == 23 &&
              std::string_view(kSetAudioMutedMethod).size() == 13 &&
              std::string_view(kIsAudioMutedMethod).size() == 12 &&
              std::string_view(kIsCurrentlyAudibleMethod).size() == 18);

// Scripts see WebRTC in these four names, which the constants' own names leave out.
inline constexpr char kGetIpHandlingPolicyMethod[] =
    "getWebRTCIPHandlingPolicy";
inline constexpr char kSetIpHandlingPolicyMethod[] =
    "setWebRTCIPHandlingPolicy";
inline constexpr char kGetUdpPortRangeMethod[] = "getWebRTCUDPPortRange";
inline constexpr char kSetUdpPortRangeMethod[] = "setWebRTCUDPPortRange";
static_assert(std::string_view(kGetIpHandlingPolicyMethod).size() == 25 &&
              std::string_view(kSetIpHandlingPolicyMethod).size() == 25 &&
              std::string_view(kGetUdpPortRangeMethod).size() == 21 &&
              std::string_view(kSetUdpPortRangeMethod).size() == 21);

inline constexpr char kEnableDeviceEmulationMethod[] = "enableDeviceEmulation";
inline constexpr char kDisableDeviceEmulationMethod[] =
    "disableDeviceEmulation";
static_assert(std::string_view(kEnableDeviceEmulationMethod).size() == 21 &&
              std::string_view(kDisableDeviceEmulationMethod).size() == 22);

inline constexpr char kSetIgnoreMenuShortcutsMethod[] =
    "setIgnoreMenuShortcuts";
static_assert(std::string_view(kSetIgnoreMenuShortcutsMethod).size() == 22);

// The constant says owner where the script-visible text says owning; scripts depend on the text,
// so the two must not be aligned by editing the string.
inline constexpr char kSetOwnerWindowMethod[] = "setOwningWindow";
static_assert(std::string_view(kSetOwnerWindowMethod).size() == 15);

// The port-range object's keys.
inline constexpr char kMinPortKey[] = "min";
inline constexpr char kMaxPortKey[] = "max";

inline constexpr char kPortRangeTypeError[] =
    "Ports need whole numbers min, max";
// Ports are 16-bit, so 65535 is the highest. By this wording 0 to 0 is accepted, while 0 to 5000
// is not.
inline constexpr char kPortRangeBoundsError[] =
    "'max' must be under 65536, and 'min' 0 only if 'max' is 0";
// This describes a pair such as min 6000 with max 5000; equal ports are in order.
inline constexpr char kPortRangeOrderError[] =
    "'min' must be no greater than the 'max' port";
static_assert(std::string_view(kPortRangeTypeError).size() == 33 &&
              std::string_view(kPortRangeBoundsError).size() == 57 &&
              std::string_view(kPortRangeOrderError).size() == 44);

// The result code a renderer ended on request reports.
inline constexpr int kRendererShutdownExitCode = 2;

}  // namespace vireo::renderer_control_names

#endif  // SRC_CONTENTS_RENDERER_CONTROL_NAMES_H_
