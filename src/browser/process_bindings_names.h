/*
 * Holds the strings by which the runtime's `process` additions are known to scripts: function
 * names, keys of the result objects and error texts. Each one is an inline constexpr view, so the
 * files that include it share one definition and nothing is built at start-up. Every group is
 * followed by static_asserts on its lengths, so an edit that changes a length stops the build
 * until the assert is changed too. An edit that keeps the length, such as two swapped letters,
 * passes them.
 */
#ifndef SRC_BROWSER_PROCESS_BINDINGS_NAMES_H_
#define SRC_BROWSER_PROCESS_BINDINGS_NAMES_H_

#include <string_view>

namespace vireo::process_names {

// The runtime's additions to the script `process` object.
inline constexpr std::string_view kCrash = "crash";
inline constexpr std::string_view kHang = "hang";
inline constexpr std::string_view kGetCreationTime = "getCreationTime";
inline constexpr std::string_view kGetHeapStatistics = "getHeapStatistics";
inline constexpr std::string_view kGetNativeHeapStats = "getNativeHeapStats";
inline constexpr std::string_view kGetProcessMemoryInfo =
    "getProcessMemoryInfo";
inline constexpr std::string_view kGetSystemMemoryInfo = "getSystemMemoryInfo";
inline constexpr std::string_view kGetSystemVersion = "getSystemVersion";
// The string has CPU in capitals, unlike the constant. Property names are case-sensitive, so
// "getCpuUsage" would be another property, and at the same 11 characters the assert would not
// notice.
inline constexpr std::string_view kGetCpuUsage = "getCPUUsage";
inline constexpr std::string_view kHasPackageId = "hasPackageId";
inline constexpr std::string_view kTakeHeapSnapshot = "takeHeapSnapshot";
inline constexpr std::string_view kDrainTickQueue = "drainTickQueue";
static_assert(kCrash.size() == 5 && kHang.size() == 4);
static_assert(kGetCreationTime.size() == 15);
static_assert(kGetHeapStatistics.size() == 17);
static_assert(kGetNativeHeapStats.size() == 18);
static_assert(kGetProcessMemoryInfo.size() == 20);
// One less than getProcessMemoryInfo: 3 + 6 + 6 + 4 = 19 against 3 + 7 + 6 + 4 = 20, so swapping
// the two strings fails here.
static_assert(kGetSystemMemoryInfo.size() == 19);
static_assert(kGetSystemVersion.size() == 16);
static_assert(kGetCpuUsage.size() == 11);
static_assert(kHasPackageId.size() == 12);
static_assert(kTakeHeapSnapshot.size() == 16);
static_assert(kDrainTickQueue.size() == 14);

// Keys of the heap statistics, in their order.
inline constexpr std::string_view kTotalHeapSize = "totalHeapSize";
inline constexpr std::string_view kTotalHeapSizeExecutable =
    "totalHeapSizeExecutable";
inline constexpr std::string_view kTotalPhysicalSize = "totalPhysicalSize";
inline constexpr std::string_view kTotalAvailableSize = "totalAvailableSize";
inline constexpr std::string_view kUsedHeapSize = "usedHeapSize";
inline constexpr std::string_view kHeapSizeLimit = "heapSizeLimit";
inline constexpr std::string_view kMallocedMemory = "mallocedMemory";
inline constexpr std::string_view kPeakMallocedMemory = "peakMallocedMemory";
// V8 reports this one as an on/off flag, not as an amount of memory.
inline constexpr std::string_view kDoesZapGarbage = "doesZapGarbage";
static_assert(kTotalHeapSize.size() == 13);
static_assert(kTotalHeapSizeExecutable.size() == 23);
static_assert(kTotalPhysicalSize.size() == 17);
// peakMallocedMemory has 18 characters too, so the asserts cannot tell these two strings apart if
// they are swapped.
static_assert(kTotalAvailableSize.size() == 18);
static_assert(kUsedHeapSize.size() == 12);
static_assert(kHeapSizeLimit.size() == 13);
static_assert(kMallocedMemory.size() == 14);
static_assert(kPeakMallocedMemory.size() == 18);
static_assert(kDoesZapGarbage.size() == 14);

// Keys of the native-heap and system-memory figures; "total" is shared.
inline constexpr std::string_view kAllocated = "allocated";
// As two result objects use this key, a change made for one renames it in the other.
inline constexpr std::string_view kTotal = "total";
inline constexpr std::string_view kFree = "free";
inline constexpr std::string_view kSwapTotal = "swapTotal";
inline constexpr std::string_view kSwapFree = "swapFree";
static_assert(kAllocated.size() == 9 && kTotal.size() == 5);
static_assert(kFree.size() == 4);
static_assert(kSwapTotal.size() == 9 && kSwapFree.size() == 8);

// Keys of the process memory figures.
inline constexpr std::string_view kResidentSet = "residentSet";
inline constexpr std::string_view kPrivate = "private";
inline constexpr std::string_view kShared = "shared";
static_assert(kResidentSet.size() == 11 && kPrivate.size() == 7);
static_assert(kShared.size() == 6);

// Keys of the CPU usage.
inline constexpr std::string_view kCumulativeCpuUsage = "cumulativeCPUUsage";
inline constexpr std::string_view kPercentCpuUsage = "percentCPUUsage";
inline constexpr std::string_view kIdleWakeupsPerSecond =
    "idleWakeupsPerSecond";
// 10 for "cumulative", 3 for "CPU" and 5 for "Usage" make 18.
static_assert(kCumulativeCpuUsage.size() == 18);
static_assert(kPercentCpuUsage.size() == 15);
static_assert(kIdleWakeupsPerSecond.size() == 20);

// Error messages.
inline constexpr std::string_view kMemoryInfoBeforeReady =
    "Memory info is available only after app ready";
inline constexpr std::string_view kMemoryDumpFailed =
    "Failed to create memory dump";
inline constexpr std::string_view kProcessMissingFromDump =
    "The memory dump does not hold details of the current process";
inline constexpr std::string_view kSystemMemoryUnavailable =
    "Failed to retrieve system memory information";
// Spaces count: "Memory info is " alone takes 15 of the 45. A reworded message needs its new
// length here.
static_assert(kMemoryInfoBeforeReady.size() == 45);
static_assert(kMemoryDumpFailed.size() == 28);
static_assert(kProcessMissingFromDump.size() == 60);
static_assert(kSystemMemoryUnavailable.size() == 44);

}  // namespace vireo::process_names

#endif  // SRC_BROWSER_PROCESS_BINDINGS_NAMES_H_
