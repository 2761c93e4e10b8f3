#ifndef SRC_BRIDGE_CONVERTERS_CONVERTER_NAMES_H_
#define SRC_BRIDGE_CONVERTERS_CONVERTER_NAMES_H_

#include <string_view>

// Keys and names that the value converters give scripts. One constant per
// text: where several values share a text they share the constant.
namespace vireo::converter_names {

constexpr size_t Length(std::string_view text) {
  return text.size();
}

// Geometry.
inline constexpr char kX[] = "x";
inline constexpr char kY[] = "y";
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
inline constexpr char kTop[] = "top";
inline constexpr char kLeft[] = "left";
inline constexpr char kBottom[] = "bottom";
inline constexpr char kRight[] = "right";
static_assert(Length(kWidth) == 5 && Length(kHeight) == 6);
static_assert(Length(kTop) == 3 && Length(kBottom) == 6 && Length(kRight) == 5);

// Displays.
inline constexpr char kAccelerometerSupport[] = "accelerometerSupport";
inline constexpr char kBounds[] = "bounds";
inline constexpr char kColorDepth[] = "colorDepth";
inline constexpr char kColorSpace[] = "colorSpace";
inline constexpr char kDepthPerComponent[] = "depthPerComponent";
inline constexpr char kDetected[] = "detected";
inline constexpr char kDisplayFrequency[] = "displayFrequency";
inline constexpr char kId[] = "id";
inline constexpr char kInternal[] = "internal";
inline constexpr char kLabel[] = "label";
inline constexpr char kMaximumCursorSize[] = "maximumCursorSize";
inline constexpr char kMonochrome[] = "monochrome";
inline constexpr char kNativeOrigin[] = "nativeOrigin";
inline constexpr char kRotation[] = "rotation";
inline constexpr char kScaleFactor[] = "scaleFactor";
inline constexpr char kSize[] = "size";
inline constexpr char kWorkArea[] = "workArea";
inline constexpr char kWorkAreaSize[] = "workAreaSize";
inline constexpr char kTouchSupport[] = "touchSupport";
static_assert(Length(kAccelerometerSupport) == 20);
static_assert(Length(kBounds) == 6 && Length(kColorDepth) == 10 &&
              Length(kColorSpace) == 10 && Length(kDepthPerComponent) == 17);
static_assert(Length(kDetected) == 8 && Length(kDisplayFrequency) == 16 &&
              Length(kInternal) == 8 && Length(kLabel) == 5);
static_assert(Length(kMaximumCursorSize) == 17 && Length(kMonochrome) == 10 &&
              Length(kNativeOrigin) == 12 && Length(kWorkAreaSize) == 12 &&
              Length(kTouchSupport) == 12);

// Three-state support of a display feature: value 1, value 2, any other.
inline constexpr char kSupportAvailable[] = "available";
inline constexpr char kSupportUnavailable[] = "unavailable";
inline constexpr char kSupportUnknown[] = "unknown";

// Window edges 0 to 7 while a window is resized, and the text for others.
inline constexpr char kEdgeLeft[] = "left";
inline constexpr char kEdgeRight[] = "right";
inline constexpr char kEdgeTop[] = "top";
inline constexpr char kEdgeTopLeft[] = "top-left";
inline constexpr char kEdgeTopRight[] = "top-right";
inline constexpr char kEdgeBottom[] = "bottom";
inline constexpr char kEdgeBottomLeft[] = "bottom-left";
inline constexpr char kEdgeBottomRight[] = "bottom-right";
inline constexpr char kEdgeUnknown[] = "unknown";

// Request bodies: the element kinds and their keys.
inline constexpr char kType[] = "type";
inline constexpr char kElementFile[] = "file";
inline constexpr char kElementRawData[] = "rawData";
inline constexpr char kElementStream[] = "stream";
inline constexpr char kElementBlob[] = "blob";
inline constexpr char kFilePath[] = "filePath";
inline constexpr char kModificationTime[] = "modificationTime";
inline constexpr char kOffset[] = "offset";
inline constexpr char kLength[] = "length";
inline constexpr char kBytes[] = "bytes";
inline constexpr char kFile[] = "file";
inline constexpr char kBody[] = "body";
inline constexpr char kBlobUuid[] = "blobUUID";
inline constexpr char kDataPipe[] = "dataPipe";
static_assert(Length(kType) == 4 && Length(kElementFile) == 4 &&
              Length(kElementRawData) == 7 && Length(kElementStream) == 6 &&
              Length(kElementBlob) == 4);
static_assert(Length(kFilePath) == 8 && Length(kModificationTime) == 16 &&
              Length(kOffset) == 6 && Length(kLength) == 6 &&
              Length(kBytes) == 5);

// Host-resolution options and the names of their values.
inline constexpr char kQueryType[] = "queryType";
inline constexpr char kSource[] = "source";
inline constexpr char kCacheUsage[] = "cacheUsage";
inline constexpr char kSecureDnsPolicy[] = "secureDnsPolicy";
static_assert(Length(kSource) == 6);

// Service-worker running states.
inline constexpr char kWorkerStopped[] = "stopped";
inline constexpr char kWorkerStarting[] = "starting";
inline constexpr char kWorkerRunning[] = "running";
inline constexpr char kWorkerStopping[] = "stopping";

// Logged before a key name that names no key.
inline constexpr char kUnknownKeyNameWarning[] = "Unknown key name in input: ";
static_assert(Length(kUnknownKeyNameWarning) == 27);

// Certificates and response headers.
inline constexpr char kData[] = "data";
inline constexpr char kIssuerCert[] = "issuerCert";

// Dialog options.
inline constexpr char kWindow[] = "window";
inline constexpr char kTitle[] = "title";
inline constexpr char kMessage[] = "message";
inline constexpr char kButtonLabel[] = "buttonLabel";
inline constexpr char kNameFieldLabel[] = "nameFieldLabel";
inline constexpr char kDefaultPath[] = "defaultPath";
inline constexpr char kFilters[] = "filters";
inline constexpr char kProperties[] = "properties";
inline constexpr char kShowsTagField[] = "showsTagField";
inline constexpr char kSecurityScopedBookmarks[] = "securityScopedBookmarks";
inline constexpr char kName[] = "name";
inline constexpr char kExtensions[] = "extensions";
inline constexpr char kMessageBoxType[] = "messageBoxType";
inline constexpr char kButtons[] = "buttons";
inline constexpr char kDefaultId[] = "defaultId";
inline constexpr char kCancelId[] = "cancelId";
inline constexpr char kNoLink[] = "noLink";
inline constexpr char kDetail[] = "detail";
inline constexpr char kCheckboxLabel[] = "checkboxLabel";
inline constexpr char kCheckboxChecked[] = "checkboxChecked";
inline constexpr char kIcon[] = "icon";
inline constexpr char kTextWidth[] = "textWidth";
static_assert(Length(kWindow) == 6 && Length(kTitle) == 5 &&
              Length(kMessage) == 7 && Length(kSecurityScopedBookmarks) == 23 &&
              Length(kExtensions) == 10);
static_assert(Length(kMessageBoxType) == 14 && Length(kButtons) == 7 &&
              Length(kDefaultId) == 9 && Length(kCancelId) == 8 &&
              Length(kNoLink) == 6 && Length(kDetail) == 6 &&
              Length(kCheckboxLabel) == 13 && Length(kCheckboxChecked) == 15 &&
              Length(kTextWidth) == 9);

// Start-at-login settings.
inline constexpr char kOpenAtLogin[] = "openAtLogin";
inline constexpr char kOpenAsHidden[] = "openAsHidden";
inline constexpr char kPath[] = "path";
inline constexpr char kArgs[] = "args";
inline constexpr char kEnabled[] = "enabled";
inline constexpr char kLaunchItems[] = "launchItems";
inline constexpr char kExecutableWillLaunchAtLogin[] =
    "executableWillLaunchAtLogin";
inline constexpr char kRestoreState[] = "restoreState";
inline constexpr char kWasOpenedAtLogin[] = "wasOpenedAtLogin";
inline constexpr char kWasOpenedAsHidden[] = "wasOpenedAsHidden";
inline constexpr char kScope[] = "scope";
static_assert(Length(kOpenAtLogin) == 11 && Length(kOpenAsHidden) == 12 &&
              Length(kName) == 4 && Length(kEnabled) == 7);
static_assert(Length(kLaunchItems) == 11 &&
              Length(kExecutableWillLaunchAtLogin) == 27 &&
              Length(kRestoreState) == 12 && Length(kWasOpenedAtLogin) == 16 &&
              Length(kWasOpenedAsHidden) == 17 && Length(kScope) == 5);

// Input-event types -1 to 41, indexed by type + 1; the same names serve
// both directions.
inline constexpr std::string_view kInputEventTypeNames[] = {
    "undefined",
    "mouseDown",
    "mouseUp",
    "mouseMove",
    "mouseEnter",
    "mouseLeave",
    "contextMenu",
    "mouseWheel",
    "rawKeyDown",
    "keyDown",
    "keyUp",
    "char",
    "gestureScrollBegin",
    "gestureScrollEnd",
    "gestureScrollUpdate",
    "gestureFlingStart",
    "gestureFlingCancel",
    "gesturePinchBegin",
    "gesturePinchEnd",
    "gesturePinchUpdate",
    "gestureBegin",
    "gestureTapDown",
    "gestureShowPress",
    "gestureTap",
    "gestureTapCancel",
    "gestureShortPress",
    "gestureLongPress",
    "gestureLongTap",
    "gestureTwoFingerTap",
    "gestureTapUnconfirmed",
    "gestureDoubleTap",
    "gestureEnd",
    "touchStart",
    "touchMove",
    "touchEnd",
    "touchCancel",
    "touchScrollStarted",
    "pointerDown",
    "pointerUp",
    "pointerMove",
    "pointerRawUpdate",
    "pointerCancel",
    "pointerCausedUaAction",
};
inline constexpr size_t kInputEventTypeNameLengths[] = {
    9,  9,  7,  9,  10, 10, 11, 10, 10, 7,  5,  4,  18, 16, 19,
    17, 18, 17, 15, 18, 12, 14, 16, 10, 16, 17, 16, 14, 19, 21,
    16, 10, 10, 9,  8,  11, 18, 11, 9,  11, 16, 13, 21,
};
constexpr bool InputEventTypeNamesHaveTheirLengths() {
  if (std::size(kInputEventTypeNames) != 43 ||
      std::size(kInputEventTypeNameLengths) != 43) {
    return false;
  }
  for (size_t i = 0; i < 43; ++i) {
    if (kInputEventTypeNames[i].size() != kInputEventTypeNameLengths[i]) {
      return false;
    }
  }
  return true;
}
static_assert(InputEventTypeNamesHaveTheirLengths());

// Modifier names (lower case: readers fold the script's text).
inline constexpr char kModifierAlt[] = "alt";
inline constexpr char kModifierCapsLock[] = "capslock";
inline constexpr char kModifierControl[] = "control";
inline constexpr char kModifierIsAutoRepeat[] = "isautorepeat";
inline constexpr char kModifierIsKeyPad[] = "iskeypad";
inline constexpr char kModifierLeft[] = "left";
inline constexpr char kModifierLeftButtonDown[] = "leftbuttondown";
inline constexpr char kModifierMeta[] = "meta";
inline constexpr char kModifierMiddleButtonDown[] = "middlebuttondown";
inline constexpr char kModifierNumLock[] = "numlock";
inline constexpr char kModifierRight[] = "right";
inline constexpr char kModifierRightButtonDown[] = "rightbuttondown";
inline constexpr char kModifierShift[] = "shift";
inline constexpr char kModifierCmd[] = "cmd";
inline constexpr char kModifierCommand[] = "command";
inline constexpr char kModifierCtrl[] = "ctrl";

// Input-event keys.
inline constexpr char kModifiers[] = "modifiers";
inline constexpr char kModifierBits[] = "_modifiers";
inline constexpr char kKeyCode[] = "keyCode";
inline constexpr char kSkipIfUnhandled[] = "skipIfUnhandled";
inline constexpr char kKey[] = "key";
inline constexpr char kCode[] = "code";
inline constexpr char kIsAutoRepeat[] = "isAutoRepeat";
inline constexpr char kIsComposing[] = "isComposing";
inline constexpr char kShift[] = "shift";
inline constexpr char kControl[] = "control";
inline constexpr char kAlt[] = "alt";
inline constexpr char kMeta[] = "meta";
inline constexpr char kLocation[] = "location";
static_assert(Length(kModifiers) == 9 && Length(kModifierBits) == 10 &&
              Length(kKeyCode) == 7 && Length(kSkipIfUnhandled) == 15);
static_assert(Length(kKey) == 3 && Length(kCode) == 4 &&
              Length(kIsAutoRepeat) == 12 && Length(kIsComposing) == 11 &&
              Length(kShift) == 5 && Length(kControl) == 7 &&
              Length(kAlt) == 3 && Length(kMeta) == 4);

// Mouse, wheel and device-emulation keys.
inline constexpr char kButton[] = "button";
inline constexpr char kGlobalX[] = "globalX";
inline constexpr char kGlobalY[] = "globalY";
inline constexpr char kMovementX[] = "movementX";
inline constexpr char kMovementY[] = "movementY";
inline constexpr char kClickCount[] = "clickCount";
inline constexpr char kDeltaX[] = "deltaX";
inline constexpr char kDeltaY[] = "deltaY";
inline constexpr char kWheelTicksX[] = "wheelTicksX";
inline constexpr char kWheelTicksY[] = "wheelTicksY";
inline constexpr char kAccelerationRatioX[] = "accelerationRatioX";
inline constexpr char kAccelerationRatioY[] = "accelerationRatioY";
inline constexpr char kHasPreciseScrollingDeltas[] =
    "hasPreciseScrollingDeltas";
inline constexpr char kCanScroll[] = "canScroll";
inline constexpr char kScreenPosition[] = "screenPosition";
inline constexpr char kScreenDesktop[] = "desktop";
inline constexpr char kScreenMobile[] = "mobile";
inline constexpr char kScreenSize[] = "screenSize";
inline constexpr char kViewPosition[] = "viewPosition";
inline constexpr char kDeviceScaleFactor[] = "deviceScaleFactor";
inline constexpr char kViewSize[] = "viewSize";
inline constexpr char kScale[] = "scale";
static_assert(Length(kButton) == 6 && Length(kGlobalX) == 7 &&
              Length(kMovementX) == 9 && Length(kClickCount) == 10);
static_assert(Length(kDeltaX) == 6 && Length(kWheelTicksX) == 11 &&
              Length(kAccelerationRatioX) == 18 &&
              Length(kHasPreciseScrollingDeltas) == 25 &&
              Length(kCanScroll) == 9);
static_assert(Length(kScreenPosition) == 14 && Length(kScreenDesktop) == 7 &&
              Length(kScreenSize) == 10 && Length(kViewPosition) == 12 &&
              Length(kDeviceScaleFactor) == 17 && Length(kViewSize) == 8 &&
              Length(kScale) == 5);

// Mouse buttons -1 to 5.
inline constexpr char kButtonNone[] = "none";
inline constexpr char kButtonLeft[] = "left";
inline constexpr char kButtonMiddle[] = "middle";
inline constexpr char kButtonRight[] = "right";
inline constexpr char kButtonBack[] = "back";
inline constexpr char kButtonForward[] = "forward";
inline constexpr char kButtonEraser[] = "eraser";

// Properties of the input-event object of event flags.
inline constexpr char kShiftKey[] = "shiftKey";
inline constexpr char kCtrlKey[] = "ctrlKey";
inline constexpr char kAltKey[] = "altKey";
inline constexpr char kMetaKey[] = "metaKey";

// Logged after an accelerator text that names no key.
inline constexpr char kInvalidAcceleratorWarning[] =
    " is not a valid accelerator.";
// Logged before an accelerator text with characters outside 7-bit ASCII,
// which follows between `kAcceleratorTextDelimiter`s.
inline constexpr char kNonAsciiAcceleratorError[] =
    "Accelerator text must be plain 7-bit ASCII; non-ASCII characters found "
    "in ";
inline constexpr char kAcceleratorTextDelimiter = '"';
static_assert(Length(kInvalidAcceleratorWarning) == 28 &&
              Length(kNonAsciiAcceleratorError) == 74);

// Referrers.
inline constexpr char kUrl[] = "url";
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
static_assert(std::size(kReferrerPolicyNames) == 9);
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
    "audioCapture",
    "videoCapture",
    "backgroundSync",
    "flash",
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
    "keyboardLock",
    "pointerLock",
    "automaticFullscreen",
    "handTracking",
    "webAppInstallation",
    "localNetworkAccess",
    "virtualDeviceReserved",
    "mediaKeySystemAccess",
    "openExternal",
    "fileSystem",
    "serial",
    "hid",
    "usb",
    "bluetooth",
    "fullscreen",
};
static_assert(std::size(kPermissionNames) == 50);
inline constexpr char kPermissionUnknown[] = "unknown";

