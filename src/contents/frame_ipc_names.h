/*
 * Names the events that page messages raise on the session object, the keys set on their event
 * objects, and the error texts answered when no event can be made. A static_assert pins the length
 * of each string, so an edit that changes the length stops the build until the number is changed
 * as well.
 */
#ifndef SRC_CONTENTS_FRAME_IPC_NAMES_H_
#define SRC_CONTENTS_FRAME_IPC_NAMES_H_

#include <string_view>

// The session object's events of a page's messages, and their event keys.
namespace vireo::frame_ipc_names {

// The view made from a char array ends before the terminating NUL: "type" counts 4, while its
// array has 5 bytes.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

inline constexpr char kMessageEvent[] = "page-message";
static_assert(Length(kMessageEvent) == 12);
inline constexpr char kInvokeEvent[] = "page-invoke";
static_assert(Length(kInvokeEvent) == 11);
inline constexpr char kPortsEvent[] = "page-ports";
static_assert(Length(kPortsEvent) == 10);
inline constexpr char kSyncEvent[] = "page-message-sync";
static_assert(Length(kSyncEvent) == 17);
// Has the length of kSyncEvent and its first 13 characters; only the ending, "host" or "sync",
// tells the two events apart.
inline constexpr char kEmbedderEvent[] = "page-message-host";
static_assert(Length(kEmbedderEvent) == 17);

inline constexpr char kTypeKey[] = "type";
static_assert(Length(kTypeKey) == 4);
inline constexpr char kFrameSenderType[] = "frame";
static_assert(Length(kFrameSenderType) == 5);
// A service worker's messages: the sender kind, its version's id (the
// service-worker objects' key) and the session it reaches.
inline constexpr char kServiceWorkerSenderType[] = "service-worker";
inline constexpr char kVersionIdKey[] = "versionId";
inline constexpr char kSessionKey[] = "session";
static_assert(Length(kServiceWorkerSenderType) == 14 &&
              Length(kVersionIdKey) == 9 && Length(kSessionKey) == 7);
inline constexpr char kSenderKey[] = "sender";
static_assert(Length(kSenderKey) == 6);
// Names a V8 private symbol on the event, not a plain property, so a script reading `internal`
// does not get the mark.
inline constexpr char kInternalKey[] = "internal";
static_assert(Length(kInternalKey) == 8);
inline constexpr char kAnswerKey[] = "answerChannel";
static_assert(Length(kAnswerKey) == 13);
inline constexpr char kSenderFrameKey[] = "sourceFrame";
static_assert(Length(kSenderFrameKey) == 11);
inline constexpr char kFrameIdKey[] = "routeId";
static_assert(Length(kFrameIdKey) == 7);
inline constexpr char kProcessIdKey[] = "processId";
static_assert(Length(kProcessIdKey) == 9);
inline constexpr char kFrameTreeNodeIdKey[] = "frameNodeNumber";
static_assert(Length(kFrameTreeNodeIdKey) == 15);

inline constexpr char kNoSessionError[] = "Session does not exist";
static_assert(Length(kNoSessionError) == 22);
// Pins the ending besides the length: another text of 22 characters still has to end in "ot
// exist".
static_assert(std::string_view(kNoSessionError).ends_with("ot exist"));
inline constexpr char kNoContentsError[] = "WebContents does not exist";
static_assert(Length(kNoContentsError) == 26);
// Answered when a wrapper was found but gave no script object; kNoContentsError means that no
// wrapper was found.
inline constexpr char kNoContentsObjectError[] = "WebContents was destroyed";
static_assert(Length(kNoContentsObjectError) == 25);

}  // namespace vireo::frame_ipc_names

#endif  // SRC_CONTENTS_FRAME_IPC_NAMES_H_
