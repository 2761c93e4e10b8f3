#ifndef SRC_WIN_WIN_NAMES_H_
#define SRC_WIN_WIN_NAMES_H_

#include <string_view>

namespace vireo::win_names {

// Errors of moving an item to the recycle bin, one per failed step.
inline constexpr std::string_view kTrashCreateFailed =
    "Failed to create a shell file operation";
inline constexpr std::string_view kTrashFlagsFailed =
    "Failed to set operation flags";
inline constexpr std::string_view kTrashParseFailed = "Failed to parse path";
inline constexpr std::string_view kTrashSinkFailed =
    "Failed to make progress sink";
inline constexpr std::string_view kTrashQueueFailed =
    "Failed to queue the item for removal";
inline constexpr std::string_view kTrashPerformFailed =
    "Failed to carry out the operations";
inline constexpr std::string_view kTrashAbortedQueryFailed =
    "Failed to read the aborted state";
inline constexpr std::string_view kTrashAborted = "Operation was aborted";
static_assert(kTrashCreateFailed.size() == 39);
static_assert(kTrashFlagsFailed.size() == 29);
static_assert(kTrashParseFailed.size() == 20);
static_assert(kTrashSinkFailed.size() == 28);
static_assert(kTrashQueueFailed.size() == 36);
static_assert(kTrashPerformFailed.size() == 34);
static_assert(kTrashAbortedQueryFailed.size() == 32);
static_assert(kTrashAborted.size() == 21);

// The state words of a thumbnail-toolbar button. The hidden word is the
// window's title-bar style that hides the title bar.
inline constexpr std::string_view kThumbnailDisabledFlag = "disabled";
inline constexpr std::string_view kThumbnailDismissOnClickFlag =
    "dismissonclick";
inline constexpr std::string_view kThumbnailNoBackgroundFlag = "nobackground";
inline constexpr std::string_view kThumbnailNonInteractiveFlag =
    "noninteractive";
inline constexpr std::string_view kThumbnailHiddenFlag = "hidden";
static_assert(kThumbnailHiddenFlag.size() == 6);

// What tells the window that a screen reader runs: a mutex another process
// holds, or one of the modules it loads into ours.
inline constexpr char16_t kScreenReaderMutex[] = u"Local\\ScreenReaderActive";
inline constexpr const char16_t* kScreenReaderModules[] = {
    u"sr_hook.dll", u"sr_speech.dll", u"sr_access.dll", u"sr_braille.dll",
    u"sr_magnify.dll"};

// The window manager's setting that colours title bars with the accent.
inline constexpr char16_t kDwmSettingsKey[] =
    u"Software\\Microsoft\\Windows\\DWM";
inline constexpr char16_t kAccentOnTitleBarsValue[] = u"ColorPrevalence";
inline constexpr std::string_view kCaptionColorFailed =
    "Could not set caption color";
inline constexpr std::string_view kBorderColorFailed =
    "Could not set border color";
static_assert(kCaptionColorFailed.size() == 27);
static_assert(kBorderColorFailed.size() == 26);

}  // namespace vireo::win_names

#endif  // SRC_WIN_WIN_NAMES_H_
