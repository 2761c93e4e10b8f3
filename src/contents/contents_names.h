#ifndef SRC_CONTENTS_CONTENTS_NAMES_H_
#define SRC_CONTENTS_CONTENTS_NAMES_H_

#include <cstddef>
#include <string_view>

// Script-visible texts of the web-contents class: events, their keys, load
// options, methods and process-warning texts.
namespace vireo::contents_names {

constexpr size_t Length(std::string_view text) {
  return text.size();
}

// Loading and navigation events.
inline constexpr char kDidStartLoadingEvent[] = "did-start-loading";
inline constexpr char kDidStartNavigationEvent[] = "did-start-navigation";
inline constexpr char kDidRedirectNavigationEvent[] = "did-redirect-navigation";
inline constexpr char kReadyToCommitEvent[] = "navigation-ready-for-commit";
inline constexpr char kEntryCommittedEvent[] = "navigation-entry-committed";
inline constexpr char kDidFailProvisionalLoadEvent[] =
    "did-fail-provisional-load";
inline constexpr char kDidFailLoadEvent[] = "did-fail-load";
inline constexpr char kDidFrameNavigateEvent[] = "did-frame-navigate";
inline constexpr char kDidNavigateEvent[] = "did-navigate";
inline constexpr char kDidNavigateInPageEvent[] = "did-navigate-in-page";
inline constexpr char kLoadCommitEvent[] = "load-commit";
inline constexpr char kPageTitleUpdatedEvent[] = "page-title-updated";
inline constexpr char kDomReadyEvent[] = "dom-ready";
inline constexpr char kPageFaviconUpdatedEvent[] = "page-favicon-updated";
inline constexpr char kDidFrameFinishLoadEvent[] = "did-frame-finish-load";
inline constexpr char kDidFinishLoadEvent[] = "did-finish-load";
inline constexpr char kDidStopLoadingEvent[] = "did-stop-loading";
static_assert(
    Length(kDidStartLoadingEvent) == 17 &&
    Length(kDidStartNavigationEvent) == 20 &&
    Length(kDidRedirectNavigationEvent) == 23 &&
    Length(kReadyToCommitEvent) == 27 && Length(kEntryCommittedEvent) == 26 &&
    Length(kDidFailProvisionalLoadEvent) == 25 &&
    Length(kDidFailLoadEvent) == 13 && Length(kDidFrameNavigateEvent) == 18 &&
    Length(kDidNavigateEvent) == 12 && Length(kDidNavigateInPageEvent) == 20 &&
    Length(kLoadCommitEvent) == 11 && Length(kPageTitleUpdatedEvent) == 18 &&
    Length(kDomReadyEvent) == 9 && Length(kPageFaviconUpdatedEvent) == 20 &&
    Length(kDidFrameFinishLoadEvent) == 21 &&
    Length(kDidFinishLoadEvent) == 15 && Length(kDidStopLoadingEvent) == 16);

// Keys of a navigation event object, in the order they are set.
inline constexpr char kUrlKey[] = "url";
inline constexpr char kIsSameDocumentKey[] = "isSameDocument";
inline constexpr char kIsMainFrameKey[] = "isMainFrame";
inline constexpr char kProcessIdKey[] = "processId";
inline constexpr char kRoutingIdKey[] = "routingId";
inline constexpr char kFrameKey[] = "frame";
inline constexpr char kInitiatorKey[] = "initiator";
static_assert(Length(kUrlKey) == 3 && Length(kIsSameDocumentKey) == 14 &&
              Length(kIsMainFrameKey) == 11 && Length(kProcessIdKey) == 9 &&
              Length(kRoutingIdKey) == 9 && Length(kFrameKey) == 5 &&
              Length(kInitiatorKey) == 9);

// Load options, in the order they are read.
inline constexpr char kReferrerOption[] = "httpReferrer";
inline constexpr char kUserAgentOption[] = "userAgent";
inline constexpr char kExtraHeadersOption[] = "extraHeaders";
inline constexpr char kPostDataOption[] = "postData";
inline constexpr char kBaseUrlForDataUrlOption[] = "baseURLForDataURL";
inline constexpr char kReloadIgnoringCacheOption[] = "reloadIgnoringCache";
static_assert(Length(kReferrerOption) == 12 && Length(kUserAgentOption) == 9 &&
              Length(kExtraHeadersOption) == 12 &&
              Length(kPostDataOption) == 8 &&
              Length(kBaseUrlForDataUrlOption) == 17 &&
              Length(kReloadIgnoringCacheOption) == 19);

// Methods.
inline constexpr char kLoadUrlMethod[] = "loadPage";
inline constexpr char kGetUrlMethod[] = "getURL";
inline constexpr char kGetTitleMethod[] = "getTitle";
inline constexpr char kIsLoadingMethod[] = "isLoading";
inline constexpr char kStopMethod[] = "stop";
inline constexpr char kDestroyMethod[] = "destroy";
inline constexpr char kSendToPageMethod[] = "send";
inline constexpr char kPreloadScriptsMethod[] = "_getPreloadScripts";
inline constexpr char kReportPreloadErrorMethod[] = "_reportPreloadError";
// A preload script that did not run: the event, the keys of the entries
// `_getPreloadScripts` answers, and the start of the log line.
inline constexpr char kPreloadErrorEvent[] = "preload-error";
inline constexpr char kPreloadPathKey[] = "path";
inline constexpr char kPreloadErrorKey[] = "error";
inline constexpr char kPreloadErrorLog[] = "Unable to load preload script ";
static_assert(Length(kPreloadErrorEvent) == 13);
// The main frame's object.
inline constexpr char kMainFrameProperty[] = "mainFrame";
static_assert(Length(kMainFrameProperty) == 9);
// The frame that has the focus.
inline constexpr char kFocusedFrameProperty[] = "focusedFrame";
static_assert(Length(kFocusedFrameProperty) == 12);
static_assert(Length(kLoadUrlMethod) == 8 && Length(kGetUrlMethod) == 6 &&
              Length(kGetTitleMethod) == 8 && Length(kIsLoadingMethod) == 9 &&
              Length(kStopMethod) == 4 && Length(kDestroyMethod) == 7);

inline constexpr char kClassName[] = "WebContents";

// The web-preferences key that, false, makes the page start hidden.
inline constexpr char kShownOption[] = "show";
// The web-preferences keys that choose the page's session: a session
// object, else a partition name.
inline constexpr char kSessionOption[] = "session";
inline constexpr char kPartitionOption[] = "partition";
static_assert(Length(kSessionOption) == 7 && Length(kPartitionOption) == 9);
// The web-preferences keys that choose the page's kind: one of the four
// names below, and for an embedded page the page that embeds it.
inline constexpr char kKindOption[] = "type";
// The web-preferences key that, false, keeps the page's window from
// slowing down in the background.
inline constexpr char kBackgroundThrottlingOption[] = "backgroundThrottling";
// Whether the page's developer tools may open (default true).
inline constexpr char kDevToolsOption[] = "devTools";
static_assert(Length(kDevToolsOption) == 8);
static_assert(Length(kBackgroundThrottlingOption) == 20);
inline constexpr char kEmbedderOption[] = "embedder";
static_assert(Length(kKindOption) == 4 && Length(kEmbedderOption) == 8);

// The page's renderer ended: the event and its details' keys.
inline constexpr char kRenderProcessGoneEvent[] = "render-process-gone";
inline constexpr char kReasonKey[] = "reason";
inline constexpr char kExitCodeKey[] = "exitCode";
static_assert(Length(kRenderProcessGoneEvent) == 19 &&
              Length(kReasonKey) == 6 && Length(kExitCodeKey) == 8);

// Windows pages open: the question before one is made, the opener's
// adoption of the new contents, and a URL to open elsewhere.
inline constexpr char kCreationOverrideEvent[] = "will-create-new-window";
inline constexpr char kDidCreateWindowEvent[] = "did-create-window";
inline constexpr char kOpenWindowEvent[] = "open-window";
static_assert(Length(kCreationOverrideEvent) == 22 &&
              Length(kDidCreateWindowEvent) == 17 &&
              Length(kOpenWindowEvent) == 11);

// Window-open dispositions 1 to 7 map onto the first five; every other
// value gives the last.
inline constexpr char kDispositionDefault[] = "default";
inline constexpr char kDispositionForegroundTab[] = "foreground-tab";
inline constexpr char kDispositionBackgroundTab[] = "background-tab";
inline constexpr char kDispositionNewWindow[] = "new-window";
inline constexpr char kDispositionSaveToDisk[] = "save-to-disk";
inline constexpr char kDispositionOther[] = "other";
static_assert(Length(kDispositionOther) == 5);

// Page requests and page state.
inline constexpr char kCloseEvent[] = "close";
inline constexpr char kBeforeUnloadResultEvent[] = "before-unload-result";
static_assert(Length(kBeforeUnloadResultEvent) == 20);
inline constexpr char kBoundsRequestedEvent[] = "content-bounds-updated";
inline constexpr char kUpdateTargetUrlEvent[] = "update-target-url";
inline constexpr char kEnterHtmlFullScreenEvent[] = "enter-html-full-screen";
inline constexpr char kLeaveHtmlFullScreenEvent[] = "leave-html-full-screen";
inline constexpr char kThemeColorEvent[] = "did-change-theme-color";
inline constexpr char kMediaStartedEvent[] = "media-started-playing";
inline constexpr char kMediaPausedEvent[] = "media-paused";
inline constexpr char kFocusEvent[] = "focus";
inline constexpr char kBlurEvent[] = "blur";
static_assert(Length(kCloseEvent) == 5 && Length(kBoundsRequestedEvent) == 22 &&
              Length(kUpdateTargetUrlEvent) == 17 &&
              Length(kEnterHtmlFullScreenEvent) == 22 &&
              Length(kLeaveHtmlFullScreenEvent) == 22 &&
              Length(kThemeColorEvent) == 22 &&
              Length(kMediaStartedEvent) == 21 &&
              Length(kMediaPausedEvent) == 12 && Length(kFocusEvent) == 5 &&
              Length(kBlurEvent) == 4);

// Input the page is about to get.
inline constexpr char kBeforeInputEvent[] = "before-input-event";
inline constexpr char kBeforeMouseEvent[] = "before-mouse-event";
static_assert(Length(kBeforeInputEvent) == 18 &&
              Length(kBeforeMouseEvent) == 18);

// The page's renderer answers again after a hang.
inline constexpr char kResponsiveEvent[] = "responsive";
static_assert(Length(kResponsiveEvent) == 10);

// Zoom, find and context-menu requests of the page.
inline constexpr char kZoomChangedEvent[] = "zoom-changed";
inline constexpr char kZoomInText[] = "in";
inline constexpr char kZoomOutText[] = "out";
inline constexpr char kContextMenuEvent[] = "context-menu";
inline constexpr char kFoundInPageEvent[] = "found-in-page";
inline constexpr char kRequestIdKey[] = "requestId";
inline constexpr char kMatchesKey[] = "matches";
inline constexpr char kSelectionAreaKey[] = "selectionArea";
inline constexpr char kActiveMatchOrdinalKey[] = "activeMatchOrdinal";
inline constexpr char kFinalUpdateKey[] = "finalUpdate";
static_assert(Length(kZoomChangedEvent) == 12 && Length(kZoomInText) == 2 &&
              Length(kZoomOutText) == 3 && Length(kContextMenuEvent) == 12 &&
              Length(kFoundInPageEvent) == 13 && Length(kRequestIdKey) == 9 &&
              Length(kMatchesKey) == 7 && Length(kSelectionAreaKey) == 13 &&
              Length(kActiveMatchOrdinalKey) == 18 &&
              Length(kFinalUpdateKey) == 11);

// Frame notices.
inline constexpr char kFrameCreatedEvent[] = "frame-created";
inline constexpr char kRenderViewDeletedEvent[] = "render-view-deleted";
inline constexpr char kCurrentRenderViewDeletedEvent[] =
    "current-render-view-deleted";
static_assert(Length(kFrameCreatedEvent) == 13 &&
              Length(kRenderViewDeletedEvent) == 19 &&
              Length(kCurrentRenderViewDeletedEvent) == 27);

// A console message: the event and its keys, in the order they are set.
inline constexpr char kConsoleMessageEvent[] = "page-console-log";
inline constexpr char kConsoleLevelKey[] = "level";
inline constexpr char kConsoleMessageKey[] = "message";
inline constexpr char kConsoleLineKey[] = "lineNumber";
inline constexpr char kConsoleSourceKey[] = "sourceId";
inline constexpr char kConsoleLevelNumberKey[] = "number";
static_assert(Length(kConsoleMessageEvent) == 16 &&
              Length(kConsoleLevelKey) == 5 &&
              Length(kConsoleMessageKey) == 7 &&
              Length(kConsoleLineKey) == 10 && Length(kConsoleSourceKey) == 8 &&
              Length(kConsoleLevelNumberKey) == 6);

// The process warning of a failed load: prefix, URL, middle, description.
inline constexpr char kLoadFailedWarningPrefix[] = "Failed to load URL: ";
inline constexpr char kLoadFailedWarningMiddle[] = " with error: ";
inline constexpr char kLoadFailedWarningType[] = "NetError";
static_assert(Length(kLoadFailedWarningPrefix) == 20 &&
              Length(kLoadFailedWarningMiddle) == 13 &&
              Length(kLoadFailedWarningType) == 8);

// The longest URL text a load accepts: 2 MiB.
inline constexpr size_t kMaxUrlChars = 2 * 1024 * 1024;

}  // namespace vireo::contents_names

#endif  // SRC_CONTENTS_CONTENTS_NAMES_H_
