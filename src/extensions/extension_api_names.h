/*
 * Holds compile-time constants for extension calls: function names, error texts, texts with '*'
 * places for arguments, and a few URL schemes, hosts and switches. It has no state of its own;
 * callers compare the names and fill in the places themselves. Being `inline constexpr`, a
 * constant is one object across the program however many sources include the header. Many texts
 * are pinned by a `static_assert` on their length, so an edit that changes the character count has
 * to update the number beside it.
 */
#ifndef SRC_EXTENSIONS_EXTENSION_API_NAMES_H_
#define SRC_EXTENSIONS_EXTENSION_API_NAMES_H_

#include <cstddef>
#include <string_view>

// Names and error texts of the tabs functions the runtime carries out.
namespace vireo::extension_api_names {

// Counts up to the terminating zero and leaves it out: "No such tab" is 2 + 1 + 4 + 1 + 3 = 11,
// where `sizeof` would say 12. Being `constexpr`, it can stand in a `static_assert`.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

inline constexpr char kTabsQuery[] = "tabs.query";
inline constexpr char kTabsGet[] = "tabs.get";
inline constexpr char kTabsUpdate[] = "tabs.update";
inline constexpr char kTabsReload[] = "tabs.reload";
inline constexpr char kTabsSetZoom[] = "tabs.setZoom";
inline constexpr char kTabsGetZoom[] = "tabs.getZoom";
inline constexpr char kTabsGetZoomSettings[] = "tabs.getZoomSettings";
inline constexpr char kTabsSetZoomSettings[] = "tabs.setZoomSettings";
inline constexpr char kTabsExecuteScript[] = "tabs.executeScript";
// The text ends in capital "CSS" although the constant is spelled Css. Case counts when names are
// compared as text, so use the constant instead of typing the name.
inline constexpr char kTabsInsertCss[] = "tabs.insertCSS";
inline constexpr char kTabsRemoveCss[] = "tabs.removeCSS";
// The bootstrap script in extension_bindings.cc tests for this same name as a literal of its own,
// to turn a function into source text; a change here has to be made there too.
inline constexpr char kScriptingExecuteScript[] = "scripting.executeScript";
inline constexpr char kScriptingInsertCss[] = "scripting.insertCSS";
inline constexpr char kScriptingRemoveCss[] = "scripting.removeCSS";

inline constexpr char kBypassCacheKey[] = "bypassCache";

inline constexpr char kNoSuchTab[] = "No such tab";
static_assert(Length(kNoSuchTab) == 11);

// '*' stands for the URL as given.
inline constexpr char kInvalidUrlPattern[] = "Invalid url: \"*\".";
// An escaped quote counts as one character and the '*' as it stands: 13 up to the first quote, 3
// for the quoted star, 1 for the full stop.
static_assert(Length(kInvalidUrlPattern) == 17);
inline constexpr char kScriptUrlError[] =
    "Cannot navigate to a script URL; run extension code in a tab through "
    "executeScript, with access to its host(s).";
// The two literals are joined by the compiler, so the space that ends the first is needed and is
// part of the 111.
static_assert(Length(kScriptUrlError) == 111);
inline constexpr char kProcessKillingUrlError[] =
    "Extensions are not allowed to do that.";
static_assert(Length(kProcessKillingUrlError) == 38);
inline constexpr char kDevtoolsUrlError[] =
    "Can't navigate to a developer-tools page without the \"devtools\" or "
    "\"debugger\" permission.";
static_assert(Length(kDevtoolsUrlError) == 89);
inline constexpr char kUntrustedUrlError[] =
    "Cannot navigate to an untrusted internal page.";
static_assert(Length(kUntrustedUrlError) == 46);
inline constexpr char kFileUrlError[] =
    "Cannot navigate to a file URL without local file access.";
static_assert(Length(kFileUrlError) == 56);
inline constexpr char kNavigationRejected[] = "Navigation rejected.";
static_assert(Length(kNavigationRejected) == 20);
inline constexpr char kPerOriginOnlyInAutomatic[] =
    "\"per-origin\" scope is only allowed in \"automatic\" mode.";
static_assert(Length(kPerOriginOnlyInAutomatic) == 55);
inline constexpr char kRestrictedInternalPage[] =
    "Cannot access an internal page of the runtime.";

inline constexpr char kScriptScheme[] = "javascript";
static_assert(Length(kScriptScheme) == 10);
inline constexpr char kUntrustedScheme[] = "vireoui-untrusted";
// The runtime's own debug pages on the internal-page scheme: they crash
// or hang the process that loads them.
inline constexpr std::string_view kDebugHosts[] = {"crash", "hang", "kill",
                                                   "gpucrash", "gpuhang"};

// Switch that lets extensions open file URLs without their file access.
inline constexpr char kDisableExtensionsFileAccessCheck[] =
    "disable-extensions-file-access-check";

// Injection targets; '*' stands for each argument in turn.
inline constexpr char kTabNotFoundPattern[] = "No tab with id: *.";
// The length is that of the pattern, not of the finished message: with id 42 the text grows from
// 18 to 19 characters.
static_assert(Length(kTabNotFoundPattern) == 18);
inline constexpr char kAllFramesWithIds[] =
    "'allFrames' cannot be combined with 'frameIds' or 'documentIds' in one "
    "target.";
static_assert(Length(kAllFramesWithIds) == 78);
inline constexpr char kFrameAndDocumentIds[] =
    "Use either 'frameIds' or 'documentIds', not both.";
static_assert(Length(kFrameAndDocumentIds) == 49);
inline constexpr char kBadDocumentIdPattern[] = "Not a document id: \"*\"";
static_assert(Length(kBadDocumentIdPattern) == 22);
inline constexpr char kDocumentNotInTabPattern[] =
    "Document \"*\" is not a document of tab *.";
static_assert(Length(kDocumentNotInTabPattern) == 40);
// The sentence fixes the order of the places, frame first and tab second: 7 and 3 give "Frame 7 is
// not one of tab 3's frames." Swapped arguments would still read well and be wrong.
inline constexpr char kFrameNotFoundPattern[] =
    "Frame * is not one of tab *'s frames.";
static_assert(Length(kFrameNotFoundPattern) == 37);
inline constexpr char kPageAccessPattern[] =
    "No host permission for the page at \"*\": the extension's manifest must "
    "request access to that host.";
static_assert(Length(kPageAccessPattern) == 98);
inline constexpr char kCannotAccessPage[] =
    "Cannot access contents of the page. Extension manifest must request "
    "permission to access the respective host.";
static_assert(Length(kCannotAccessPage) == 109);

// Code injected into a tab.
inline constexpr char kTabFrameNotFoundPattern[] =
    "No frame with id * in tab *.";
inline constexpr char kAboutPageAccessPattern[] =
    "Cannot reach \"*\" of origin \"*\": the extension needs host access to "
    "that origin, and the details need matchAboutBlank turned on.";
static_assert(Length(kAboutPageAccessPattern) == 127);
inline constexpr char kCodeAndFile[] =
    "Code and file should not be specified at the same time in the second "
    "argument.";
inline constexpr char kNoCodeOrFile[] = "No source code or file specified.";
// A file the extension named that is not one of its own readable files.
inline constexpr char kCouldNotLoadFilePattern[] = "Could not load file: '*'.";

// Scripts run in chosen frames.
inline constexpr char kFuncAndFunction[] =
    "'func' and its older name, 'function', cannot both be set in one call.";
static_assert(Length(kFuncAndFunction) == 70);
inline constexpr char kFuncOrFiles[] =
    "Exactly one of 'func' and 'files' must be specified";
static_assert(Length(kFuncOrFiles) == 51);
inline constexpr char kArgsWithFiles[] =
    "'args' can only be passed along with 'func'.";
static_assert(Length(kArgsWithFiles) == 44);
inline constexpr char kArgumentNotSerializable[] =
    "An argument does not serialize.";
static_assert(Length(kArgumentNotSerializable) == 31);
// The function's source, then its arguments joined by the separator.
inline constexpr char kFunctionCallPattern[] = "((*)(*))";
// The inner parentheses make the source an expression that the second pair calls. Source `(a, b)
// => a + b` with 1 and 2 gives `(((a, b) => a + b)(1,2))`; without arguments the second pair stays
// empty.
static_assert(Length(kFunctionCallPattern) == 8);
inline constexpr char kArgumentSeparator[] = ",";
static_assert(Length(kArgumentSeparator) == 1);
inline constexpr int kArgumentNestingLimit = 200;

// Style sheets inserted into and removed from chosen frames.
inline constexpr char kCssOrFiles[] =
    "Exactly one of 'css' and 'files' must be specified.";
// The same length as `kFuncOrFiles`: 'css' is one character shorter than 'func', and the full stop
// here makes up for it.
static_assert(Length(kCssOrFiles) == 51);

// Content scripts registered at run time; '*' stands for the script's id.
inline constexpr char kRegisterContentScripts[] =
    "scripting.registerContentScripts";
inline constexpr char kGetRegisteredContentScripts[] =
    "scripting.getRegisteredContentScripts";
inline constexpr char kUpdateContentScripts[] =
    "scripting.updateContentScripts";
inline constexpr char kUnregisterContentScripts[] =
    "scripting.unregisterContentScripts";
inline constexpr char kDuplicateScriptIdPattern[] = "Script id '*' is taken.";
static_assert(Length(kDuplicateScriptIdPattern) == 23);
inline constexpr char kEmptyMatchesPattern[] =
    "Script '*' has no 'matches': give it at least one pattern.";
inline constexpr char kUnknownScriptIdPattern[] =
    "No script with id '*' is registered: there is none to update";
// The 60 is without a closing full stop; adding one would make it 61 and stop the build.
static_assert(Length(kUnknownScriptIdPattern) == 60);

}  // namespace vireo::extension_api_names

#endif  // SRC_EXTENSIONS_EXTENSION_API_NAMES_H_
