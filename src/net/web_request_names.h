/*
 * Holds the strings and codes that the web-request object shares with script: setter names,
 * filter, detail and answer keys, resource types and message texts. The resource types form a
 * table sorted by name, which a lookup can bisect. Compile-time checks pin string lengths and the
 * table's order, so a changed length or a misplaced row stops the build.
 */
#ifndef SRC_NET_WEB_REQUEST_NAMES_H_
#define SRC_NET_WEB_REQUEST_NAMES_H_

#include <cstdint>
#include <string_view>

#include "src/bridge/converters/basic_converters.h"

namespace vireo::web_request_names {

// Counts characters up to the terminating null, which the array size would include: for "urls"
// this gives 4, while sizeof gives 5.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// The class of a session's web-request object.
inline constexpr char kClassName[] = "WebRequest";

// The eight setters, in the order the object binds them.
inline constexpr char kOnBeforeRequest[] = "onBeforeRequest";
inline constexpr char kOnBeforeSendHeaders[] = "onBeforeSendHeaders";
inline constexpr char kOnHeadersReceived[] = "onHeadersReceived";
inline constexpr char kOnSendHeaders[] = "onSendHeaders";
inline constexpr char kOnBeforeRedirect[] = "onBeforeRedirect";
inline constexpr char kOnResponseStarted[] = "onResponseStarted";
inline constexpr char kOnErrorOccurred[] = "onErrorOccurred";
inline constexpr char kOnCompleted[] = "onCompleted";
// Script looks these names up by exact spelling; a dropped or doubled letter fails here, though a
// swap of equal length does not.
static_assert(Length(kOnBeforeRequest) == 15 &&
              Length(kOnBeforeSendHeaders) == 19 &&
              Length(kOnHeadersReceived) == 17 &&
              Length(kOnSendHeaders) == 13 && Length(kOnBeforeRedirect) == 16 &&
              Length(kOnResponseStarted) == 17 &&
              Length(kOnErrorOccurred) == 15 && Length(kOnCompleted) == 11);

// The filter's keys.
inline constexpr char kUrlsKey[] = "urls";
inline constexpr char kExcludeUrlsKey[] = "excludeUrls";
inline constexpr char kTypesKey[] = "types";
// SetListener puts this pattern in when a call has no filter or its urls array is empty.
inline constexpr char kAllUrls[] = "<all_urls>";

// The resource-type names by code; codes without one read as `kOtherType`.
inline constexpr NameTable<12> kResourceTypes = {{
    {"cspReport", 9},
    {"font", 5},
    {"image", 4},
    {"mainFrame", 0},
    {"media", 10},
    {"object", 6},
    {"ping", 8},
    {"script", 3},
    {"stylesheet", 2},
    {"subFrame", 1},
    {"webSocket", 11},
    {"xhr", 7},
}};
// The lookup by name uses a binary search, so a row out of byte order could make a valid name look
// unknown. "stylesheet" comes before "subFrame" because t sorts before u.
static_assert(IsNameTableSorted(kResourceTypes));
inline constexpr char kOtherType[] = "other";
// The one code no name stands for.
inline constexpr uint8_t kUnnamedTypeCode = 14;

// The details' keys, in the order they are written.
inline constexpr char kIdKey[] = "id";
inline constexpr char kUrlKey[] = "url";
inline constexpr char kMethodKey[] = "method";
inline constexpr char kTimestampKey[] = "timestamp";
inline constexpr char kResourceTypeKey[] = "resourceType";
inline constexpr char kIpKey[] = "ip";
inline constexpr char kFromCacheKey[] = "fromCache";
inline constexpr char kStatusLineKey[] = "statusLine";
inline constexpr char kStatusCodeKey[] = "statusCode";
inline constexpr char kResponseHeadersKey[] = "responseHeaders";
inline constexpr char kFrameKey[] = "frame";
inline constexpr char kWebContentsKey[] = "webContents";
inline constexpr char kWebContentsIdKey[] = "webContentsId";
inline constexpr char kReferrerKey[] = "referrer";
inline constexpr char kUploadDataKey[] = "uploadData";
// Spelled with a capital URL, unlike excludeUrls; property names are case-sensitive, and the
// answer is read under this same key.
inline constexpr char kRedirectUrlKey[] = "redirectURL";
inline constexpr char kRequestHeadersKey[] = "requestHeaders";
inline constexpr char kErrorKey[] = "error";
static_assert(Length(kIdKey) == 2 && Length(kUrlKey) == 3 &&
              Length(kMethodKey) == 6 && Length(kTimestampKey) == 9 &&
              Length(kResourceTypeKey) == 12 && Length(kIpKey) == 2 &&
              Length(kFromCacheKey) == 9 && Length(kStatusLineKey) == 10 &&
              Length(kStatusCodeKey) == 10 &&
              Length(kResponseHeadersKey) == 15 &&
              Length(kWebContentsKey) == 11 &&
              Length(kWebContentsIdKey) == 13 && Length(kReferrerKey) == 8 &&
              Length(kUploadDataKey) == 10 && Length(kRedirectUrlKey) == 11 &&
              Length(kRequestHeadersKey) == 14 && Length(kErrorKey) == 5);

// The answer's keys; the others are shared with the details.
inline constexpr char kCancelKey[] = "cancel";
static_assert(Length(kCancelKey) == 6);

// The setters' errors and warning.
inline constexpr char kMissingUrlsError[] =
    "Parameter 'filter' must have property 'urls'.";
inline constexpr char kListenerError[] = "Must pass null or a Function";
inline constexpr char kEmptyUrlsWarning[] =
    "The \"urls\" filter of a web-request listener is an empty array; it "
    "listens to every URL, as \"<all_urls>\" does";
// The prefixes end in a space because the offending name or pattern is appended directly, as in
// "Invalid type img".
inline constexpr char kInvalidTypePrefix[] = "Invalid type ";
inline constexpr char kInvalidPatternPrefix[] = "Invalid url pattern ";
static_assert(Length(kMissingUrlsError) == 45 && Length(kListenerError) == 28 &&
              Length(kEmptyUrlsWarning) == 108);

// The head of a redirect a listener asked for: (status code, new URL).
inline constexpr char kListenerRedirectFormat[] =
    "HTTP/1.1 %d Internal Redirect\r\nLocation: %s\r\n"
    "Non-Authoritative-Reason: WebRequest\r\n\r\n";
// The count is of the unfilled format: 31 for the status line, 14 for Location and 40 for the
// rest, with a line break as two characters. Status 307 and a 20-character URL would give 85 - 4 +
// 23 = 104.
static_assert(Length(kListenerRedirectFormat) == 85);

}  // namespace vireo::web_request_names

#endif  // SRC_NET_WEB_REQUEST_NAMES_H_
