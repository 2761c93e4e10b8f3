#ifndef SRC_DEVTOOLS_DEVTOOLS_NAMES_H_
#define SRC_DEVTOOLS_DEVTOOLS_NAMES_H_

#include <string_view>

namespace vireo::devtools_names {

// The debugger's class, its methods and events.
inline constexpr char kDebuggerClass[] = "Debugger";
static_assert(std::string_view(kDebuggerClass).size() == 8);
inline constexpr char kAttachMethod[] = "attach";
inline constexpr char kIsAttachedMethod[] = "isAttached";
inline constexpr char kDetachMethod[] = "detach";
inline constexpr char kSendCommandMethod[] = "sendCommand";
// Also the detached state of a docked front end.
inline constexpr char kDetachEvent[] = "detach";
static_assert(std::string_view(kDetachEvent).size() == 6);
// Also the protocol's error-text member.
inline constexpr char kMessageEvent[] = "message";
static_assert(std::string_view(kMessageEvent).size() == 7);
inline constexpr char kDetachReason[] = "target closed";
static_assert(std::string_view(kDetachReason).size() == 13);

// Rejections and errors.
inline constexpr char kNoTarget[] = "No target available";
static_assert(std::string_view(kNoTarget).size() == 19);
inline constexpr char kInvalidMethod[] = "Invalid method";
static_assert(std::string_view(kInvalidMethod).size() == 14);
inline constexpr char kEmptySession[] = "Empty session id is not allowed";
static_assert(std::string_view(kEmptySession).size() == 31);
inline constexpr char kDetachedWhileWaiting[] =
    "Debugger detached before it answered";
static_assert(std::string_view(kDetachedWhileWaiting).size() == 36);
inline constexpr char kUnserialisableParams[] =
    "Command parameters cannot be serialised";
inline constexpr char kAlreadyAttached[] =
    "Debugger is already attached to the target";
inline constexpr char kVersionNotSupported[] =
    "Requested protocol version is not supported: ";
inline constexpr char kAttachFailed[] = "Failed to attach to the target";

// The protocol's members.
inline constexpr char kIdMember[] = "id";
inline constexpr char kMethodMember[] = "method";
inline constexpr char kParamsMember[] = "params";
inline constexpr char kSessionIdMember[] = "sessionId";
static_assert(std::string_view(kSessionIdMember).size() == 9);
inline constexpr char kResultMember[] = "result";
inline constexpr char kErrorMember[] = "error";
inline constexpr char kErrorTextMember[] = "message";

}  // namespace vireo::devtools_names

#endif  // SRC_DEVTOOLS_DEVTOOLS_NAMES_H_
