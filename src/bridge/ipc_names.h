#ifndef SRC_BRIDGE_IPC_NAMES_H_
#define SRC_BRIDGE_IPC_NAMES_H_

#include <string_view>

namespace vireo {

// Thrown when a value cannot travel to another process.
inline constexpr char kCouldNotCloneMessage[] =
    "An object could not be cloned.";
// Thrown as a RangeError when a value nests deeper than a clone can follow.
inline constexpr char kTooDeepToCloneMessage[] =
    "An object is nested too deeply to be cloned.";
// Thrown as a RangeError when a value's clone is larger than one message
// may carry; names `kMaxIpcValueBytes`.
inline constexpr char kMessageTooLargeMessage[] =
    "The message is larger than the limit of 268435456 bytes (256 MiB).";
// V8's text of the RangeError for an exhausted stack.
inline constexpr char kStackExhaustedMessage[] =
    "Maximum call stack size exceeded";

// The answer handle of a message that expects an answer.
inline constexpr char kAnswerHandleTypeName[] = "AnswerHandle";
inline constexpr char kSendReplyMethod[] = "answer";
inline constexpr char kAnswerErrorKey[] = "error";
static_assert(std::string_view(kAnswerErrorKey).size() == 5);
// A request's answer is an object: the handler's value under the result
// key, or the text of its failure under the error key (with, for a handler
// that threw, the class name of what it threw under the name key).
inline constexpr char kAnswerResultKey[] = "result";
inline constexpr char kAnswerErrorNameKey[] = "name";
inline constexpr char kNoAnswerSentError[] = "Reply was never sent";
static_assert(std::string_view(kNoAnswerSentError).size() == 20);
static_assert(std::string_view(kNoAnswerSentError).ends_with("sent"));

}  // namespace vireo

#endif  // SRC_BRIDGE_IPC_NAMES_H_