// Permission request details.
inline constexpr char kFrame[] = "frame";
inline constexpr char kSecurityOrigin[] = "securityOrigin";
inline constexpr char kIsMainFrame[] = "isMainFrame";
inline constexpr char kHasUserGesture[] = "hasUserGesture";
inline constexpr char kRequestedAgain[] = "requestedAgain";
static_assert(Length(kFrame) == 5 && Length(kSecurityOrigin) == 14 &&
              Length(kIsMainFrame) == 11 && Length(kHasUserGesture) == 14 &&
              Length(kRequestedAgain) == 14);

// Console levels of page messages.
inline constexpr char kConsoleDebug[] = "debug";
inline constexpr char kConsoleInfo[] = "info";
inline constexpr char kConsoleWarning[] = "warning";
inline constexpr char kConsoleError[] = "error";

// How a find in the page stops.
inline constexpr char kStopFindActivateSelection[] = "activateSelection";
inline constexpr char kStopFindClearSelection[] = "clearSelection";
inline constexpr char kStopFindKeepSelection[] = "keepSelection";

// Resource-cache statistics of a renderer.
inline constexpr char kCount[] = "count";
inline constexpr char kLiveSize[] = "liveSize";
inline constexpr char kImages[] = "images";
inline constexpr char kScripts[] = "scripts";
inline constexpr char kCssStyleSheets[] = "cssStyleSheets";
inline constexpr char kXslStyleSheets[] = "xslStyleSheets";
inline constexpr char kFonts[] = "fonts";
inline constexpr char kOther[] = "other";
static_assert(Length(kCount) == 5 && Length(kLiveSize) == 8 &&
              Length(kImages) == 6 && Length(kScripts) == 7 &&
              Length(kCssStyleSheets) == 14 && Length(kXslStyleSheets) == 14 &&
              Length(kFonts) == 5 && Length(kOther) == 5);

