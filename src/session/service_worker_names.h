/*
 * Fixed strings for the script side of service workers: module, class, member, event and key
 * names, and error texts. The static_asserts beside them compare many of their lengths with
 * literal numbers, so an edit that changes a checked length stops the build until the number is
 * changed too. An edit that keeps the length passes, so the spelling itself is still for the
 * editor to watch.
 */
#ifndef SRC_SESSION_SERVICE_WORKER_NAMES_H_
#define SRC_SESSION_SERVICE_WORKER_NAMES_H_

#include <iterator>
#include <string_view>

namespace vireo::service_worker_names {

// Takes the text as a string_view, which ends at the first NUL, so the terminator is not counted:
// "_send" gives 5, where sizeof gives 6.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// The main process's object of one worker version.
inline constexpr char kWorkerClassName[] = "ServiceWorkerMain";
// The module is registered under this name and exports the constructor under kWorkerClassName.
inline constexpr char kWorkerModuleName[] = "service_worker_main";
static_assert(Length(kWorkerClassName) == 17);

// Its members, in binding order.
inline constexpr char kSend[] = "_send";
inline constexpr char kIsDestroyed[] = "isDestroyed";
inline constexpr char kStartExternalRequest[] = "_startExternalRequest";
inline constexpr char kFinishExternalRequest[] = "_finishExternalRequest";
inline constexpr char kCountExternalRequests[] = "_countExternalRequests";
// The version-id accessor is the events' version-id key, the scope
// accessor the registration event's scope key.
inline constexpr char kVersionId[] = "versionId";
inline constexpr char kScope[] = "scope";
inline constexpr char kScriptUrl[] = "scriptUrl";
static_assert(Length(kSend) == 5 && Length(kIsDestroyed) == 11 &&
              Length(kStartExternalRequest) == 21 &&
              Length(kFinishExternalRequest) == 22 &&
              Length(kCountExternalRequests) == 22 && Length(kVersionId) == 9 &&
              Length(kScope) == 5 && Length(kScriptUrl) == 9);

// The keys of a started request.
inline constexpr char kRequestIdKey[] = "id";
// True when the request was started; the id is returned beside it in both cases.
inline constexpr char kRequestOkKey[] = "ok";
static_assert(Length(kRequestIdKey) == 2 && Length(kRequestOkKey) == 2);

inline constexpr char kUncloneableError[] =
    "The message could not be cloned to the service worker.";
// Thrown as a TypeError by a start on an object already marked destroyed. Finishing a request has
// no such test and takes its answer from the context.
inline constexpr char kDestroyedRequestError[] =
    "The service worker is gone: no request can start.";
// The letter case counts: a UUID with upper-case hex digits gets this error too.
inline constexpr char kMalformedRequestIdError[] =
    "The request id is not a lower-case UUID.";
// What the engine answers a finished request with, by result 1 to 3, and
// for any other result.
inline constexpr char kUnknownRequestError[] = "Unknown external request id.";
inline constexpr char kNotRunningError[] =
    "This service worker is not running.";
// Also the answer when the worker object holds no context pointer.
inline constexpr char kContextGoneError[] = "The worker's context is gone.";
inline constexpr char kUnknownResultError[] =
    "The external request could not finish.";
// The second text, for example, has words of 4, 7, 6, 2, 3 and 8 characters, the full stop
// included, and 5 spaces: 35.
static_assert(Length(kUnknownRequestError) == 28 &&
              Length(kNotRunningError) == 35 &&
              Length(kContextGoneError) == 29);

// The session's object of the partition's workers.
inline constexpr char kContextClassName[] = "ServiceWorkerContext";
static_assert(Length(kContextClassName) == 20);
inline constexpr char kServiceWorkersAccessor[] = "serviceWorkers";

// Its methods, in binding order.
inline constexpr char kGetAllRunning[] = "getAllRunning";
inline constexpr char kGetInfoFromVersionId[] = "getInfoFromVersionId";
inline constexpr char kGetRunningInfo[] = "getRunningInfo";
inline constexpr char kGetWorkerFromVersionId[] = "getWorkerFromVersionId";
inline constexpr char kFindWorkerFromVersionId[] = "findWorkerFromVersionId";
inline constexpr char kStartWorkerForScope[] = "startWorkerForScope";
inline constexpr char kStopAllWorkers[] = "stopAllWorkers";

// Events and their keys.
inline constexpr char kConsoleMessageEvent[] = "console-message";
inline constexpr char kRegistrationCompletedEvent[] = "registration-completed";
inline constexpr char kRunningStatusChangedEvent[] = "running-status-changed";
static_assert(Length(kConsoleMessageEvent) == 15 &&
              Length(kRegistrationCompletedEvent) == 22 &&
              Length(kRunningStatusChangedEvent) == 22);
inline constexpr char kSourceKey[] = "source";
inline constexpr char kLevelKey[] = "level";
inline constexpr char kMessageKey[] = "message";
inline constexpr char kLineNumberKey[] = "lineNumber";
inline constexpr char kSourceUrlKey[] = "sourceUrl";
inline constexpr char kRunningStatusKey[] = "runningStatus";
static_assert(Length(kSourceKey) == 6 && Length(kLevelKey) == 5 &&
              Length(kMessageKey) == 7 && Length(kLineNumberKey) == 10 &&
              Length(kSourceUrlKey) == 9 && Length(kRunningStatusKey) == 13);

// The console sources 0 to 11; 12 and any other value are the fallback.
inline constexpr const char* kConsoleSources[] = {
    "xml",     "javascript", "network",      "console-api",
    "storage", "rendering",  "security",     "deprecation",
    "worker",  "violation",  "intervention", "recommendation"};
// Stands for index 12 and up, so a value has to be compared with the table's size before it is
// used as an index.
inline constexpr char kOtherConsoleSource[] = "other";
// A thirteenth source would make 12 a real index and move the start of the fallback.
static_assert(std::size(kConsoleSources) == 12 &&
              Length(kOtherConsoleSource) == 5);
// Lengths tie the entries to their positions, but not fully: "network" and "storage" both have 7
// letters, so swapping them would pass while sources 2 and 4 changed meaning.
static_assert(
    Length(kConsoleSources[0]) == 3 && Length(kConsoleSources[1]) == 10 &&
    Length(kConsoleSources[2]) == 7 && Length(kConsoleSources[3]) == 11 &&
    Length(kConsoleSources[4]) == 7 && Length(kConsoleSources[5]) == 9 &&
    Length(kConsoleSources[6]) == 8 && Length(kConsoleSources[7]) == 11 &&
    Length(kConsoleSources[8]) == 6 && Length(kConsoleSources[9]) == 9 &&
    Length(kConsoleSources[10]) == 12 && Length(kConsoleSources[11]) == 14);

// The keys of a running worker's record.
inline constexpr char kRenderProcessIdKey[] = "renderProcessId";

inline constexpr char kNotRunningInfoError[] =
    "No service worker with that version id is running.";
// The compiler joins the two literals into one text of 119 characters; the space before "version"
// ends the first. Both method names are spelled out, so renaming kGetInfoFromVersionId or
// kGetRunningInfo means editing this text too.
inline constexpr char kDeprecatedInfoWarning[] =
    "getInfoFromVersionId() is deprecated and will be removed in a later "
    "version; use getRunningInfo(), which reads the same";
inline constexpr char kDeprecatedInfoWarningType[] =
    "ServiceWorkersGetInfoDeprecationWarning";
inline constexpr char kStartFailedError[] = "Failed to start service worker.";
// A start whose worker went before its object could be made.
inline constexpr char kStartedWorkerGoneError[] =
    "The started service worker is already gone.";
static_assert(Length(kNotRunningInfoError) == 50 &&
              Length(kDeprecatedInfoWarning) == 119 &&
              Length(kDeprecatedInfoWarningType) == 39 &&
              Length(kStartFailedError) == 31);

}  // namespace vireo::service_worker_names

#endif  // SRC_SESSION_SERVICE_WORKER_NAMES_H_
