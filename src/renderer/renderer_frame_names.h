#ifndef SRC_RENDERER_RENDERER_FRAME_NAMES_H_
#define SRC_RENDERER_RENDERER_FRAME_NAMES_H_

namespace vireo::renderer_frame_names {

// The module as the renderer bundles load it, its class and its object of
// the loading context's frame.
inline constexpr char kModuleName[] = "renderer_frame";
inline constexpr char kClassName[] = "WebFrame";
static_assert(sizeof(kClassName) - 1 == 8);
inline constexpr char kFrameExport[] = "pageFrame";
static_assert(sizeof(kFrameExport) - 1 == 9);

// Members of the class's prototype.
inline constexpr char kSetName[] = "setName";
static_assert(sizeof(kSetName) - 1 == 7);
inline constexpr char kGetWebPreference[] = "getWebPreference";
static_assert(sizeof(kGetWebPreference) - 1 == 16);
inline constexpr char kSetVisualZoomLevelLimits[] = "setVisualZoomLevelLimits";
static_assert(sizeof(kSetVisualZoomLevelLimits) - 1 == 24);
inline constexpr char kInsertText[] = "insertText";
static_assert(sizeof(kInsertText) - 1 == 10);
inline constexpr char kGetEvalAllowed[] = "getEvalAllowed";
static_assert(sizeof(kGetEvalAllowed) - 1 == 14);
// The script policy query's name in its torn-down error.
inline constexpr char kEvalAllowedName[] = "isEvalAllowed";
static_assert(sizeof(kEvalAllowedName) - 1 == 13);
inline constexpr char kSetZoomLevel[] = "setZoomLevel";
static_assert(sizeof(kSetZoomLevel) - 1 == 12);
inline constexpr char kGetZoomLevel[] = "getZoomLevel";
static_assert(sizeof(kGetZoomLevel) - 1 == 12);
inline constexpr char kSetZoomFactor[] = "setZoomFactor";
static_assert(sizeof(kSetZoomFactor) - 1 == 13);
inline constexpr char kGetZoomFactor[] = "getZoomFactor";
static_assert(sizeof(kGetZoomFactor) - 1 == 13);
inline constexpr char kInsertCss[] = "insertCSS";
static_assert(sizeof(kInsertCss) - 1 == 9);
inline constexpr char kRemoveInsertedCss[] = "removeInsertedCSS";
static_assert(sizeof(kRemoveInsertedCss) - 1 == 17);
inline constexpr char kExecuteJavaScript[] = "executeJavaScript";
static_assert(sizeof(kExecuteJavaScript) - 1 == 17);
inline constexpr char kCallFunctionInFrameOfObject[] =
    "runFunctionInTheFrameOfAnObject";
static_assert(sizeof(kCallFunctionInFrameOfObject) - 1 == 31);
inline constexpr char kExecuteJavaScriptInIsolatedWorld[] =
    "executeJavaScriptInIsolatedWorld";
static_assert(sizeof(kExecuteJavaScriptInIsolatedWorld) - 1 == 32);
inline constexpr char kSetIsolatedWorldInfo[] = "setIsolatedWorldInfo";
static_assert(sizeof(kSetIsolatedWorldInfo) - 1 == 20);
inline constexpr char kGetFrameForSelector[] = "findFrameBySelector";
static_assert(sizeof(kGetFrameForSelector) - 1 == 19);
inline constexpr char kGetFrameForName[] = "findFrameByName";
static_assert(sizeof(kGetFrameForName) - 1 == 15);
inline constexpr char kGetFrameForObject[] = "findFrameForObject";
static_assert(sizeof(kGetFrameForObject) - 1 == 18);
inline constexpr char kGetFrameForToken[] = "findFrameByToken";
static_assert(sizeof(kGetFrameForToken) - 1 == 16);
inline constexpr char kFrameToken[] = "frameToken";
static_assert(sizeof(kFrameToken) - 1 == 10);
inline constexpr char kGetResourceUsage[] = "getResourceUsage";
static_assert(sizeof(kGetResourceUsage) - 1 == 16);
inline constexpr char kClearCache[] = "clearCache";
static_assert(sizeof(kClearCache) - 1 == 10);
inline constexpr char kOpener[] = "opener";
static_assert(sizeof(kOpener) - 1 == 6);
inline constexpr char kFirstChild[] = "firstChild";
static_assert(sizeof(kFirstChild) - 1 == 10);
inline constexpr char kNextSibling[] = "nextSibling";
static_assert(sizeof(kNextSibling) - 1 == 11);
inline constexpr char kParent[] = "parent";
static_assert(sizeof(kParent) - 1 == 6);
inline constexpr char kTop[] = "top";
static_assert(sizeof(kTop) - 1 == 3);

// Spell checking: the word queries, the provider's install and the
// provider's method.
inline constexpr char kIsWordMisspelled[] = "isWordMisspelled";
static_assert(sizeof(kIsWordMisspelled) - 1 == 16);
inline constexpr char kGetWordSuggestions[] = "getWordSuggestions";
static_assert(sizeof(kGetWordSuggestions) - 1 == 18);
inline constexpr char kSetSpellCheckProvider[] = "setSpellCheckProvider";
static_assert(sizeof(kSetSpellCheckProvider) - 1 == 21);
inline constexpr char kProviderMethodKey[] = "spellCheck";
static_assert(sizeof(kProviderMethodKey) - 1 == 10);
inline constexpr char kProviderWithoutMethodError[] =
    "The provider has no spellCheck";
static_assert(sizeof(kProviderWithoutMethodError) - 1 == 30);
// Verbose log lines when a word iterator cannot be made.
inline constexpr char kTextIteratorLog[] =
    "Cannot make the word iterator of the text.";
static_assert(sizeof(kTextIteratorLog) - 1 == 42);
inline constexpr char kContractionIteratorLog[] =
    "Cannot make the word iterator of its parts.";
static_assert(sizeof(kContractionIteratorLog) - 1 == 43);

// The preferences `getWebPreference` answers; any other key is null.
inline constexpr char kIsWebViewPreference[] = "isWebView";
inline constexpr char kHiddenPagePreference[] = "hiddenPage";
inline constexpr char kNodeIntegrationPreference[] = "nodeIntegration";
static_assert(sizeof(kNodeIntegrationPreference) - 1 == 15);
inline constexpr char kGuestFrameSupportPreference[] = "webviewTag";
static_assert(sizeof(kGuestFrameSupportPreference) - 1 == 10);

// A member called on an object whose frame is gone: lead, the member's
// name, tail.
inline constexpr char kTornDownLead[] =
    "The frame of this object has been removed: ";
static_assert(sizeof(kTornDownLead) - 1 == 43);
inline constexpr char kTornDownTail[] = " cannot be called.";
static_assert(sizeof(kTornDownTail) - 1 == 18);

// A zoom factor that is not a positive number.
inline constexpr char kBadZoomFactorError[] =
    "The zoom factor must be a number larger than 0";
static_assert(sizeof(kBadZoomFactorError) - 1 == 46);

// The options member that picks a sheet's place in the cascade.
inline constexpr char kCssOriginKey[] = "cssOrigin";
static_assert(sizeof(kCssOriginKey) - 1 == 9);
inline constexpr char kCssOriginUser[] = "user";

// A script record of an isolated-world run: its code and URL.
inline constexpr char kScriptCodeKey[] = "code";
static_assert(sizeof(kScriptCodeKey) - 1 == 4);
inline constexpr char kScriptUrlKey[] = "url";
static_assert(sizeof(kScriptUrlKey) - 1 == 3);
inline constexpr char kInvalidScriptError[] = "Invalid script";
static_assert(sizeof(kInvalidScriptError) - 1 == 14);

// The execution modes of an isolated-world run besides running at once:
// in a task of its own, and in one that holds the load event back.
inline constexpr char kAsynchronousMode[] = "asynchronous";
static_assert(sizeof(kAsynchronousMode) - 1 == 12);
inline constexpr char kAsynchronousHoldingLoadMode[] =
    "asynchronousBlockingOnload";
static_assert(sizeof(kAsynchronousHoldingLoadMode) - 1 == 26);

// An isolated world's configuration.
inline constexpr char kWorldSecurityOriginKey[] = "securityOrigin";
static_assert(sizeof(kWorldSecurityOriginKey) - 1 == 14);
inline constexpr char kWorldCspKey[] = "csp";
static_assert(sizeof(kWorldCspKey) - 1 == 3);
inline constexpr char kWorldNameKey[] = "name";
static_assert(sizeof(kWorldNameKey) - 1 == 4);
inline constexpr char kPolicyWithoutOriginError[] =
    "Give a security origin when giving a content security policy";
static_assert(sizeof(kPolicyWithoutOriginError) - 1 == 60);

// A script request that gave nothing back, or an empty value.
inline constexpr char kNoResultError[] =
    "The script request completed without giving back any result value, so "
    "there is nothing to report now";
static_assert(sizeof(kNoResultError) - 1 == 100);
inline constexpr char kEmptyResultError[] =
    "The script request completed, but its first result value was empty, so"
    " the script has not run up to its end.";
static_assert(sizeof(kEmptyResultError) - 1 == 108);
// A result object that could not be carried into the caller's world.
inline constexpr char kResultNotCarriedError[] =
    "The script result value could not be carried into the calling world.";
static_assert(sizeof(kResultNotCarriedError) - 1 == 68);

}  // namespace vireo::renderer_frame_names

#endif  // SRC_RENDERER_RENDERER_FRAME_NAMES_H_
