#ifndef SRC_DEVTOOLS_DEVTOOLS_NAMES_H_
#define SRC_DEVTOOLS_DEVTOOLS_NAMES_H_

#include <cstddef>
#include <string_view>

namespace vireo::devtools_names {

// The debugger's class, its methods and events.
inline constexpr char kDebuggerClass[] = "Debugger";
static_assert(std::string_view(kDebuggerClass).size() == 8);
inline constexpr char kAttachMethod[] = "attach";
inline constexpr char kIsAttachedMethod[] = "isAttached";
inline constexpr char kDetachMethod[] = "detach";
inline constexpr char kSendCommandMethod[] = "sendCommand";
// Also the detached state of a docked front end.
inline constexpr char kDetachEvent[] = "detach";
static_assert(std::string_view(kDetachEvent).size() == 6);
// Also the protocol's error-text member.
inline constexpr char kMessageEvent[] = "message";
static_assert(std::string_view(kMessageEvent).size() == 7);
inline constexpr char kDetachReason[] = "target closed";
static_assert(std::string_view(kDetachReason).size() == 13);

// Rejections and errors.
inline constexpr char kNoTarget[] = "No target available";
static_assert(std::string_view(kNoTarget).size() == 19);
inline constexpr char kInvalidMethod[] = "Invalid method";
static_assert(std::string_view(kInvalidMethod).size() == 14);
inline constexpr char kEmptySession[] = "Empty session id is not allowed";
static_assert(std::string_view(kEmptySession).size() == 31);
inline constexpr char kDetachedWhileWaiting[] =
    "Debugger detached before it answered";
static_assert(std::string_view(kDetachedWhileWaiting).size() == 36);
inline constexpr char kUnserialisableParams[] =
    "Command parameters cannot be serialised";
inline constexpr char kAlreadyAttached[] =
    "Debugger is already attached to the target";
inline constexpr char kVersionNotSupported[] =
    "Requested protocol version is not supported: ";
inline constexpr char kAttachFailed[] = "Failed to attach to the target";

// The protocol's members.
inline constexpr char kIdMember[] = "id";
inline constexpr char kMethodMember[] = "method";
inline constexpr char kParamsMember[] = "params";
inline constexpr char kSessionIdMember[] = "sessionId";
static_assert(std::string_view(kSessionIdMember).size() == 9);
inline constexpr char kResultMember[] = "result";
inline constexpr char kErrorMember[] = "error";
inline constexpr char kErrorTextMember[] = "message";

// The front end's built-in page: its scheme and host, and its files under
// the bundled prefix.
inline constexpr char kFrontEndOrigin[] = "devtools://devtools";
inline constexpr char kFrontEndHtmlFile[] = "bundled/devtools_app.html";
inline constexpr char kFrontEndScriptFile[] = "bundled/devtools_app.js";

// The front end: its client object, the built-in page message that
// carries its embedder messages (each one dictionary) and the messages.
inline constexpr char kClientObject[] = "DevToolsAPI";
inline constexpr char kEmbedderBindingMessage[] = "embedderMessage";
inline constexpr char kDispatchMessage[] = "dispatchMessage";
inline constexpr char kDispatchMessageChunk[] = "dispatchMessageChunk";
// Protocol messages this long or longer reach the front end in pieces of
// at most this many bytes.
inline constexpr size_t kMessageChunkBytes = size_t{32} << 20;
static_assert(std::string_view(kDispatchMessageChunk).size() == 20);
static_assert(kMessageChunkBytes == 33554432);
inline constexpr char kEmbedderMessageAck[] = "embedderMessageAck";
inline constexpr char kSetInspectedTabId[] = "setInspectedTabId";
static_assert(std::string_view(kSetInspectedTabId).size() == 17);
// The front end's list of extensions with a developer-tools page, and the
// keys of each entry.
inline constexpr char kAddExtensions[] = "addExtensions";
inline constexpr char kExtensionStartPageKey[] = "startPage";
inline constexpr char kExtensionNameKey[] = "name";
inline constexpr char kExtensionExposeExperimentalKey[] =
    "exposeExperimentalAPIs";
inline constexpr char kExtensionFileAccessKey[] = "allowFileAccess";
static_assert(std::string_view(kExtensionStartPageKey).size() == 9);
static_assert(std::string_view(kExtensionNameKey).size() == 4);
static_assert(std::string_view(kExtensionExposeExperimentalKey).size() == 22);
static_assert(std::string_view(kExtensionFileAccessKey).size() == 15);
inline constexpr char kLoadCompletedMessage[] = "loadCompleted";
inline constexpr char kDispatchProtocolMessage[] = "dispatchProtocolMessage";
inline constexpr char kCloseWindowMessage[] = "closeWindow";
inline constexpr char kBringToFrontMessage[] = "bringToFront";

// Embedder messages of the front end's services, and the host's calls
// back into it.
inline constexpr char kActivateWindowMessage[] = "activateWindow";
inline constexpr char kSetIsDockedMessage[] = "setIsDocked";
inline constexpr char kInspectedUrlChangedMessage[] = "inspectedURLChanged";
inline constexpr char kLoadNetworkResourceMessage[] = "loadNetworkResource";
inline constexpr char kShowItemInFolderMessage[] = "showItemInFolder";
inline constexpr char kZoomInMessage[] = "zoomIn";
inline constexpr char kZoomOutMessage[] = "zoomOut";
inline constexpr char kResetZoomMessage[] = "resetZoom";
inline constexpr char kGetPreferencesMessage[] = "getPreferences";
inline constexpr char kGetPreferenceMessage[] = "getPreference";
inline constexpr char kSetPreferenceMessage[] = "setPreference";
inline constexpr char kRemovePreferenceMessage[] = "removePreference";
inline constexpr char kClearPreferencesMessage[] = "clearPreferences";
inline constexpr char kGetSyncInformationMessage[] = "getSyncInformation";
inline constexpr char kGetHostConfigMessage[] = "getHostConfig";
inline constexpr char kRegisterExtensionApiMessage[] = "registerExtensionAPI";
inline constexpr char kReattachMessage[] = "reattach";
inline constexpr char kStreamWrite[] = "streamWrite";
inline constexpr char kAddFileSystemMessage[] = "addFileSystem";
inline constexpr char kRemoveFileSystemMessage[] = "removeFileSystem";
inline constexpr char kRequestFileSystemsMessage[] = "requestFileSystems";
inline constexpr char kSaveMessage[] = "save";
inline constexpr char kAppendMessage[] = "append";
inline constexpr char kIndexPathMessage[] = "indexPath";
inline constexpr char kStopIndexingMessage[] = "stopIndexing";
inline constexpr char kSearchInPathMessage[] = "searchInPath";
inline constexpr char kOpenInNewTabMessage[] = "openInNewTab";
inline constexpr char kSearchInNewTabMessage[] = "openSearchResultsInNewTab";
inline constexpr char kSetInspectedPageBoundsMessage[] =
    "setInspectedPageBounds";
inline constexpr char kSetEyeDropperActiveMessage[] = "setEyeDropperActive";

// The front end's window title while none was set: the inspected URL.
inline constexpr char16_t kUrlTitleFormat[] = u"Developer Tools - %s";
static_assert(std::u16string_view(kUrlTitleFormat).size() == 20);
// A colour the eye dropper picked, as {r, g, b, a}.
inline constexpr char kEyeDropperColorPicked[] = "eyeDropperColorPicked";
static_assert(std::string_view(kEyeDropperColorPicked).size() == 21);

// The front end's workspace answers.
inline constexpr char kFileSystemAdded[] = "fileSystemAdded";
inline constexpr char kFileSystemRemoved[] = "fileSystemRemoved";
inline constexpr char kFileSystemsLoaded[] = "fileSystemsLoaded";
static_assert(std::string_view(kFileSystemRemoved).size() == 17);
static_assert(std::string_view(kFileSystemsLoaded).size() == 17);
inline constexpr char kSavedUrl[] = "savedURL";
inline constexpr char kCanceledSaveUrl[] = "canceledSaveURL";
inline constexpr char kAppendedToUrl[] = "appendedToURL";
inline constexpr char kIndexingTotalWork[] = "indexingTotalWorkCalculated";
static_assert(std::string_view(kIndexingTotalWork).size() == 27);
inline constexpr char kIndexingWorked[] = "indexingWorked";
inline constexpr char kIndexingDone[] = "indexingDone";
inline constexpr char kSearchCompleted[] = "searchCompleted";
// A file system as the front end knows it.
inline constexpr char kFileSystemTypeKey[] = "type";
inline constexpr char kFileSystemNameKey[] = "fileSystemName";
inline constexpr char kFileSystemRootUrlKey[] = "rootURL";
inline constexpr char kFileSystemPathKey[] = "fileSystemPath";
static_assert(std::string_view(kFileSystemTypeKey).size() == 4 &&
              std::string_view(kFileSystemNameKey).size() == 14 &&
              std::string_view(kFileSystemRootUrlKey).size() == 7 &&
              std::string_view(kFileSystemPathKey).size() == 14);
// The name every workspace folder is registered under.
inline constexpr char kFileSystemRootName[] = "<root>";
// Logged, with the path, when saved content is not Base64 as it said.
inline constexpr char kInvalidBase64Content[] = "Invalid Base64 content for: ";
static_assert(std::string_view(kInvalidBase64Content).size() == 28);
static_assert(std::string_view(kEmbedderMessageAck).size() == 18);
// Logged, with the message, for one that has no name or whose parameters
// are no list.
inline constexpr char kInvalidEmbedderMessage[] =
    "Invalid message was sent to embedder: ";
static_assert(std::string_view(kInvalidEmbedderMessage).size() == 38);
// The only entry of the sync answer: the front end's settings never sync.
inline constexpr char kSyncEnabledKey[] = "isSyncActive";
static_assert(std::string_view(kSyncEnabledKey).size() == 12);

// The answer of a front-end load.
inline constexpr char kStatusCodeKey[] = "statusCode";
static_assert(std::string_view(kStatusCodeKey).size() == 10);
inline constexpr char kHeadersKey[] = "headers";
static_assert(std::string_view(kHeadersKey).size() == 7);
inline constexpr char kNetErrorKey[] = "netError";
inline constexpr char kNetErrorNameKey[] = "netErrorString";
// The traffic annotation of the front end's loads.
inline constexpr char kLoadAnnotationId[] = "devtools_front_end_loader";
static_assert(std::string_view(kLoadAnnotationId).size() == 25);

// Dock states; the empty text keeps the stored side.
inline constexpr char kDockRight[] = "right";
inline constexpr char kDockBottom[] = "bottom";
inline constexpr char kDockLeft[] = "left";
inline constexpr char kUndocked[] = "undocked";
static_assert(std::string_view(kUndocked).size() == 8);
// The front end hears its dock side through this call, the side as text;
// it keeps the last one under the settings key, as JSON text.
inline constexpr char kSetDockSide[] = "setDockSide";
inline constexpr char kDockStateSettingKey[] = "currentDockState";
static_assert(std::string_view(kDockStateSettingKey).size() == 16);

// The front end's ask to reload the inspected page: heard by the
// application, never sent to the page's agent.
inline constexpr char kReloadPagePrefix[] =
    R"({"id":0,"method":"Page.reload","params":{})";
static_assert(std::string_view(kReloadPagePrefix).size() == 42);

// The tools window's stored bounds: the keys of the dictionary.
inline constexpr char kBoundsXKey[] = "x";
inline constexpr char kBoundsYKey[] = "y";
inline constexpr char kBoundsWidthKey[] = "width";
inline constexpr char kBoundsHeightKey[] = "height";
inline constexpr int kDefaultWindowWidth = 800;
inline constexpr int kDefaultWindowHeight = 600;

// Shown in place of a page that shows in another view (a guest's).
inline constexpr char16_t kPlaceholderText[] =
    u"The page shows in another view.";
static_assert(std::u16string_view(kPlaceholderText).size() == 31);

}  // namespace vireo::devtools_names

#endif  // SRC_DEVTOOLS_DEVTOOLS_NAMES_H_
