/*
 * Spells out, as compile-time character arrays, the texts by which net functions, their options,
 * result keys, events and error messages are known. Nothing here runs: code that publishes a name
 * and code that looks it up share one constant, so the two sides cannot drift apart. The constants
 * are inline, so the files including this header share one array for each name. Length checks next
 * to many of the names stop the build when an edit adds or drops a character. Several names have
 * no such check, so a changed length there still compiles.
 */
#ifndef SRC_COMMON_NET_NET_NAMES_H_
#define SRC_COMMON_NET_NET_NAMES_H_

#include <string_view>

namespace vireo::net_names {

// The net module and its functions.
inline constexpr char kNetModule[] = "net";
inline constexpr char kIsOnline[] = "isOnline";
inline constexpr char kIsValidHeaderName[] = "isValidHeaderName";
inline constexpr char kIsValidHeaderValue[] = "isValidHeaderValue";
inline constexpr char kCreateUrlLoader[] = "createUrlLoader";
// The value has a capital "URL", unlike the constant's own name and unlike "createUrlLoader"
// above. Its length check would also accept "fileUrlToFilePath", which has 17 characters too, so a
// change of case has to be caught by eye.
inline constexpr char kFileUrlToFilePath[] = "fileURLToFilePath";
inline constexpr char kResolveHost[] = "resolveHost";
// The length is counted up to the terminating NUL and leaves it out: "isOnline" gives 8, while the
// array itself takes 9 bytes. A text and its number must therefore change together.
static_assert(std::string_view(kIsOnline).size() == 8);
static_assert(std::string_view(kIsValidHeaderName).size() == 17);
static_assert(std::string_view(kIsValidHeaderValue).size() == 18);
static_assert(std::string_view(kCreateUrlLoader).size() == 15);
static_assert(std::string_view(kFileUrlToFilePath).size() == 17);
static_assert(std::string_view(kResolveHost).size() == 11);

inline constexpr char kFileUrlConversionFailed[] =
    "Failed to convert URL to file path";
static_assert(std::string_view(kFileUrlConversionFailed).size() == 34);

// A host resolution's answer: {endpoints: [{address, family}]}.
inline constexpr char kEndpoints[] = "endpoints";
static_assert(std::string_view(kEndpoints).size() == 9);
inline constexpr char kAddress[] = "address";
inline constexpr char kFamily[] = "family";
// This and the next are values stored under "family", not keys of their own, and they are lower
// case, which matters to a script that compares them exactly.
inline constexpr char kFamilyIPv4[] = "ipv4";
inline constexpr char kFamilyIPv6[] = "ipv6";

// The URL loader's request options, in the order they are read.
inline constexpr char kMethodOption[] = "method";
inline constexpr char kUrlOption[] = "url";
inline constexpr char kReferrerOption[] = "referrer";
inline constexpr char kReferrerPolicyOption[] = "referrerPolicy";
inline constexpr char kOriginOption[] = "origin";
inline constexpr char kHasUserActivationOption[] = "hasUserActivation";
inline constexpr char kModeOption[] = "mode";
inline constexpr char kDestinationOption[] = "destination";
inline constexpr char kCredentialsOption[] = "credentials";
inline constexpr char kExtraHeadersOption[] = "extraHeaders";
inline constexpr char kCacheOption[] = "cache";
inline constexpr char kPriorityOption[] = "priority";
inline constexpr char kPriorityIncrementalOption[] = "priorityIncremental";
inline constexpr char kUseSessionCookiesOption[] = "useSessionCookies";
inline constexpr char kBypassCustomProtocolHandlersOption[] =
    "bypassCustomProtocolHandlers";
inline constexpr char kBodyOption[] = "body";
inline constexpr char kSessionOption[] = "session";
inline constexpr char kPartitionOption[] = "partition";
// Every option above has a check here, in the same order, so a new option needs its constant and
// its check at matching places in the two lists.
static_assert(std::string_view(kMethodOption).size() == 6);
static_assert(std::string_view(kUrlOption).size() == 3);
static_assert(std::string_view(kReferrerOption).size() == 8);
static_assert(std::string_view(kReferrerPolicyOption).size() == 14);
static_assert(std::string_view(kOriginOption).size() == 6);
static_assert(std::string_view(kHasUserActivationOption).size() == 17);
static_assert(std::string_view(kModeOption).size() == 4);
static_assert(std::string_view(kDestinationOption).size() == 11);
static_assert(std::string_view(kCredentialsOption).size() == 11);
static_assert(std::string_view(kExtraHeadersOption).size() == 12);
static_assert(std::string_view(kCacheOption).size() == 5);
static_assert(std::string_view(kPriorityOption).size() == 8);
static_assert(std::string_view(kPriorityIncrementalOption).size() == 19);
static_assert(std::string_view(kUseSessionCookiesOption).size() == 17);
// Counted by words: bypass 6, Custom 6, Protocol 8, Handlers 8, together 28.
static_assert(std::string_view(kBypassCustomProtocolHandlersOption).size() ==
              28);
static_assert(std::string_view(kBodyOption).size() == 4);
static_assert(std::string_view(kSessionOption).size() == 7);
static_assert(std::string_view(kPartitionOption).size() == 9);

// What stops `createUrlLoader`.
inline constexpr char kOptionsNotObject[] = "Expected a dictionary";
inline constexpr char kInvalidUrl[] = "Invalid URL";
// One text serves a bad name and a bad value alike, so the message alone does not tell which of
// the two was refused.
inline constexpr char kInvalidHeader[] = "Invalid header name or value";
static_assert(std::string_view(kOptionsNotObject).size() == 21);
static_assert(std::string_view(kInvalidHeader).size() == 28);

// The URL loader object, its method and its events.
inline constexpr char kUrlLoaderClass[] = "SimpleURLLoaderWrapper";
inline constexpr char kCancel[] = "cancel";
inline constexpr char kRedirectEvent[] = "redirect";
// Event names of two words are joined by a hyphen, while option and result keys use camel case.
// The hyphen counts towards the length: 6 + 1 + 8 = 15.
inline constexpr char kUploadProgressEvent[] = "upload-progress";
inline constexpr char kDownloadProgressEvent[] = "download-progress";
inline constexpr char kResponseStartedEvent[] = "response-started";
inline constexpr char kDataEvent[] = "data";
inline constexpr char kCompleteEvent[] = "complete";
inline constexpr char kErrorEvent[] = "error";
inline constexpr char kLoginEvent[] = "login";
static_assert(std::string_view(kUrlLoaderClass).size() == 22);
static_assert(std::string_view(kRedirectEvent).size() == 8);
static_assert(std::string_view(kUploadProgressEvent).size() == 15);
static_assert(std::string_view(kDownloadProgressEvent).size() == 17);
static_assert(std::string_view(kDataEvent).size() == 4);
static_assert(std::string_view(kCompleteEvent).size() == 8);
static_assert(std::string_view(kErrorEvent).size() == 5);

// The response head, redirect and challenge objects.
inline constexpr char kStatusCode[] = "statusCode";
inline constexpr char kStatusMessage[] = "statusMessage";
inline constexpr char kHttpVersion[] = "httpVersion";
inline constexpr char kHeaders[] = "headers";
inline constexpr char kRawHeaders[] = "rawHeaders";
inline constexpr char kMimeType[] = "mimeType";
inline constexpr char kCharset[] = "charset";
inline constexpr char kRawHeaderKey[] = "key";
inline constexpr char kRawHeaderValue[] = "value";
static_assert(std::string_view(kRawHeaderKey).size() == 3);
static_assert(std::string_view(kRawHeaderValue).size() == 5);
// This and the next two have the same texts as the request options "method", "url" and "referrer".
// They are separate constants, so renaming a key on the request side leaves the redirect side as
// it was.
inline constexpr char kNewMethod[] = "method";
inline constexpr char kNewUrl[] = "url";
inline constexpr char kNewReferrer[] = "referrer";
inline constexpr char kIsProxy[] = "isProxy";
inline constexpr char kScheme[] = "scheme";
inline constexpr char kHost[] = "host";
inline constexpr char kPort[] = "port";
inline constexpr char kRealm[] = "realm";

// The chunked upload body source, its methods and texts.
inline constexpr char kBodySourceClass[] = "ChunkedUploadBodySource";
inline constexpr char kWrite[] = "write";
inline constexpr char kDone[] = "done";
static_assert(std::string_view(kBodySourceClass).size() == 23);
inline constexpr char kBodyReadTwice[] =
    "Chunked upload body requested twice; no data sent.";
inline constexpr char kChunkNotView[] = "Expected an ArrayBufferView";
inline constexpr char kWritePending[] =
    "Only one write can be pending at a time";
inline constexpr char kUploadDone[] = "The upload body is already done.";
// Ends in a colon and a space, so a code put straight after it reads "Write failed, code: 5".
inline constexpr char kWriteFailedPrefix[] = "Write failed, code: ";
// The closing full stop is part of the text and of the 50.
static_assert(std::string_view(kBodyReadTwice).size() == 50);
static_assert(std::string_view(kChunkNotView).size() == 27);
static_assert(std::string_view(kWritePending).size() == 39);
static_assert(std::string_view(kUploadDone).size() == 32);
// The trailing space is counted: trimming it would leave 19 and stop the build.
static_assert(std::string_view(kWriteFailedPrefix).size() == 20);

}  // namespace vireo::net_names

#endif  // SRC_COMMON_NET_NET_NAMES_H_
