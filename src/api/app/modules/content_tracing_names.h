/*
 * Holds the strings the content-tracing module shares with script: export names, option and
 * property keys, and rejection texts. Script matches the names and keys literally, so changing one
 * changes the interface; the length assertions stop the build when an edit alters a string's size.
 */
#ifndef SRC_API_APP_MODULES_CONTENT_TRACING_NAMES_H_
#define SRC_API_APP_MODULES_CONTENT_TRACING_NAMES_H_

#include <string_view>

namespace vireo::content_tracing_names {

// The module's linked-binding name, and its property on require('vireo').
inline constexpr char kModuleName[] = "content_tracing";
inline constexpr char kVireoExport[] = "contentTracing";

// The module's functions, in export order.
inline constexpr char kGetCategories[] = "getCategories";
inline constexpr char kStartRecording[] = "startRecording";
inline constexpr char kStopRecording[] = "stopRecording";
inline constexpr char kGetTraceBufferUsage[] = "getTraceBufferUsage";
// Lengths leave out the closing null: "get" and "Categories" make 3 + 10 = 13.
static_assert(std::string_view(kGetCategories).size() == 13);
static_assert(std::string_view(kStartRecording).size() == 14);
static_assert(std::string_view(kStopRecording).size() == 13);
static_assert(std::string_view(kGetTraceBufferUsage).size() == 19);

// The two options of a configuration in filter form.
inline constexpr char kCategoryFilter[] = "categoryFilter";
// Counts only together with the category filter; one alone does not make the filter form.
inline constexpr char kTraceOptions[] = "traceOptions";
static_assert(std::string_view(kCategoryFilter).size() == 14);
static_assert(std::string_view(kTraceOptions).size() == 12);

// Properties of the buffer usage, in this order.
inline constexpr char kPercentage[] = "percentage";
// The approximate event count, beside the percentage.
inline constexpr char kValue[] = "value";
static_assert(std::string_view(kPercentage).size() == 10);
static_assert(std::string_view(kValue).size() == 5);

// Rejection texts.
inline constexpr char kNotRecordingError[] =
    "Failed to stop tracing: no trace is recording";
// Also the answer when no temporary file could be created.
inline constexpr char kNoTraceFileError[] =
    "Failed to stop tracing: no trace file to write";
inline constexpr char kStopFailedError[] = "Failed to stop tracing";
inline constexpr char kStartRefusedError[] =
    "Could not start tracing: already tracing";
// The shared opening with its colon and space takes 24 characters and "no trace is recording" 21,
// together 45.
static_assert(std::string_view(kNotRecordingError).size() == 45);
static_assert(std::string_view(kNoTraceFileError).size() == 46);
static_assert(std::string_view(kStopFailedError).size() == 22);
// "<prefix><path>: <reason>" when the trace cannot be written.
inline constexpr char kTraceFileWriteError[] =
    "Failed to write the trace file ";
// These reasons end the sentence begun above, hence no capital.
inline constexpr char kTraceFileIsDirectory[] = "it is a directory";
inline constexpr char kTraceFileAccessDenied[] = "permission denied";
inline constexpr char kTraceFileNotFound[] = "no such file or directory";
// Also used for a short write without a system error.
inline constexpr char kTraceFileNoSpace[] = "no space left on the device";

}  // namespace vireo::content_tracing_names

#endif  // SRC_API_APP_MODULES_CONTENT_TRACING_NAMES_H_