// Emitted, with the runtime's warning type, when a frame reference is read
// after its frame went away.
inline constexpr char kStaleFrameWarning[] =
    "A frame reference was read after its frame went away; it reads as "
    "null, and the frame can no longer be used.";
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
static_assert(std::size(kFormControlTypeNames) == 31);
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
inline constexpr char kPixelFormatBgra[] = "bgra";
inline constexpr char kCodedSize[] = "codedSize";
inline constexpr char kVisibleRect[] = "visibleRect";
inline constexpr char kContentRect[] = "contentRect";
inline constexpr char kTimestamp[] = "timestamp";
inline constexpr char kWidgetType[] = "widgetType";
inline constexpr char kWidgetPopup[] = "popup";
inline constexpr char kWidgetFrame[] = "frame";
inline constexpr char kMetadata[] = "metadata";
inline constexpr char kCaptureUpdateRect[] = "captureUpdateRect";
inline constexpr char kRegionCaptureRect[] = "regionCaptureRect";
inline constexpr char kSourceSize[] = "sourceSize";
inline constexpr char kFrameCount[] = "frameCount";
inline constexpr char kSharedTextureHandle[] = "sharedTextureHandle";
inline constexpr char kRelease[] = "release";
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
static_assert(Length(kTextureWarningType) == 27 &&
              Length(kTextureWarning) == 334);

}  // namespace vireo::converter_names

#endif  // SRC_BRIDGE_CONVERTERS_CONVERTER_NAMES_H_
