/*
 * Holds the texts that scripts see as object keys and enumeration values, together with a few log
 * messages, as compile-time constants. Converters pass the constants to dictionary reads and
 * writes or return them as names, so changing a text here changes what scripts must supply or will
 * receive. Texts are grouped by use, and one text can appear in several groups: "left" is a
 * geometry key, a window edge, a modifier and a mouse button. Static assertions pin the length of
 * many texts, and the event-name table is checked against a parallel table of lengths, so an edit
 * that changes a pinned length stops the build.
 */
#ifndef SRC_BRIDGE_CONVERTERS_CONVERTER_NAMES_H_
#define SRC_BRIDGE_CONVERTERS_CONVERTER_NAMES_H_

#include <string_view>

// Keys and names that the value converters give scripts. One constant per
// text: where several values share a text they share the constant.
namespace vireo::converter_names {

// Counts the characters up to the terminating zero, because the array reaches the view as a plain
// character pointer. For "width" this gives 5, while sizeof on the array would give 6. It must
// stay constexpr for the static assertions below to call it.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// Geometry.
inline constexpr char kX[] = "x";
// Point and rectangle converters use the same two keys, so one change of text affects both.
inline constexpr char kY[] = "y";
// Width and height serve sizes as well as rectangles. Their readers require both keys, so an
// object lacking one is refused as a whole.
inline constexpr char kWidth[] = "width";
inline constexpr char kHeight[] = "height";
// The next four keys are the sides of an insets object, and its reader needs all four.
inline constexpr char kTop[] = "top";
inline constexpr char kLeft[] = "left";
inline constexpr char kBottom[] = "bottom";
inline constexpr char kRight[] = "right";
// These checks compare lengths, not spelling: a dropped letter stops the build, but two swapped
// letters pass.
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
// Used for the id of a display and also for the id in message-box options, so the text cannot
// change for one without the other.
inline constexpr char kId[] = "id";
inline constexpr char kInternal[] = "internal";
inline constexpr char kLabel[] = "label";
inline constexpr char kMaximumCursorSize[] = "maximumCursorSize";
inline constexpr char kMonochrome[] = "monochrome";
inline constexpr char kNativeOrigin[] = "nativeOrigin";
inline constexpr char kRotation[] = "rotation";
inline constexpr char kScaleFactor[] = "scaleFactor";
// In a display object this key holds the size of the bounds, while kWorkAreaSize holds the size of
// the work area.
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
// SupportName in the geometry converters returns this for value 2, and kSupportUnknown for
// everything except 1 and 2, including 0.
inline constexpr char kSupportUnavailable[] = "unavailable";
inline constexpr char kSupportUnknown[] = "unknown";

// Window edges 0 to 7 while a window is resized, and the text for others.
inline constexpr char kEdgeLeft[] = "left";
// The edge table in the geometry converters lists these constants in this order, so left is 0,
// right is 1, top is 2 and bottom-right is 7.
inline constexpr char kEdgeRight[] = "right";
inline constexpr char kEdgeTop[] = "top";
inline constexpr char kEdgeTopLeft[] = "top-left";
inline constexpr char kEdgeTopRight[] = "top-right";
inline constexpr char kEdgeBottom[] = "bottom";
inline constexpr char kEdgeBottomLeft[] = "bottom-left";
inline constexpr char kEdgeBottomRight[] = "bottom-right";
// Given for an edge below 0 or above 7. It is kept outside the edge table, whose size sets the
// valid range.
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
// Same text as kElementFile, but a separate constant, so a change to one leaves the other as it
// was.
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
// The 27 includes the trailing space, which keeps the key name that follows apart from the
// message.
static_assert(Length(kUnknownKeyNameWarning) == 27);

// Certificates and response headers.
inline constexpr char kData[] = "data";
inline constexpr char kIssuerCert[] = "issuerCert";
inline constexpr char kIssuer[] = "issuer";
inline constexpr char kIssuerName[] = "issuerName";
inline constexpr char kSubject[] = "subject";
inline constexpr char kSubjectName[] = "subjectName";
inline constexpr char kSerialNumber[] = "serialNumber";
inline constexpr char kValidStart[] = "validStart";
inline constexpr char kValidExpiry[] = "validExpiry";
inline constexpr char kFingerprint[] = "fingerprint";
inline constexpr char kCommonName[] = "commonName";
inline constexpr char kOrganizations[] = "organizations";
inline constexpr char kOrganizationUnits[] = "organizationUnits";
inline constexpr char kLocality[] = "locality";
inline constexpr char kState[] = "state";
inline constexpr char kCountry[] = "country";
static_assert(Length(kData) == 4);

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
// Entry i is the expected length of name i in the table above, so a name added, removed or moved
// there needs the same edit here. For example, type 6 sits at index 7, where "mouseWheel" meets
// the length 10.
inline constexpr size_t kInputEventTypeNameLengths[] = {
    9,  9,  7,  9,  10, 10, 11, 10, 10, 7,  5,  4,  18, 16, 19,
    17, 18, 17, 15, 18, 12, 14, 16, 10, 16, 17, 16, 14, 19, 21,
    16, 10, 10, 9,  8,  11, 18, 11, 9,  11, 16, 13, 21,
};
// Walks both tables in step and reports whether each name has its listed length. It runs during
// compilation, through the assertion below it.
constexpr bool InputEventTypeNamesHaveTheirLengths() {
  // The counts are compared first so that the loop can index both tables up to 42. 43 is the
  // number of types from -1 to 41, with type -1 at index 0 and type 41 at index 42.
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
// Catches a missing name or one whose length changed, but not a swap of two equally long names:
// "mouseDown" and "mouseMove" both have 9 letters, so their order has to be checked by eye.
static_assert(InputEventTypeNamesHaveTheirLengths());

// Modifier names (lower case: readers fold the script's text).
inline constexpr char kModifierAlt[] = "alt";
// With the script's text folded to lower case before the comparison, a capital letter in one of
// these constants could never match.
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
// An exact comparison treats each spelling as a different text, so the short and long forms each
// need a constant: "cmd" beside "command", and "ctrl" beside "control" above.
inline constexpr char kModifierCmd[] = "cmd";
inline constexpr char kModifierCommand[] = "command";
inline constexpr char kModifierCtrl[] = "ctrl";

// Input-event keys.
inline constexpr char kModifiers[] = "modifiers";
// The leading underscore makes this a different property from kModifiers, so one object can carry
// both.
inline constexpr char kModifierBits[] = "_modifiers";
inline constexpr char kKeyCode[] = "keyCode";
inline constexpr char kSkipIfUnhandled[] = "skipIfUnhandled";
inline constexpr char kKey[] = "key";
inline constexpr char kCode[] = "code";
// Property names are case-sensitive in scripts, so this key keeps its capitals, unlike the folded
// modifier name kModifierIsAutoRepeat.
inline constexpr char kIsAutoRepeat[] = "isAutoRepeat";
inline constexpr char kIsComposing[] = "isComposing";
// This and the next three share their texts with modifier names, but stand here among the keys of
// an event object.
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
// Of each X and Y pair only the X key is pinned, here and in the next assertion, so a change to a
// Y key goes unnoticed by the build.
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
// The names follow the button numbers in order: none is -1, left is 0, middle is 1, right is 2 and
// eraser is 5.
inline constexpr char kButtonLeft[] = "left";
inline constexpr char kButtonMiddle[] = "middle";
inline constexpr char kButtonRight[] = "right";
inline constexpr char kButtonBack[] = "back";
inline constexpr char kButtonForward[] = "forward";
inline constexpr char kButtonEraser[] = "eraser";

// Properties of the input-event object of event flags.
inline constexpr char kShiftKey[] = "shiftKey";
// These four are spelled like the modifier properties of DOM mouse and keyboard events, so script
// code written for those can read them unchanged.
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
// A single character rather than an array, so it has no terminating zero and cannot be passed
// where a C string is expected.
inline constexpr char kAcceleratorTextDelimiter = '"';
// The 28 includes the leading space that parts the message from the accelerator text before it.
// The 74 covers both joined literals and the trailing space before the delimiter.
static_assert(Length(kInvalidAcceleratorWarning) == 28 &&
              Length(kNonAsciiAcceleratorError) == 74);

}  // namespace vireo::converter_names

#endif  // SRC_BRIDGE_CONVERTERS_CONVERTER_NAMES_H_
