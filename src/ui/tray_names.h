/*
 * Holds the strings a tray object shows to script: module and class names, method and event names,
 * balloon option keys and icon kinds, and error texts. There is no run-time code; the constants
 * are inline, so the files that include them share one definition of each. Compile-time checks pin
 * the length of the event names, option keys and error texts, and the order of the icon table, so
 * a stray edit there stops the build. The method names have no such check.
 */
#ifndef SRC_UI_TRAY_NAMES_H_
#define SRC_UI_TRAY_NAMES_H_

#include <array>
#include <string_view>

#include "src/bridge/converters/basic_converters.h"

// Script-visible names of the tray module.
namespace vireo::tray_names {

inline constexpr char kModuleName[] = "tray";
inline constexpr char kClassName[] = "Tray";

// Methods, in the prototype's order.
inline constexpr char kDestroy[] = "destroy";
inline constexpr char kIsDestroyed[] = "isDestroyed";
inline constexpr char kSetImage[] = "setImage";
inline constexpr char kSetPressedImage[] = "setPressedImage";
inline constexpr char kSetToolTip[] = "setToolTip";
inline constexpr char kSetTitle[] = "setTitle";
inline constexpr char kGetTitle[] = "getTitle";
// The constant is shorter than its string: script sees setIgnoreDoubleClickEvents, and the getter
// below ends the same way.
inline constexpr char kSetIgnoreDoubleClicks[] = "setIgnoreDoubleClickEvents";
inline constexpr char kGetIgnoreDoubleClicks[] = "getIgnoreDoubleClickEvents";
inline constexpr char kDisplayBalloon[] = "displayBalloon";
inline constexpr char kRemoveBalloon[] = "removeBalloon";
inline constexpr char kFocus[] = "focus";
inline constexpr char kPopUpContextMenu[] = "popUpContextMenu";
inline constexpr char kCloseContextMenu[] = "closeContextMenu";
inline constexpr char kSetContextMenu[] = "setContextMenu";
inline constexpr char kGetBounds[] = "getBounds";
// Script property names are case-sensitive, so the capitals in getGUID are part of the name
// although the constant is spelled kGetGuid.
inline constexpr char kGetGuid[] = "getGUID";

// Events, by the handler that emits them.
inline constexpr std::string_view kClick = "click";
inline constexpr std::string_view kDoubleClick = "double-click";
inline constexpr std::string_view kRightClick = "right-click";
inline constexpr std::string_view kMiddleClick = "middle-click";
inline constexpr std::string_view kBalloonShow = "balloon-show";
inline constexpr std::string_view kBalloonClick = "balloon-click";
inline constexpr std::string_view kBalloonClosed = "balloon-closed";
inline constexpr std::string_view kDrop = "drop";
inline constexpr std::string_view kDropFiles = "drop-files";
inline constexpr std::string_view kDropText = "drop-text";
inline constexpr std::string_view kMouseEnter = "mouse-enter";
inline constexpr std::string_view kMouseLeave = "mouse-leave";
inline constexpr std::string_view kMouseMove = "mouse-move";
inline constexpr std::string_view kMouseUp = "mouse-up";
inline constexpr std::string_view kMouseDown = "mouse-down";
inline constexpr std::string_view kDragEnter = "drag-enter";
inline constexpr std::string_view kDragLeave = "drag-leave";
inline constexpr std::string_view kDragEnd = "drag-end";
// size() leaves out the terminating zero: double-click is 6 + 1 + 5 = 12. A renamed event needs
// its number changed here too. Length alone does not tell mouse-enter from mouse-leave, which are
// both 11.
static_assert(kClick.size() == 5);
static_assert(kDoubleClick.size() == 12);
static_assert(kRightClick.size() == 11);
static_assert(kMiddleClick.size() == 12);
static_assert(kBalloonShow.size() == 12);
static_assert(kBalloonClick.size() == 13);
static_assert(kBalloonClosed.size() == 14);
static_assert(kDrop.size() == 4);
static_assert(kDropFiles.size() == 10);
static_assert(kDropText.size() == 9);
static_assert(kMouseEnter.size() == 11);
static_assert(kMouseLeave.size() == 11);
static_assert(kMouseMove.size() == 10);
static_assert(kMouseUp.size() == 8);
static_assert(kMouseDown.size() == 10);
static_assert(kDragEnter.size() == 10);
static_assert(kDragLeave.size() == 10);
static_assert(kDragEnd.size() == 8);

// Balloon option keys.
inline constexpr std::string_view kTitleKey = "title";
inline constexpr std::string_view kContentKey = "content";
inline constexpr std::string_view kIconKey = "icon";
inline constexpr std::string_view kIconTypeKey = "iconType";
inline constexpr std::string_view kLargeIconKey = "largeIcon";
inline constexpr std::string_view kNoSoundKey = "noSound";
inline constexpr std::string_view kRespectQuietTimeKey = "respectQuietTime";
static_assert(kTitleKey.size() == 5);
static_assert(kContentKey.size() == 7);
static_assert(kIconKey.size() == 4);
static_assert(kIconTypeKey.size() == 8);
static_assert(kLargeIconKey.size() == 9);
static_assert(kNoSoundKey.size() == 7);
static_assert(kRespectQuietTimeKey.size() == 16);

// Balloon icon kinds.
inline constexpr NameTable<5> kBalloonIconTypes = {{
    {"custom", 4},
    {"error", 3},
    {"info", 1},
    {"none", 0},
    {"warning", 2},
}};
// Rows follow the alphabetical order of the name, not the number: custom comes first with 4 and
// none fourth with 0. A new kind goes in at its alphabetical place, with the 5 in the table's type
// raised to 6; a row out of order stops the build here.
static_assert(IsNameTableSorted(kBalloonIconTypes));

// Errors.
inline constexpr std::string_view kNotReady =
    "Cannot create Tray before app is ready";
// A GUID in its usual text form is 32 hex digits and 4 hyphens, which makes 36 characters.
inline constexpr std::string_view kBadGuid =
    "Invalid GUID format: expected 36 hex chars.";
inline constexpr std::string_view kDestroyed = "Tray is destroyed";
inline constexpr std::string_view kBalloonTexts =
    "Balloon needs both title and content.";
inline constexpr std::string_view kNotAMenu = "Menu or null expected.";
// The counts take in spaces and punctuation: "Tray is destroyed" is 4 + 1 + 2 + 1 + 9 = 17.
// Rewording a message means recounting it here.
static_assert(kNotReady.size() == 38);
static_assert(kBadGuid.size() == 43);
static_assert(kDestroyed.size() == 17);
static_assert(kBalloonTexts.size() == 37);
static_assert(kNotAMenu.size() == 22);

}  // namespace vireo::tray_names

#endif  // SRC_UI_TRAY_NAMES_H_
