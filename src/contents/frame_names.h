/*
 * Keeps the texts that scripts see of the frame module in one place, so that code including them
 * shares one spelling. Static asserts after the groups pin the length of many of them: an edit
 * that changes a pinned length does not compile until the number is changed too. The constants are
 * inline, so the sources that include them share one definition of each.
 */
#ifndef SRC_CONTENTS_FRAME_NAMES_H_
#define SRC_CONTENTS_FRAME_NAMES_H_

#include <string_view>

// Script-visible texts of the main process's frame module: the class, the
// module's functions, the prototype's members, events and error texts.
namespace vireo::frame_names {

// No assert covers this text, so a changed module name compiles silently; whatever looks the
// module up by name has to change with it.
inline constexpr char kModuleName[] = "web_page_frame";
inline constexpr char kClassName[] = "WebPageFrame";
static_assert(std::string_view(kClassName).size() == 12);

// Module functions.
inline constexpr char kFromId[] = "fromId";
inline constexpr char kFromFrameToken[] = "fromFrameToken";
inline constexpr char kExistingFromIds[] = "existingFromIds";
inline constexpr char kExistingFromNodeId[] = "existingFromNodeId";
// size() leaves out the terminating NUL: "fromId" counts 6, though its array has 7 bytes. The
// checks are joined with &&, so a single wrong length fails the whole assert.
static_assert(std::string_view(kFromId).size() == 6 &&
              std::string_view(kFromFrameToken).size() == 14 &&
              std::string_view(kExistingFromIds).size() == 15 &&
              std::string_view(kExistingFromNodeId).size() == 18);

// Prototype members, in binding order.
inline constexpr char kRunScriptInWindow[] = "runScriptInWindow";
inline constexpr char kCollectRendererScriptStack[] =
    "collectRendererScriptStack";
inline constexpr char kReload[] = "reload";
inline constexpr char kIsDestroyed[] = "isDestroyed";
// The underscore is part of the property name and counts in the length, 5 and not 4. The same goes
// for kPostMessage, with 12.
inline constexpr char kSend[] = "_send";
inline constexpr char kPostMessage[] = "_postMessage";
inline constexpr char kDetached[] = "detached";
// Not the spelling used on message events: there kFrameTreeNodeIdKey is "frameNodeNumber", also 15
// characters long, so a length check cannot tell the two apart.
inline constexpr char kFrameTreeNodeId[] = "frameTreeNodeId";
inline constexpr char kName[] = "name";
inline constexpr char kFrameToken[] = "frameToken";
inline constexpr char kOsProcessId[] = "osProcessId";
// Same text as kProcessIdKey of the message events, and a member separate from "osProcessId"
// above.
inline constexpr char kProcessId[] = "processId";
// Message events carry this under "routeId" (kFrameIdKey), so the two constants cannot stand in
// for each other.
inline constexpr char kRoutingId[] = "routingId";
inline constexpr char kUrl[] = "url";
inline constexpr char kOrigin[] = "origin";
inline constexpr char kVisibilityState[] = "visibilityState";
inline constexpr char kTop[] = "top";
inline constexpr char kParent[] = "parent";
inline constexpr char kFrames[] = "frames";
inline constexpr char kFramesInSubtree[] = "framesInSubtree";
inline constexpr char kLifecycleStateDescription[] =
    "lifecycleStateDescription";
// Follows the order of the 21 members above, one term for each. A new member needs its own term
// here, as leaving it out does not fail the build.
static_assert(std::string_view(kRunScriptInWindow).size() == 17 &&
              std::string_view(kCollectRendererScriptStack).size() == 26 &&
              std::string_view(kReload).size() == 6 &&
              std::string_view(kIsDestroyed).size() == 11 &&
              std::string_view(kSend).size() == 5 &&
              std::string_view(kPostMessage).size() == 12 &&
              std::string_view(kDetached).size() == 8 &&
              std::string_view(kFrameTreeNodeId).size() == 15 &&
              std::string_view(kName).size() == 4 &&
              std::string_view(kFrameToken).size() == 10 &&
              std::string_view(kOsProcessId).size() == 11 &&
              std::string_view(kProcessId).size() == 9 &&
              std::string_view(kRoutingId).size() == 9 &&
              std::string_view(kUrl).size() == 3 &&
              std::string_view(kOrigin).size() == 6 &&
              std::string_view(kVisibilityState).size() == 15 &&
              std::string_view(kTop).size() == 3 &&
              std::string_view(kParent).size() == 6 &&
              std::string_view(kFrames).size() == 6 &&
              std::string_view(kFramesInSubtree).size() == 15 &&
              std::string_view(kLifecycleStateDescription).size() == 25);

// Visibility states.
inline constexpr char kVisible[] = "visible";
// The assert below covers kVisible alone; a change to this text is not noticed at compile time.
inline constexpr char kHidden[] = "hidden";
static_assert(std::string_view(kVisible).size() == 7);

// The document of the frame was parsed; the web contents' event of the
// same name follows for a main frame.
inline constexpr char kDomReadyEvent[] = "dom-ready";
static_assert(std::string_view(kDomReadyEvent).size() == 9);

// Errors and log lines.
inline constexpr char kNotReadyError[] =
    "Frames cannot be looked up before app is ready";
// Four texts tell apart how a frame was lost: before its object could be used, while its call
// stack was read, while a script ran, or because the renderer process ended during a script. Keep
// them distinct, or a reader of the message can no longer tell these cases apart.
inline constexpr char kFrameDisposedError[] =
    "Render frame was disposed before the frame object could be used";
inline constexpr char kBadGestureError[] = "userGesture must be a boolean";
inline constexpr char kCallStacksOffError[] =
    "Collecting the call stack of a renderer is turned off this run";
inline constexpr char kDisposedDuringCollectionError[] =
    "The render frame went away while its call stack was read";
inline constexpr char kProcessEndedDuringScriptError[] =
    "The renderer process ended before the script finished";
inline constexpr char kFrameGoneDuringScriptError[] =
    "The render frame went away before the script finished";
inline constexpr char kStackOfOtherFrameLog[] =
    "Call stack came from other frame";
inline constexpr char kNotConnectingLog[] =
    "Not connecting the frame channel: the render frame of the frame is gone";
inline constexpr char kNotClonableError[] =
    "The value could not be cloned for the frame";
inline constexpr char kBadTransferListError[] =
    "The transfer list must be an array of message ports";
// Covers seven of the eleven texts above. The two about a script that did not finish and the two
// about cloning and the transfer list have no term here, so their wording can change without
// touching a number. For the others the spaces count as well: "userGesture must be a boolean" is
// 25 letters and 4 spaces, 29 in all.
static_assert(std::string_view(kNotReadyError).size() == 46 &&
              std::string_view(kFrameDisposedError).size() == 63 &&
              std::string_view(kBadGestureError).size() == 29 &&
              std::string_view(kCallStacksOffError).size() == 62 &&
              std::string_view(kDisposedDuringCollectionError).size() == 56 &&
              std::string_view(kStackOfOtherFrameLog).size() == 32 &&
              std::string_view(kNotConnectingLog).size() == 71);

}  // namespace vireo::frame_names

#endif  // SRC_CONTENTS_FRAME_NAMES_H_
