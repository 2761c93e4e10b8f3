/*
 * Holds the strings the protocol code shares with script and the command line: export names,
 * property keys, error and warning texts, stream events, a header and a switch. The constants are
 * inline constexpr, so every including source file shares one definition of each. Static
 * assertions after many of the groups pin the lengths of chosen strings, so an accidental edit
 * that changes such a length stops the build.
 */
#ifndef SRC_NET_PROTOCOL_NAMES_H_
#define SRC_NET_PROTOCOL_NAMES_H_

#include <string_view>

namespace vireo::protocol_names {

// Counts the characters before the terminating null, because the array converts to a string_view
// through a pointer. For "Protocol" it gives 8, where sizeof would give 9. It must stay constexpr
// to be usable in the assertions below.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// The module, its class and its two functions.
inline constexpr char kModuleName[] = "protocol";
// Differs from the module name only in the capital letter, and property lookup in script is
// case-sensitive, so the two are not interchangeable.
inline constexpr char kClassName[] = "Protocol";
inline constexpr char kRegisterPrivileged[] = "registerSchemesAsPrivileged";
inline constexpr char kGetStandardSchemes[] = "getStandardSchemes";
// Renaming an export means updating its number here as well. The check sees length alone: a
// misspelling that keeps 27 characters would still build, and script would find the function
// missing.
static_assert(Length(kClassName) == 8 && Length(kRegisterPrivileged) == 27 &&
              Length(kGetStandardSchemes) == 18);

// The keys of one privileged-scheme entry and its privileges, in reading
// order.
inline constexpr char kSchemeKey[] = "scheme";
inline constexpr char kPrivilegesKey[] = "privileges";
inline constexpr char kStandardKey[] = "standard";
inline constexpr char kSecureKey[] = "secure";
inline constexpr char kBypassCspKey[] = "bypassCSP";
inline constexpr char kAllowServiceWorkersKey[] = "allowServiceWorkers";
inline constexpr char kSupportFetchKey[] = "supportFetchAPI";
inline constexpr char kCorsEnabledKey[] = "corsEnabled";
inline constexpr char kStreamKey[] = "stream";
// Depends on another key: an entry asking for this without "standard" is what kCodeCacheError
// describes.
inline constexpr char kCodeCacheKey[] = "codeCache";
// The ending is compared too, since a length of 19 alone would accept a word with two letters
// swapped at the end.
static_assert(Length(kSecureKey) == 6 &&
              Length(kAllowServiceWorkersKey) == 19 &&
              std::string_view(kAllowServiceWorkersKey).ends_with("kers"));

// The registration's errors.
inline constexpr char kTooLateError[] =
    "Privileged schemes can only be registered before the app is ready to run.";
inline constexpr char kMalformedError[] =
    "Scheme entries must be objects with a scheme";
// The compiler joins the two literals without adding anything, so the space after "scheme" has to
// stay: 71 characters plus 16 make the 87 asserted below.
inline constexpr char kCodeCacheError[] =
    "The code cache privilege needs the standard privilege too; this scheme "
    "entry is invalid";
// Rewording a message changes its count, so text and number have to be edited together.
static_assert(Length(kTooLateError) == 73 && Length(kMalformedError) == 44 &&
              Length(kCodeCacheError) == 87);

// The protocol object's methods, in binding order.
inline constexpr char kRegisterStringProtocol[] = "registerStringProtocol";
inline constexpr char kRegisterBufferProtocol[] = "registerBufferProtocol";
inline constexpr char kRegisterFileProtocol[] = "registerFileProtocol";
inline constexpr char kRegisterHttpProtocol[] = "registerHttpProtocol";
inline constexpr char kRegisterStreamProtocol[] = "registerStreamProtocol";
inline constexpr char kRegisterProtocol[] = "registerProtocol";
inline constexpr char kUnregisterProtocol[] = "unregisterProtocol";
inline constexpr char kIsProtocolRegistered[] = "isProtocolRegistered";
// The deprecated query; kIsHandledWarning names its replacements, kIsProtocolRegistered and
// kIsProtocolIntercepted.
inline constexpr char kIsProtocolHandled[] = "isProtocolHandled";
// The intercepting names repeat the registering ones in the same order: string, buffer, file,
// http, stream, then the general form. A new kind needs a name in both runs to keep them parallel.
inline constexpr char kInterceptStringProtocol[] = "interceptStringProtocol";
inline constexpr char kInterceptBufferProtocol[] = "interceptBufferProtocol";
inline constexpr char kInterceptFileProtocol[] = "interceptFileProtocol";
inline constexpr char kInterceptHttpProtocol[] = "interceptHttpProtocol";
inline constexpr char kInterceptStreamProtocol[] = "interceptStreamProtocol";
inline constexpr char kInterceptProtocol[] = "interceptProtocol";
inline constexpr char kUninterceptProtocol[] = "uninterceptProtocol";
inline constexpr char kIsProtocolIntercepted[] = "isProtocolIntercepted";

// The texts of the deprecated completion callback's codes 1 to 4 and of
// any other code, and of the construction error.
inline constexpr char kAlreadyRegisteredText[] =
    "The scheme is already handled.";
inline constexpr char kNotRegisteredText[] = "The scheme is not handled here.";
inline constexpr char kAlreadyInterceptedText[] =
    "The scheme is already intercepted.";
inline constexpr char kNotInterceptedText[] =
    "The scheme has no intercepting one.";
inline constexpr char kUnknownResultText[] = "Unknown failure.";
inline constexpr char kConstructorError[] =
    "Protocol objects come from session";
static_assert(Length(kAlreadyRegisteredText) == 30 &&
              Length(kNotRegisteredText) == 31 &&
              Length(kAlreadyInterceptedText) == 34 &&
              Length(kNotInterceptedText) == 35 &&
              Length(kUnknownResultText) == 16 &&
              Length(kConstructorError) == 34);

// Process warnings of the deprecated forms.
inline constexpr char kCompletionWarning[] =
    "The completion callback is deprecated; use the returned value now.";
inline constexpr char kCompletionWarningKind[] = "ProtocolDeprecationNotice";
inline constexpr char kIsHandledWarning[] =
    "isProtocolHandled is deprecated; use isProtocolRegistered or "
    "isProtocolIntercepted, or read the URL schemes the engine handles";
// Distinct from kCompletionWarningKind, so the two deprecations can be told apart by kind without
// comparing their message texts.
inline constexpr char kIsHandledWarningKind[] =
    "ProtocolIsHandledDeprecationNotice";
// The handled warning is two joined literals, 61 characters including the trailing space and then
// 65, which gives 126.
static_assert(Length(kCompletionWarning) == 66 &&
              Length(kCompletionWarningKind) == 25 &&
              Length(kIsHandledWarning) == 126 &&
              Length(kIsHandledWarningKind) == 34);

// Schemes the engine serves itself, besides http, https and file.
inline constexpr char kDataScheme[] = "data";
inline constexpr char kAboutScheme[] = "about";
inline constexpr char kJavascriptScheme[] = "javascript";
// Schemes are written bare, without the colon that follows them in a URL: "data" counts 4, not 5.
// A colon added here would break comparison with a parsed URL's scheme.
static_assert(Length(kDataScheme) == 4 && Length(kAboutScheme) == 5 &&
              Length(kJavascriptScheme) == 10);

// The members of a handler's request object.
inline constexpr char kRequestMethod[] = "method";
inline constexpr char kRequestUrl[] = "url";
inline constexpr char kRequestReferrer[] = "referrer";
inline constexpr char kRequestHeaders[] = "headers";
inline constexpr char kRequestUploadData[] = "uploadData";
inline constexpr char kUploadBytes[] = "bytes";
inline constexpr char kUploadFile[] = "file";

// The members of a handler's answer.
inline constexpr char kAnswerUrl[] = "url";
// The url, referrer, method, uploadData and headers keys read the same in requests and answers but
// are separate constants, so renaming one side leaves the other as it was.
inline constexpr char kAnswerReferrer[] = "referrer";
inline constexpr char kAnswerMethod[] = "method";
inline constexpr char kAnswerUploadData[] = "uploadData";
inline constexpr char kAnswerSession[] = "session";
inline constexpr char kAnswerData[] = "data";
inline constexpr char kAnswerPath[] = "path";
inline constexpr char kAnswerError[] = "error";
inline constexpr char kAnswerStatusCode[] = "statusCode";
inline constexpr char kAnswerHeaders[] = "headers";
inline constexpr char kAnswerMimeType[] = "mimeType";
inline constexpr char kAnswerCharset[] = "charset";
// Not the same key as kAnswerMimeType: this one is spelled "contentType", the other "mimeType".
inline constexpr char kUploadDataContentType[] = "contentType";
static_assert(Length(kAnswerUrl) == 3 && Length(kAnswerReferrer) == 8 &&
              Length(kAnswerMethod) == 6 && Length(kAnswerUploadData) == 10 &&
              Length(kAnswerSession) == 7 && Length(kAnswerData) == 4 &&
              Length(kUploadBytes) == 5 + 0 &&
              Length(kUploadDataContentType) == 11);

// The stream methods an answer's body must have, and the events and calls
// the stream loader uses.
inline constexpr char kStreamOn[] = "on";
// Node.js emitters remove a listener by identity, so the function given here has to be the same
// one that was given to "on".
inline constexpr char kStreamRemoveListener[] = "removeListener";
// On a paused Node.js stream this returns null when nothing is buffered; the "readable" event then
// tells when to try again.
inline constexpr char kStreamRead[] = "read";
inline constexpr char kStreamDestroy[] = "destroy";
// Node.js emits this only once all data has been consumed, so a reader that stops calling read
// early will not see it.
inline constexpr char kStreamEndEvent[] = "end";
// Same text as kAnswerError with another role: an event name here, a property key there.
inline constexpr char kStreamErrorEvent[] = "error";
inline constexpr char kStreamReadableEvent[] = "readable";
static_assert(Length(kStreamOn) == 2 && Length(kStreamRemoveListener) == 14);

// The header every in-memory and file answer carries.
inline constexpr char kAllowOriginHeader[] = "Access-Control-Allow-Origin";
static_assert(Length(kAllowOriginHeader) == 27);

// The switch listing domains whose requests go at the highest priority
// without connection limits, separated by commas.
inline constexpr char kUnthrottledDomainsSwitch[] = "unthrottled-host-domains";
// The 24 characters are the bare switch name, without the leading dashes typed on a command line.
static_assert(Length(kUnthrottledDomainsSwitch) == 24);

}  // namespace vireo::protocol_names

#endif  // SRC_NET_PROTOCOL_NAMES_H_
