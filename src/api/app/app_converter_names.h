#ifndef SRC_API_APP_APP_CONVERTER_NAMES_H_
#define SRC_API_APP_APP_CONVERTER_NAMES_H_

namespace vireo::app_converter_names {

// Integrity levels as scripts see them; the unknown text also serves values
// outside the enumeration.
inline constexpr char kIntegrityUnknown[] = "unknown";
inline constexpr char kIntegrityUntrusted[] = "untrusted";
inline constexpr char kIntegrityLow[] = "low";
inline constexpr char kIntegrityMedium[] = "medium";
inline constexpr char kIntegrityHigh[] = "high";

}  // namespace vireo::app_converter_names

#endif  // SRC_API_APP_APP_CONVERTER_NAMES_H_
