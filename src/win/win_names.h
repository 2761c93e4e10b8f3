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

}  // namespace vireo::win_names

#endif  // SRC_WIN_WIN_NAMES_H_
