#ifndef SRC_CONTENTS_WEB_CONTENTS_SURFACE_NAMES_H_
#define SRC_CONTENTS_WEB_CONTENTS_SURFACE_NAMES_H_

#include <cstddef>
#include <iterator>
#include <string_view>

// Script-visible texts of the web-contents class's prototype and module:
// member names, export names, object keys and error texts. The members
// already named in contents_names.h keep their constants there.
namespace vireo::web_contents_surface_names {

// Counts the characters without the terminating zero, which `sizeof` would include: "fromId" gives
// 6 here and 7 there. Being constexpr, it can be used in the static assertions below.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// The module and its exports, in the order they are set.
inline constexpr char kModuleName[] = "web_contents";
inline constexpr char kFromIdExport[] = "fromId";
inline constexpr char kFromFrameExport[] = "fromFrame";
inline constexpr char kFromDevToolsTargetIdExport[] = "fromDevToolsTargetId";
inline constexpr char kGetAllExport[] = "getAllWebContents";
// What is pinned is the length, not the spelling: "fromID" would pass as well, since it also has 6
// characters. A deliberate change of a text has to bring its number along.
static_assert(Length(kFromIdExport) == 6 && Length(kFromFrameExport) == 9 &&
              Length(kFromDevToolsTargetIdExport) == 20 &&
              Length(kGetAllExport) == 17);

// The class's constructor before the application is ready.
inline constexpr char kNotReadyError[] =
    "Cannot create WebContents before app is ready";

// Prototype members, by the role they play.
inline constexpr char kCloseMethod[] = "close";
// A key of the options object that close() takes, read as a boolean. Leaving it out means the same
// as false.
inline constexpr char kWaitForBeforeUnloadOption[] = "waitForBeforeUnload";
inline constexpr char kGetProcessIdMethod[] = "getProcessId";
// Spelled with a capital "OS" for scripts, unlike the constant's name. It gives the system's
// process id, where getProcessId gives the engine's.
inline constexpr char kGetOsProcessIdMethod[] = "getOSProcessId";
// The script's name has no final "s", though the native method behind it is called Equals.
inline constexpr char kEqualMethod[] = "equal";
inline constexpr char kReloadMethod[] = "reload";
inline constexpr char kReloadIgnoringCacheMethod[] = "reloadIgnoringCache";
static_assert(Length(kCloseMethod) == 5 && Length(kGetProcessIdMethod) == 12 &&
              Length(kGetOsProcessIdMethod) == 14 &&
              Length(kEqualMethod) == 5 && Length(kReloadMethod) == 6 &&
              Length(kReloadIgnoringCacheMethod) == 19);

// History.
inline constexpr char kCanGoBackMethod[] = "canNavBack";
// The script names in this group say "nav" where the constants and the native methods say "go".
// Scripts depend on the text, so the two cannot be brought into line by changing the string.
inline constexpr char kGoBackMethod[] = "navBack";
inline constexpr char kCanGoForwardMethod[] = "canNavForward";
inline constexpr char kGoForwardMethod[] = "navForward";
inline constexpr char kCanGoToOffsetMethod[] = "canNavToOffset";
inline constexpr char kGoToOffsetMethod[] = "navToOffset";
// Says "Go" where the other "can" names of this group say "Nav"; scripts have to call it exactly
// so.
inline constexpr char kCanGoToIndexMethod[] = "canGoToIndex";
inline constexpr char kGoToIndexMethod[] = "navToIndex";
inline constexpr char kGetCurrentIndexMethod[] = "getCurrentIndex";
inline constexpr char kGetEntryAtIndexMethod[] = "getNavigationEntryForIndex";
// Bound to GetEntryCount: the size meant is the number of history entries.
inline constexpr char kGetEntryCountMethod[] = "getHistorySize";
// Three characters longer than its counterpart that reads an entry, 29 against 26, as "remove" is
// three longer than "get".
inline constexpr char kRemoveEntryAtIndexMethod[] =
    "removeNavigationEntryForIndex";
inline constexpr char kGetAllEntriesMethod[] = "listEntries";
inline constexpr char kClearHistoryMethod[] = "forgetHistory";
// Bound to RestoreHistory. The error texts for a restore that comes too late, for a bad entry and
// for an index out of range stand further down, with the other history errors.
inline constexpr char kRestoreHistoryMethod[] = "restoreNavStack";
static_assert(
    Length(kCanGoBackMethod) == 10 && Length(kGoBackMethod) == 7 &&
    Length(kCanGoForwardMethod) == 13 && Length(kGoForwardMethod) == 10 &&
    Length(kCanGoToOffsetMethod) == 14 && Length(kGoToOffsetMethod) == 11 &&
    Length(kCanGoToIndexMethod) == 12 && Length(kGoToIndexMethod) == 10 &&
    Length(kGetCurrentIndexMethod) == 15 &&
    Length(kGetEntryAtIndexMethod) == 26 &&
    Length(kGetEntryCountMethod) == 14 &&
    Length(kRemoveEntryAtIndexMethod) == 29 &&
    Length(kGetAllEntriesMethod) == 11 && Length(kClearHistoryMethod) == 13 &&
    Length(kRestoreHistoryMethod) == 15);

inline constexpr char kSetUserAgentMethod[] = "setUserAgent";
inline constexpr char kGetUserAgentMethod[] = "getUserAgent";
inline constexpr char kIsOffscreenMethod[] = "isOffscreen";
// The answer is one of the names in kContentsTypeNames below.
inline constexpr char kGetTypeMethod[] = "getType";
inline constexpr char kSetChildWindowPreferencesMethod[] =
    "setPreferencesForNewWindows";
// Bound to a method that does nothing. Its presence matters all the same: a script that calls it
// finds a function, where a missing member would raise a type error.
inline constexpr char kInertMethod[] = "ignoreLegacyRendererSignal";
inline constexpr char kTakeHeapSnapshotMethod[] = "takeHeapSnapshot";
static_assert(Length(kSetUserAgentMethod) == 12 &&
              Length(kGetUserAgentMethod) == 12 &&
              Length(kIsOffscreenMethod) == 11 && Length(kGetTypeMethod) == 7 &&
              Length(kSetChildWindowPreferencesMethod) == 27 &&
              Length(kInertMethod) == 26 &&
              Length(kTakeHeapSnapshotMethod) == 16);

// Capture.
inline constexpr char kCapturePageMethod[] = "capturePage";
inline constexpr char kCaptureBeforeFrameError[] =
    "Cannot capture the page: it has no frame painted.";
static_assert(Length(kCapturePageMethod) == 11 &&
              Length(kCaptureBeforeFrameError) == 49);

// PDF output. The option keys are the script's; a page size is a name
// or an object of inches, as are the margins.
inline constexpr char kPrintToPdfMethod[] = "printToPDF";
// Ends in a space, which the asserted 21 characters include, so a detail can be put straight after
// it.
inline constexpr char kPdfOptionsErrorPrefix[] = "Invalid PDF options: ";
inline constexpr char kPdfNoFrameError[] = "Cannot print the page: no frame";
static_assert(Length(kPrintToPdfMethod) == 10 &&
              Length(kPdfOptionsErrorPrefix) == 21 &&
              Length(kPdfNoFrameError) == 31);

// Printing to printers, and PDF output without a print manager.
inline constexpr char kPrintMethod[] = "print";
// This text and the next one begin with the name of the call, so the message tells by itself which
// method refused its argument.
inline constexpr char kPrintOptionsError[] =
    "webContents.print(): Invalid print settings specified.";
inline constexpr char kPrintCallbackError[] =
    "webContents.print(): Invalid optional callback provided.";
inline constexpr char kPdfNoPrintManagerError[] =
    "No print manager is attached";
static_assert(Length(kPrintMethod) == 5 && Length(kPrintOptionsError) == 54 &&
              Length(kPrintCallbackError) == 56 &&
              Length(kPdfNoPrintManagerError) == 28);

// Offscreen painting.
inline constexpr char kStartPaintingMethod[] = "startPainting";
// The method names of offscreen painting have no length assertion; a changed spelling would still
// build and show up only when a script calls the old name.
inline constexpr char kStopPaintingMethod[] = "stopPainting";
inline constexpr char kIsPaintingMethod[] = "isPainting";
inline constexpr char kSetFrameRateMethod[] = "setFrameRate";
inline constexpr char kGetFrameRateMethod[] = "getFrameRate";
inline constexpr char kInvalidateMethod[] = "invalidate";
// An event's name and not a prototype member: scripts listen for it and do not call it.
inline constexpr char kPaintEvent[] = "paint";
// The event object's texture of a shared-texture frame.
inline constexpr char kTextureKey[] = "texture";
inline constexpr char kBeginFrameSubscriptionMethod[] =
    "beginFrameSubscription";
// Ends what beginFrameSubscription starts; both are bound as separate members.
inline constexpr char kEndFrameSubscriptionMethod[] = "endFrameSubscription";
static_assert(Length(kPaintEvent) == 5 &&
              Length(kBeginFrameSubscriptionMethod) == 22 &&
              Length(kEndFrameSubscriptionMethod) == 20);

// Editing commands.
inline constexpr char kUndoCommand[] = "undo";
// These names carry no length assertions either. Each one is bound to the native method of the
// same name with a capital first letter.
inline constexpr char kRedoCommand[] = "redo";
inline constexpr char kCutCommand[] = "cut";
inline constexpr char kCopyCommand[] = "copy";
inline constexpr char kPasteCommand[] = "paste";
inline constexpr char kPasteAndMatchStyleCommand[] = "pasteAndMatchStyle";
// A keyword in both languages. It works as a property name in script, as in `contents.delete()`,
// while the native method has to be written Delete.
inline constexpr char kDeleteCommand[] = "delete";
inline constexpr char kSelectAllCommand[] = "selectAll";
inline constexpr char kUnselectCommand[] = "unselect";
inline constexpr char kReplaceCommand[] = "replace";
inline constexpr char kReplaceMisspellingCommand[] = "replaceMisspelling";
inline constexpr char kInsertTextCommand[] = "insertText";

// Input.
inline constexpr char kSendInputEventMethod[] = "sendInputEvent";
inline constexpr char kSendInputError[] = "Invalid event object";
static_assert(Length(kSendInputEventMethod) == 14);
inline constexpr char kScrollToTopMethod[] = "scrollToTop";
inline constexpr char kScrollToBottomMethod[] = "scrollToBottom";
static_assert(Length(kScrollToTopMethod) == 11 &&
              Length(kScrollToBottomMethod) == 14);
inline constexpr char kCopyImageAtMethod[] = "copyImageAt";
static_assert(Length(kCopyImageAtMethod) == 11);
inline constexpr char kFocusMethod[] = "focus";
inline constexpr char kIsFocusedMethod[] = "isFocused";
static_assert(Length(kFocusMethod) == 5 && Length(kIsFocusedMethod) == 9);

// A guest shows in its embedder's frame of the given token.
inline constexpr char kAttachToFrameMethod[] = "attachToIframe";
// The argument is the frame's token as text, which AttachToFrame parses; one that does not parse
// is ignored without an error.
static_assert(Length(kAttachToFrameMethod) == 14);

// Zoom.
inline constexpr char kSetZoomLevelMethod[] = "setZoomLevel";
// Level and factor are two scales for one setting: level 0 is factor 1.0, and each level up
// multiplies the factor by 1.2, so level 2 is 1.44.
inline constexpr char kGetZoomLevelMethod[] = "getZoomLevel";
inline constexpr char kSetZoomFactorMethod[] = "setZoomFactor";
inline constexpr char kGetZoomFactorMethod[] = "getZoomFactor";
// Factors below this one are refused.
inline constexpr double kMinimumZoomFactor = 0.25;
// The limit is written out in the text, so a new kMinimumZoomFactor needs a new text here, and a
// new length below if the digits change in number. The bound itself is accepted: 0.25 has an exact
// binary form, and the check lets an equal factor through.
inline constexpr char kZoomFactorError[] =
    "Zoom factor must be a number of at least 0.25.";
static_assert(Length(kSetZoomLevelMethod) == 12 &&
              Length(kGetZoomLevelMethod) == 12 &&
              Length(kSetZoomFactorMethod) == 13 &&
              Length(kGetZoomFactorMethod) == 13 &&
              Length(kZoomFactorError) == 46);

// Read-only properties.
inline constexpr char kIdProperty[] = "id";
inline constexpr char kSessionProperty[] = "session";
// Read-only: it gives the embedder's contents, or null for a contents that has none.
inline constexpr char kHostWebContentsProperty[] = "hostWebContents";
static_assert(Length(kIdProperty) == 2 && Length(kSessionProperty) == 7 &&
              Length(kHostWebContentsProperty) == 15);
// A reserved word in script, but allowed as a property name after a dot.
inline constexpr char kDebuggerProperty[] = "debugger";
static_assert(Length(kDebuggerProperty) == 8);

// A history entry's keys, in the order they are set; the URL key is the
// navigation events' one.
inline constexpr char kEntryUrlKey[] = "url";
inline constexpr char kEntryTitleKey[] = "title";
// The error text for bad entries further down asks for a URL and a title and does not mention this
// key.
inline constexpr char kEntryPageStateKey[] = "pageState";
static_assert(Length(kEntryUrlKey) == 3 && Length(kEntryTitleKey) == 5 &&
              Length(kEntryPageStateKey) == 9);

// A developer-tools target's keys: its id (the id property's name), then
// its URL.
inline constexpr char kTargetIdKey[] = "id";
inline constexpr char kTargetUrlKey[] = "url";
static_assert(Length(kTargetIdKey) == 2 && Length(kTargetUrlKey) == 3);

// The contents-type names, indexed by the wrapper's kind.
inline constexpr std::string_view kContentsTypeNames[] = {
    "backgroundPage", "window", "browserView", "remote", "webview", "offscreen",
};
// Guards the number of names but not their order. The wrapper's kind is cast to an integer to find
// its name, so a kind with value 2 reads "browserView"; swapping two entries would still build and
// give scripts the wrong type.
static_assert(std::size(kContentsTypeNames) == 6);

inline constexpr char kSavePageMethod[] = "savePage";
static_assert(Length(kSavePageMethod) == 8);
inline constexpr char kGetMediaSourceIdMethod[] = "getMediaSourceId";
static_assert(Length(kGetMediaSourceIdMethod) == 16);

// The page-save formats, sorted, with their values.
inline constexpr char kSaveFormatHtmlOnly[] = "htmlonly";
inline constexpr char kSaveFormatHtmlComplete[] = "htmlcomplete";
inline constexpr char kSaveFormatMhtml[] = "mhtml";

// Errors of the history methods.
inline constexpr char kRestoreAfterNavigationError[] =
    "The history can only be restored before the page's very first "
    "navigation.";
inline constexpr char kBadEntryErrorPrefix[] =
    "Each history entry must have a URL and a title as text; not so at "
    "index ";
// Closes the sentence after the index: with the prefix, which ends in a space, an index of 2 gives
// "... not so at index 2."
inline constexpr char kBadEntryErrorSuffix[] = ".";
inline constexpr char kRestoreIndexError[] =
    "The current index lies outside the entries given.";
// Neighbouring literals are joined before they are measured, so the 73 and 72 count each message
// as a whole, the prefix's final space included.
static_assert(Length(kRestoreAfterNavigationError) == 73 &&
              Length(kBadEntryErrorPrefix) == 72);

// The web preferences last applied, the window showing the page, and the
// page's image-animation policy.
inline constexpr char kGetLastWebPreferencesMethod[] = "getLastWebPreferences";
inline constexpr char kGetOwnerWindowMethod[] = "getOwnerWebPageWindow";
inline constexpr char kSetImageAnimationPolicyMethod[] =
    "setImageAnimationPolicy";
static_assert(Length(kGetLastWebPreferencesMethod) == 21 &&
              Length(kGetOwnerWindowMethod) == 21 &&
              Length(kSetImageAnimationPolicyMethod) == 23);

// The page's own preload record and its renderer's memory report.
inline constexpr char kGetPreloadScriptMethod[] = "_getPreloadScript";
inline constexpr char kGetRendererMemoryInfoMethod[] = "getRendererMemoryInfo";
// For a page whose process id is missing or not positive; no figures have been asked for at that
// point.
inline constexpr char kNoPageForMemoryError[] = "No page to report memory for";
// For a process that had a valid id but gave no figures, for instance because it ended in the
// meantime.
inline constexpr char kRendererMemoryMissingError[] =
    "The memory dump does not hold details of the page's renderer";
// The 17 characters include the leading underscore, which is part of the name scripts have to use.
static_assert(Length(kGetPreloadScriptMethod) == 17 &&
              Length(kGetRendererMemoryInfoMethod) == 21 &&
              Length(kNoPageForMemoryError) == 28);

// A heap snapshot whose file cannot be made (the path follows), of a
// contents without a main frame, and of a main frame whose renderer went.
inline constexpr char kHeapSnapshotFileError[] =
    "Failed to take heap snapshot with invalid file path ";
// Used when there is no main frame at all; the next text is for a frame that exists but is not
// live, or whose process has no channel.
inline constexpr char kHeapSnapshotNoMainFrameError[] =
    "Cannot take a heap snapshot: the contents has no main frame yet.";
inline constexpr char kHeapSnapshotFrameGoneError[] =
    "Cannot take a heap snapshot: the page's renderer has gone.";
// The first text's 52 characters include its final space, since the path is appended to it
// directly.
static_assert(Length(kHeapSnapshotFileError) == 52 &&
              Length(kHeapSnapshotNoMainFrameError) == 64 &&
              Length(kHeapSnapshotFrameGoneError) == 58);

// The developer tools: methods, open options and events.
inline constexpr char kOpenDevToolsMethod[] = "openDevTools";
inline constexpr char kCloseDevToolsMethod[] = "closeDevTools";
inline constexpr char kIsDevToolsOpenedMethod[] = "isDevToolsOpened";
inline constexpr char kGetDevToolsTitleMethod[] = "getDevToolsTitle";
inline constexpr char kSetDevToolsTitleMethod[] = "setDevToolsTitle";
inline constexpr char kIsDevToolsFocusedMethod[] = "isDevToolsFocused";
inline constexpr char kToggleDevToolsMethod[] = "toggleDevTools";
inline constexpr char kInspectElementMethod[] = "inspectElement";
inline constexpr char kDevToolsWebContentsProperty[] = "devToolsWebContents";
inline constexpr char kSetDevToolsWebContentsMethod[] =
    "setDevToolsWebContents";
// Shows the page in another page's window.
inline constexpr char kUseWindowOfMethod[] = "useWindowOf";
static_assert(Length(kDevToolsWebContentsProperty) == 19 &&
              Length(kSetDevToolsWebContentsMethod) == 22 &&
              Length(kUseWindowOfMethod) == 11);
static_assert(Length(kOpenDevToolsMethod) == 12 &&
              Length(kCloseDevToolsMethod) == 13 &&
              Length(kIsDevToolsOpenedMethod) == 16 &&
              Length(kGetDevToolsTitleMethod) == 16 &&
              Length(kSetDevToolsTitleMethod) == 16 &&
              Length(kIsDevToolsFocusedMethod) == 17 &&
              Length(kToggleDevToolsMethod) == 14 &&
              Length(kInspectElementMethod) == 14);
// The developer tools of worker targets.
inline constexpr char kInspectSharedWorkerByIdMethod[] =
    "inspectSharedWorkerById";
inline constexpr char kGetAllSharedWorkersMethod[] = "getAllSharedWorkers";
inline constexpr char kInspectSharedWorkerMethod[] = "inspectSharedWorker";
inline constexpr char kInspectServiceWorkerMethod[] = "inspectServiceWorker";
static_assert(Length(kInspectSharedWorkerByIdMethod) == 23 &&
              Length(kGetAllSharedWorkersMethod) == 19 &&
              Length(kInspectSharedWorkerMethod) == 19 &&
              Length(kInspectServiceWorkerMethod) == 20);
// A shared worker in the list: its target's id and its script's URL.
inline constexpr char kWorkerIdKey[] = "id";
inline constexpr char kWorkerUrlKey[] = "url";
inline constexpr char kDevToolsModeOption[] = "mode";
inline constexpr char kDevToolsActivateOption[] = "activate";
inline constexpr char kDevToolsTitleOption[] = "title";
inline constexpr char kDevToolsOpenedEvent[] = "devtools-opened";
inline constexpr char kDevToolsClosedEvent[] = "devtools-closed";
inline constexpr char kDevToolsFocusedEvent[] = "devtools-focused";
inline constexpr char kDevToolsOpenUrlEvent[] = "devtools-open-url";
inline constexpr char kDevToolsSearchEvent[] = "devtools-search-query";
inline constexpr char kDevToolsReloadEvent[] = "devtools-reload-page";
static_assert(Length(kDevToolsReloadEvent) == 20);
static_assert(Length(kDevToolsOpenUrlEvent) == 17 &&
              Length(kDevToolsSearchEvent) == 21);
inline constexpr char kAddWorkSpaceMethod[] = "addWorkSpace";
inline constexpr char kRemoveWorkSpaceMethod[] = "removeWorkSpace";
static_assert(Length(kAddWorkSpaceMethod) == 12 &&
              Length(kRemoveWorkSpaceMethod) == 15);
inline constexpr char kEmptyWorkSpacePath[] = "path cannot be empty";
static_assert(Length(kEmptyWorkSpacePath) == 20);
static_assert(Length(kDevToolsOpenedEvent) == 15 &&
              Length(kDevToolsClosedEvent) == 15 &&
              Length(kDevToolsFocusedEvent) == 16);

}  // namespace vireo::web_contents_surface_names

#endif  // SRC_CONTENTS_WEB_CONTENTS_SURFACE_NAMES_H_
