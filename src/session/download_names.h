/*
 * Holds the fixed texts of the download feature: class, event, method and option names, state
 * words, error messages and default file names, plus one numeric annotation. The download object's
 * template, its events and the header reader take their texts from here, so a changed value
 * changes what script sees or must pass. Compile-time length checks guard some of the texts
 * against accidental edits.
 */
#ifndef SRC_SESSION_DOWNLOAD_NAMES_H_
#define SRC_SESSION_DOWNLOAD_NAMES_H_

#include <string_view>

#include "src/bridge/shared_event_names.h"

namespace vireo::download_names {

// Counts characters without the terminating null, where sizeof would include it: "DownloadItem"
// gives 12 here, but its array takes 13 bytes. Being constexpr, it can be used in the static
// assertions.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// The download item's class and events.
inline constexpr char kClassName[] = "DownloadItem";
// A pointer to the shared constant, not an array of its own, so the text stays defined in one
// place.
inline constexpr const char* kUpdatedEvent = shared_event_names::kUpdated;
inline constexpr char kDoneEvent[] = "done";
// An edit that alters either length stops the build; one that keeps the length, such as two
// swapped letters, passes.
static_assert(Length(kClassName) == 12 && Length(kDoneEvent) == 4);

// The state texts.
inline constexpr char kProgressing[] = "progressing";
// DownloadStateToText returns these words, and script receives them both from getState and as the
// argument of the updated and done events.
inline constexpr char kCompleted[] = "completed";
inline constexpr char kCancelled[] = "cancelled";
inline constexpr char kInterrupted[] = "interrupted";

// The save dialog's built-in filter texts: all files, and a type the
// registry does not name ("%s" is the upper-cased extension).
inline constexpr char kAllFilesText[] = "All Files";
// The extension "PDF" gives "PDF File". The text must keep exactly one %s, since it takes a single
// string.
inline constexpr char kExtensionFileFormat[] = "%s File";

// The name of last resort for a download's file.
inline constexpr char kDefaultFileName[] = "download";

// Methods and the accessor, in binding order.
inline constexpr char kPause[] = "pause";
inline constexpr char kIsPaused[] = "isPaused";
inline constexpr char kResume[] = "resume";
inline constexpr char kCanResume[] = "canResume";
inline constexpr char kCancel[] = "cancel";
inline constexpr char kGetCurrentBytesPerSecond[] = "getCurrentBytesPerSecond";
inline constexpr char kGetReceivedBytes[] = "getReceivedBytes";
inline constexpr char kGetTotalBytes[] = "getTotalBytes";
inline constexpr char kGetPercentComplete[] = "getPercentComplete";
inline constexpr char kGetMimeType[] = "getMimeType";
inline constexpr char kHasUserGesture[] = "hasUserGesture";
inline constexpr char kGetFilename[] = "getFilename";
inline constexpr char kGetContentDisposition[] = "getContentDisposition";
// Script names are case-sensitive, so the capitals in getURL and getURLChain matter although the
// constants are spelled differently.
inline constexpr char kGetUrl[] = "getURL";
inline constexpr char kGetUrlChain[] = "getURLChain";
inline constexpr char kGetState[] = "getState";
inline constexpr char kIsDone[] = "isDone";
inline constexpr char kSetSavePath[] = "setSavePath";
inline constexpr char kGetSavePath[] = "getSavePath";
// Bound as a property with a getter and a setter, not as a method.
inline constexpr char kSavePath[] = "savePath";
inline constexpr char kSetSaveDialogOptions[] = "setSaveDialogOptions";
inline constexpr char kGetSaveDialogOptions[] = "getSaveDialogOptions";
inline constexpr char kGetLastModifiedTime[] = "getLastModifiedTime";
inline constexpr char kGetETag[] = "getETag";
inline constexpr char kGetStartTime[] = "getStartTime";
inline constexpr char kGetEndTime[] = "getEndTime";

// Raised as a plain Error by ItemOrThrow, while the save path message below is raised as a
// TypeError.
inline constexpr char kItemGoneError[] =
    "Download item is destroyed and unusable";
static_assert(Length(kItemGoneError) == 39);
inline constexpr char kSavePathTypeError[] =
    "The save path must be a string or null";

// The session's side: its event, methods, option keys and errors.
inline constexpr char kWillDownloadEvent[] = "will-download";
inline constexpr char kSetDownloadPath[] = "setDownloadPath";
inline constexpr char kGetBlobData[] = "getBlobData";
inline constexpr char kDownloadUrl[] = "downloadURL";
inline constexpr char kCreateInterruptedDownload[] =
    "createInterruptedDownload";
// Counts the hyphen too: 4 + 1 + 8 = 13.
static_assert(Length(kWillDownloadEvent) == 13);

// ReadDownloadHeaders looks this key up in the options object; leaving it out is not an error.
inline constexpr char kHeadersKey[] = "headers";
static_assert(Length(kHeadersKey) == 7);

inline constexpr char kPathKey[] = "path";
inline constexpr char kUrlChainKey[] = "urlChain";
inline constexpr char kMimeTypeKey[] = "mimeType";
inline constexpr char kOffsetKey[] = "offset";
inline constexpr char kLengthKey[] = "length";
inline constexpr char kLastModifiedKey[] = "lastModified";
inline constexpr char kETagKey[] = "eTag";
inline constexpr char kStartTimeKey[] = "startTime";
// Option keys are matched by their exact text, so a mistyped one would simply not find the
// caller's value. For example, "urlChain" must count 3 + 5 = 8.
static_assert(Length(kPathKey) == 4 && Length(kUrlChainKey) == 8 &&
              Length(kMimeTypeKey) == 8 && Length(kOffsetKey) == 6 &&
              Length(kLengthKey) == 6 && Length(kLastModifiedKey) == 12 &&
              Length(kETagKey) == 4 && Length(kStartTimeKey) == 9);

inline constexpr char kHeadersError[] =
    "The headers option must be an object of texts";
inline constexpr char kBlobNotFoundError[] = "Unknown blob id: no data found";
inline constexpr char kMissingFactsError[] =
    "Must pass non-empty path, urlChain and length";
inline constexpr char kOffsetError[] = "Must have offset below length";
// Covers the headers and blob messages only; the two messages between and after them can change
// length freely.
static_assert(Length(kHeadersError) == 45 && Length(kBlobNotFoundError) == 30);

// The one download traffic annotation the session's downloads carry.
inline constexpr int kDownloadTrafficAnnotation = 77012883;

}  // namespace vireo::download_names

#endif  // SRC_SESSION_DOWNLOAD_NAMES_H_
