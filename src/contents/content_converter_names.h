/*
 * Holds, as compile-time constants, the texts by which scripts see web-contents data: property
 * keys, enum names and warnings. Names of numbered enums sit in tables whose row position stands
 * for the number, directly or less one, with a separate fallback text for numbers that have no
 * row. The conversion functions in content_converters.cc index these tables and build their own
 * name-to-number tables from the same constants, so both directions share one spelling. Static
 * assertions pin many of the lengths and row counts, which makes an accidental edit fail the
 * build.
 */
#ifndef SRC_CONTENTS_CONTENT_CONVERTER_NAMES_H_
#define SRC_CONTENTS_CONTENT_CONVERTER_NAMES_H_

#include <cstddef>
#include <string_view>

#include "src/bridge/converters/converter_names.h"

// Keys and names that the converters of web contents, frames, context menus
// and offscreen textures give scripts. One constant per text: where several
// values share a text they share the constant.
namespace vireo::content_converter_names {

// Counts the characters before the terminating null, so "url" gives 3 where sizeof would give 4.
// Being constexpr, it can be used in the static assertions below. These catch a dropped or added
// character, but not a substitution that keeps the length.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// Shared with the bridge's converters.
using converter_names::kSize;
using converter_names::kX;
using converter_names::kY;

// Referrers.
inline constexpr char kUrl[] = "url";
// A referrer object needs this key as well as kUrl: ConvertV8ToReferrer fails when either is
// missing.
inline constexpr char kPolicy[] = "policy";
static_assert(Length(kUrl) == 3 && Length(kPolicy) == 6);

// Referrer policies 0 to 8, indexed by policy, and the text for others.
inline constexpr std::string_view kReferrerPolicyNames[] = {
    "unsafe-url",
    "default",
    "no-referrer-when-downgrade",
    "no-referrer",
    "origin",
    "origin-when-cross-origin",
    "strict-origin-when-cross-origin",
    "same-origin",
    "strict-origin",
};
// Row order carries the meaning: policy 3 reads "no-referrer" and policy 8 "strict-origin". The
// assertion catches a missing or extra row but not two exchanged ones. kReadablePolicies picks its
// texts by the same indexes, so moving a row here changes what scripts may write as well as what
// they read.
static_assert(std::size(kReferrerPolicyNames) == 9);
// Given for policies such as -1 or 9. It has no row in kReadablePolicies, so it names no policy
// when a script passes it back.
inline constexpr char kReferrerPolicyUnknown[] = "unknown";

// Permission types 1 to 50, indexed by type - 1, and the text for others.
inline constexpr std::string_view kPermissionNames[] = {
    "midiSysex",
    "pushMessaging",
    "notifications",
    "geolocation",
    "protectedMediaIdentifier",
    "midi",
    "durableStorage",
    "media",
    "media",
    "backgroundSync",
    "sensors",
    "accessibilityEvents",
    "clipboardRead",
    "paymentHandler",
    "backgroundFetch",
    "idleDetection",
    "periodicBackgroundSync",
    "screenWakeLock",
    "systemWakeLock",
    "nfc",
    "clipboardSanitizedWrite",
    "vr",
    "ar",
    "storageAccess",
    "cameraPanTiltZoom",
    "windowManagement",
    "localFonts",
    "displayCapture",
    "fileHandling",
    "topLevelStorageAccess",
    "capturedSurfaceControl",
    "smartCard",
    "webPrinting",
    "speakerSelection",
    "handTracking",
    "webAppInstallation",
    "localNetworkAccess",
    "keyboardLock",
    "pointerLock",
    "automaticFullscreen",
    "virtualDeviceReserved",
    "mediaKeySystemAccess",
    "fileSystem",
    "guardedFeature",
    "bluetooth",
    "fullscreen",
    "hid",
    "openExternal",
    "serial",
    "usb",
};
// Type 1 is row 0, "midiSysex", and type 50 is row 49, "usb". Types 8 and 9 both read "media", so
// a text does not always lead back to a single type. A row inserted in the middle would shift the
// name of every later type, and this count would catch the insertion.
static_assert(std::size(kPermissionNames) == 50);
// Type 0 gets this text too, since numbering starts at 1.
inline constexpr char kPermissionUnknown[] = "unknown";

// Permission request details.
inline constexpr char kFrame[] = "frame";
inline constexpr char kSecurityOrigin[] = "securityOrigin";
inline constexpr char kIsMainFrame[] = "isMainFrame";
inline constexpr char kHasUserGesture[] = "hasUserGesture";
inline constexpr char kRequestedAgain[] = "requestedAgain";
// Three of these texts have 14 characters, so exchanging them would still pass the assertion.
static_assert(Length(kFrame) == 5 && Length(kSecurityOrigin) == 14 &&
              Length(kIsMainFrame) == 11 && Length(kHasUserGesture) == 14 &&
              Length(kRequestedAgain) == 14);

// Console levels of page messages.
inline constexpr char kConsoleDebug[] = "debug";
inline constexpr char kConsoleInfo[] = "info";
inline constexpr char kConsoleWarning[] = "warning";
// Level 3, the highest with a name. Unlike policies and permissions, console levels have no
// fallback text, and ConvertWebContentsEnumToV8 stops the process on a level without a row.
inline constexpr char kConsoleError[] = "error";

// How a find in the page stops.
inline constexpr char kStopFindActivateSelection[] = "activateSelection";
inline constexpr char kStopFindClearSelection[] = "clearSelection";
// The three texts are in alphabetical order, which kStopFindActions must keep. A new spelling that
// sorts differently fails the build there until its rows are moved.
inline constexpr char kStopFindKeepSelection[] = "keepSelection";

// Emitted, with the runtime's warning type, when a frame reference is read
// after its frame went away.
inline constexpr char kStaleFrameWarning[] =
    "A frame reference was read after its frame went away; it reads as "
    "null, and the frame can no longer be used.";
// The compiler joins the two literals into one text. Losing the space after "as" would give 107
// characters and fail here.
static_assert(Length(kStaleFrameWarning) == 108);
inline constexpr char kRuntimeWarningType[] = "vireo";

// Context menus.
inline constexpr char kLinkUrl[] = "linkURL";
inline constexpr char kLinkText[] = "linkText";
inline constexpr char kPageUrl[] = "pageURL";
inline constexpr char kFrameUrl[] = "frameURL";
inline constexpr char kSrcUrl[] = "srcURL";
inline constexpr char kMediaType[] = "mediaType";
inline constexpr char kMediaFlags[] = "mediaFlags";
inline constexpr char kHasImageContents[] = "hasImageContents";
inline constexpr char kIsEditable[] = "isEditable";
inline constexpr char kEditFlags[] = "editFlags";
inline constexpr char kSelectionText[] = "selectionText";
inline constexpr char kTitleText[] = "titleText";
inline constexpr char kAltText[] = "altText";
inline constexpr char kSuggestedFilename[] = "suggestedFilename";
inline constexpr char kMisspelledWord[] = "misspelledWord";
inline constexpr char kSelectionRect[] = "selectionRect";
inline constexpr char kDictionarySuggestions[] = "dictionarySuggestions";
inline constexpr char kSpellcheckEnabled[] = "spellcheckEnabled";
inline constexpr char kFrameCharset[] = "frameCharset";
inline constexpr char kReferrerPolicy[] = "referrerPolicy";
inline constexpr char kFormControlType[] = "formControlType";
inline constexpr char kMenuSourceType[] = "menuSourceType";
// The keys write "URL" in capitals although the constants' names do not. JavaScript property names
// are case-sensitive, so "linkUrl" would be a different property, and a change of case alone keeps
// the length and passes these assertions.
static_assert(Length(kLinkUrl) == 7 && Length(kLinkText) == 8 &&
              Length(kPageUrl) == 7 && Length(kFrameUrl) == 8 &&
              Length(kSrcUrl) == 6 && Length(kMediaType) == 9 &&
              Length(kMediaFlags) == 10 && Length(kHasImageContents) == 16);
static_assert(Length(kIsEditable) == 10 && Length(kEditFlags) == 9 &&
              Length(kSelectionText) == 13 && Length(kTitleText) == 9 &&
              Length(kAltText) == 7 && Length(kSuggestedFilename) == 17 &&
              Length(kMisspelledWord) == 14 && Length(kSelectionRect) == 13);
static_assert(Length(kDictionarySuggestions) == 21 &&
              Length(kSpellcheckEnabled) == 17 && Length(kFrameCharset) == 12 &&
              Length(kReferrerPolicy) == 14 && Length(kFormControlType) == 15 &&
              Length(kMenuSourceType) == 14);

// Media flags, in the order the object lists them.
inline constexpr char kInError[] = "inError";
inline constexpr char kIsPaused[] = "isPaused";
inline constexpr char kIsMuted[] = "isMuted";
inline constexpr char kCanSave[] = "canSave";
inline constexpr char kHasAudio[] = "hasAudio";
inline constexpr char kIsLooping[] = "isLooping";
inline constexpr char kIsControlsVisible[] = "isControlsVisible";
inline constexpr char kCanToggleControls[] = "canToggleControls";
inline constexpr char kCanPrint[] = "canPrint";
inline constexpr char kCanRotate[] = "canRotate";
inline constexpr char kCanShowPictureInPicture[] = "canShowPictureInPicture";
inline constexpr char kIsShowingPictureInPicture[] =
    "isShowingPictureInPicture";
inline constexpr char kCanLoop[] = "canLoop";
// Declaration order has no effect by itself. Scripts see string keys in the order they were added
// to the object, for example through Object.keys, so the code that sets them decides the listing.
static_assert(Length(kInError) == 7 && Length(kIsPaused) == 8 &&
              Length(kIsMuted) == 7 && Length(kCanSave) == 7 &&
              Length(kHasAudio) == 8 && Length(kIsLooping) == 9 &&
              Length(kIsControlsVisible) == 17 &&
              Length(kCanToggleControls) == 17);
static_assert(Length(kCanPrint) == 8 && Length(kCanRotate) == 9 &&
              Length(kCanShowPictureInPicture) == 23 &&
              Length(kIsShowingPictureInPicture) == 25 &&
              Length(kCanLoop) == 7);

// Edit flags.
inline constexpr char kCanUndo[] = "canUndo";
inline constexpr char kCanRedo[] = "canRedo";
inline constexpr char kCanCut[] = "canCut";
inline constexpr char kCanCopy[] = "canCopy";
inline constexpr char kCanPaste[] = "canPaste";
inline constexpr char kCanDelete[] = "canDelete";
inline constexpr char kCanSelectAll[] = "canSelectAll";
inline constexpr char kCanEditRichly[] = "canEditRichly";
static_assert(Length(kCanUndo) == 7 && Length(kCanRedo) == 7 &&
              Length(kCanCut) == 6 && Length(kCanCopy) == 7 &&
              Length(kCanPaste) == 8 && Length(kCanDelete) == 9 &&
              Length(kCanSelectAll) == 12 && Length(kCanEditRichly) == 13);

// Media types 1 to 6, indexed by type - 1, and the text for others.
inline constexpr std::string_view kMediaTypeNames[] = {
    "image", "video", "audio", "canvas", "file", "plugin",
};
// Type 4 is row 3, "canvas". Type 0 would index row -1, so a lookup must rule it out before
// subtracting 1 and use this text instead.
inline constexpr char kMediaTypeNone[] = "none";

// Form control types 0 to 30; "none" for none or others.
inline constexpr std::string_view kFormControlTypeNames[] = {
    "button-button",   "button-submit",
    "button-reset",    "button-popover",
    "fieldset",        "input-button",
    "input-checkbox",  "input-color",
    "input-date",      "input-datetime-local",
    "input-email",     "input-file",
    "input-hidden",    "input-image",
    "input-month",     "input-number",
    "input-password",  "input-radio",
    "input-range",     "input-reset",
    "input-search",    "input-submit",
    "input-telephone", "input-text",
    "input-time",      "input-url",
    "input-week",      "output",
    "select-one",      "select-multiple",
    "text-area",
};
// The two columns read left to right, then down: type 1 is "button-submit", type 2 "button-reset"
// and type 30 "text-area". Types start at 0 here, so no 1 is subtracted as for media types, and 31
// rows cover 0 to 30.
static_assert(std::size(kFormControlTypeNames) == 31);
// Since 0 is a real control, "button-button", the absence of a control needs a number outside 0 to
// 30.
inline constexpr char kFormControlNone[] = "none";

// How a menu was asked for.
inline constexpr char kSourceAdjustSelection[] = "adjustSelection";
inline constexpr char kSourceAdjustSelectionReset[] = "adjustSelectionReset";
inline constexpr char kSourceKeyboard[] = "keyboard";
inline constexpr char kSourceLongPress[] = "longPress";
inline constexpr char kSourceLongTap[] = "longTap";
inline constexpr char kSourceMouse[] = "mouse";
inline constexpr char kSourceNone[] = "none";
inline constexpr char kSourceStylus[] = "stylus";
inline constexpr char kSourceTouch[] = "touch";
inline constexpr char kSourceTouchHandle[] = "touchHandle";
inline constexpr char kSourceTouchMenu[] = "touchMenu";

// Offscreen shared textures.
inline constexpr char kTextureInfo[] = "textureInfo";
inline constexpr char kPixelFormat[] = "pixelFormat";
inline constexpr char kPixelFormatRgba[] = "rgba";
// The two formats differ in the places of red and blue, so taking one for the other swaps those
// colours.
inline constexpr char kPixelFormatBgra[] = "bgra";
inline constexpr char kCodedSize[] = "codedSize";
inline constexpr char kVisibleRect[] = "visibleRect";
inline constexpr char kContentRect[] = "contentRect";
inline constexpr char kTimestamp[] = "timestamp";
inline constexpr char kWidgetType[] = "widgetType";
inline constexpr char kWidgetPopup[] = "popup";
// Spelled like kFrame, but a kind of widget rather than the key that holds a frame.
inline constexpr char kWidgetFrame[] = "frame";
inline constexpr char kMetadata[] = "metadata";
inline constexpr char kCaptureUpdateRect[] = "captureUpdateRect";
inline constexpr char kRegionCaptureRect[] = "regionCaptureRect";
inline constexpr char kSourceSize[] = "sourceSize";
inline constexpr char kFrameCount[] = "frameCount";
inline constexpr char kSharedTextureHandle[] = "sharedTextureHandle";
// kTextureWarning spells this function's name inside its message, so a rename has to change both.
inline constexpr char kRelease[] = "release";
// Other texts of this group, such as kCodedSize, are not pinned and can change without failing the
// build.
static_assert(Length(kTimestamp) == 9 && Length(kWidgetFrame) == 5 &&
              Length(kCaptureUpdateRect) == 17 &&
              Length(kRegionCaptureRect) == 17 &&
              Length(kSharedTextureHandle) == 19);
inline constexpr char kTextureWarningType[] = "OffscreenTextureNotReleased";
inline constexpr char kTextureWarning[] =
    "A shared texture of an offscreen frame was garbage-collected before its "
    "release() function was called. It has now been given back to the frame "
    "producer, which could not reuse it until then and stops sending frames "
    "once it runs out of textures. Call release() on every texture when done "
    "with it. This warning is shown once per process.";
// The message is five joined literals, and each but the last ends in a space that separates it
// from the next.
static_assert(Length(kTextureWarningType) == 27 &&
              Length(kTextureWarning) == 334);

}  // namespace vireo::content_converter_names

#endif  // SRC_CONTENTS_CONTENT_CONVERTER_NAMES_H_
