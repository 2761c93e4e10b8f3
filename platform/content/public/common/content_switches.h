#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_SWITCHES_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_SWITCHES_H_

// The engine's own command-line switches and process types.
namespace switches {

inline constexpr char kProcessType[] = "type";
inline constexpr char kRendererProcess[] = "renderer";
inline constexpr char kUtilityProcess[] = "utility";
inline constexpr char kGpuProcess[] = "gpu-process";
inline constexpr char kNoSandbox[] = "no-sandbox";
inline constexpr char kUserDataDir[] = "user-data-dir";
inline constexpr char kLang[] = "lang";
inline constexpr char kEnableFeatures[] = "enable-features";
inline constexpr char kDisableFeatures[] = "disable-features";
inline constexpr char kForceFieldTrials[] = "force-fieldtrials";
inline constexpr char kNoFirstRun[] = "no-first-run";

}  // namespace switches

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_CONTENT_SWITCHES_H_
