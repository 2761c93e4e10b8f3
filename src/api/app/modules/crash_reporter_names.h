#ifndef SRC_API_APP_MODULES_CRASH_REPORTER_NAMES_H_
#define SRC_API_APP_MODULES_CRASH_REPORTER_NAMES_H_

#include <string_view>

namespace vireo::crash_reporter_names {

// The module's linked-binding name, and its property on require('vireo').
inline constexpr char kModuleName[] = "crash_reporter";
inline constexpr char kVireoExport[] = "crashReporter";

// The module's functions, in export order.
inline constexpr char kStart[] = "start";
inline constexpr char kAddExtraParameter[] = "addExtraParameter";
inline constexpr char kRemoveExtraParameter[] = "removeExtraParameter";
inline constexpr char kGetParameters[] = "getParameters";
inline constexpr char kGetUploadedReports[] = "getUploadedReports";
inline constexpr char kSetUploadToServer[] = "setUploadToServer";
inline constexpr char kGetUploadToServer[] = "getUploadToServer";
static_assert(std::string_view(kStart).size() == 5);
static_assert(std::string_view(kAddExtraParameter).size() == 17);
static_assert(std::string_view(kRemoveExtraParameter).size() == 20);
static_assert(std::string_view(kGetParameters).size() == 13);
static_assert(std::string_view(kGetUploadedReports).size() == 18);
static_assert(std::string_view(kSetUploadToServer).size() == 17);
static_assert(std::string_view(kGetUploadToServer).size() == 17);

// Properties of an uploaded report.
inline constexpr char kReportDate[] = "date";
inline constexpr char kReportId[] = "id";
static_assert(std::string_view(kReportDate).size() == 4);
static_assert(std::string_view(kReportId).size() == 2);

// The process type a plain Node.js process reports.
inline constexpr char kNodeProcessType[] = "node";

}  // namespace vireo::crash_reporter_names

#endif  // SRC_API_APP_MODULES_CRASH_REPORTER_NAMES_H_
