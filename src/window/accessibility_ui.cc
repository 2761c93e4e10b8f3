/*
 * Serves the accessibility page and answers its messages. The controller's constructor sets up the
 * data source, whose one dynamic path returns a JSON snapshot of modes, API types, pages and
 * windows, rebuilt for each request, and then adds the message handler. The handler checks a tree
 * request in full before it allows JavaScript or looks anything up. Window trees are answered
 * within the call, while page trees come through a callback that may outlive the handler and so
 * holds it weakly. Both kinds reach the same page function as a request type followed by a result.
 */
#include "src/window/accessibility_ui.h"

#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/browser_accessibility_state.h"
#include "platform/content/public/browser/page_accessibility_tree.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_ui_data_source.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"
#include "src/common/accessibility_page.h"
#include "src/window/accessibility_tree.h"

namespace vireo {
namespace {

namespace names = browser_context_names;
namespace page = content::accessibility_page;

constexpr char kSourceName[] = "accessibility";
static_assert(std::string_view(kSourceName).size() == 13);
static_assert(std::string_view(AccessibilityUi::kDataPath).size() == 17);
static_assert(std::string_view(AccessibilityPageHandler::kWindowTreeMessage)
                  .size() == 19);

// Trusted types only through the page's two policies.
constexpr char kTrustedTypesPolicy[] =
    "trusted-types vireo-window-html vireo-sanitize-html;";
static_assert(std::string_view(kTrustedTypesPolicy).size() == 52);

constexpr content::WebUIDataSource::ResourcePath kResources[] = {
    {"accessibility.css", kAccessibilityPageStyleResource},
    {"accessibility.js", kAccessibilityPageScriptResource},
    {"index.html", kAccessibilityPageHtmlResource},
};

// The mode flags the document reports, by bit, under the names the
// application's accessibility features have.
struct ModeFlag {
  // A shift count, not a mask: bit 3 is the mode value 8.
  int bit;
  // Used directly as the member name in the page's data.
  const char* name;
};
constexpr ModeFlag kNativeApis{0, "nativeAPIs"};
constexpr ModeFlag kWebContents{1, "webContents"};
constexpr ModeFlag kInlineTextBoxes{2, "inlineTextBoxes"};
constexpr ModeFlag kExtendedProperties{3, "extendedProperties"};
constexpr ModeFlag kHtml{4, "html"};
constexpr ModeFlag kPdfPrinting{7, "pdfPrinting"};
constexpr ModeFlag kScreenReader{10, "screenReader"};

constexpr char kCreationModeMember[] = "creationMode";
constexpr char kDetailLevelMember[] = "treeDetailText";
constexpr char kDetailedTreesMember[] = "detailedTreesEnabled";
static_assert(std::string_view(kDetailLevelMember).size() == 14);
static_assert(std::string_view(kDetailedTreesMember).size() == 20);
constexpr char kApiTypesMember[] = "supportedApiTypes";
constexpr char kApiTypeMember[] = "apiType";
constexpr char kModeChangesBlockedMember[] = "modeChangesBlocked";
constexpr char kNoPlatformMember[] = "platformMissing";
constexpr char kPagesMember[] = "pages";
constexpr char kWindowsMember[] = "windows";
constexpr char kPageType[] = "page";
constexpr char kTypeMember[] = "type";

// The request types the page sends.
constexpr char kCopyTreeRequest[] = "copyTree";
constexpr char kShowTreeRequest[] = "showOrRefreshTree";
static_assert(std::string_view(kShowTreeRequest).size() == 17);
constexpr char kRequestTypeMember[] = "requestType";
constexpr char kAllowMember[] = "filterAllowed";
constexpr char kAllowEmptyMember[] = "filterAllowedEmpty";
constexpr char kDenyMember[] = "filterDenied";
constexpr char kWindowIdMember[] = "id";
static_assert(std::string_view(kAllowMember).size() == 13);
static_assert(std::string_view(kAllowEmptyMember).size() == 18);
static_assert(std::string_view(kDenyMember).size() == 12);

constexpr char kProcessIdMember[] = "processId";
constexpr char kRoutingIdMember[] = "routingId";
constexpr char kTreeMember[] = "tree";
constexpr char kErrorMember[] = "error";
constexpr char kPageGone[] = "Page no longer exists.";
constexpr char kPageTreesOff[] = "Accessibility is off for pages.";
static_assert(std::string_view(kPageGone).size() <= 31);
static_assert(std::string_view(kPageTreesOff).size() <= 31);

// Shifts the flag down to the lowest bit and tests it. With mode 10, bit 3 gives 10 >> 3 = 1, so
// true; bit 2 gives 2, whose lowest bit is 0, so false. The bit must stay below 64.
bool HasBit(uint64_t mode, const ModeFlag& flag) {
  return (mode >> flag.bit) & 1u;
}

// The URL of the page's icon: its first favicon, else its first icon of
// another kind; empty without one.
std::string FaviconUrlOf(content::RenderFrameHost* main) {
  const std::vector<content::FaviconURL>& icons = main->favicon_urls();
  for (const content::FaviconURL& icon : icons) {
    if (icon.icon_type == content::FaviconURL::IconType::kFavicon &&
        icon.icon_url.is_valid()) {
      return icon.icon_url.spec();
    }
  }
  // Reached only when no favicon had a valid URL, so the kind no longer needs testing; invalid
  // URLs are still passed over.
  for (const content::FaviconURL& icon : icons) {
    if (icon.icon_url.is_valid()) {
      return icon.icon_url.spec();
    }
  }
  return std::string();
}

// The tree text of a page's nodes: one line per node, two "+" per level,
// then the properties the filters keep.
std::string RenderPageTreeText(
    const std::vector<content::PageAccessibilityNode>& nodes,
    const std::vector<accessibility_tree::PropertyFilter>& filters) {
  std::string text;
  for (const content::PageAccessibilityNode& node : nodes) {
    // The nodes come as a flat list that carries each depth, so no recursion is needed; the lines
    // follow the list's order.
    text.append(2 * static_cast<size_t>(node.depth), '+');
    for (const std::string& property : node.properties) {
      if (accessibility_tree::MatchesPropertyFilters(filters, property)) {
        text += property + " ";
      }
    }
    // Ends the line even if no property was kept, so the lines still match the nodes one to one.
    text += "\n";
  }
  return text;
}

// The context's pages with a live main frame, in the engine's order.
base::Value::List BuildPageList(content::BrowserContext* browser_context,
                                uint64_t mode) {
  base::Value::List pages;
  for (content::WebContents* contents :
       content::WebContents::GetAllWebContents()) {
    content::RenderFrameHost* main = contents->GetPrimaryMainFrame();
    // The null test has to come first, as the next one calls into the frame. Contents without a
    // delegate, being destroyed or of another context are left out as well.
    if (!main || !main->IsRenderFrameLive() || !contents->GetDelegate() ||
        contents->IsBeingDestroyed() ||
        contents->GetBrowserContext() != browser_context) {
      continue;
    }
    base::Value::Dict entry;
    // This id and the routing id are the pair by which AnswerPageTreeRequest finds the page again.
    entry.Set("processId", main->GetProcess()->GetID());
    entry.Set("routingId", main->GetRoutingID());
    entry.Set("url", contents->GetLastCommittedURL().spec());
    entry.Set("title", accessibility_tree::EscapeForPage(
                           base::UTF16ToUTF8(contents->GetTitle())));
    // No process handle is asked for.
    entry.Set("pid", 0);
    // Shown as markup, like the title.
    entry.Set("faviconUrl",
              accessibility_tree::EscapeForPage(FaviconUrlOf(main)));
    // Values have no 64-bit integer type; a double holds whole numbers exactly up to 2^53.
    entry.Set("a11yMode",
              static_cast<double>(contents->GetAccessibilityMode()));
    entry.Set("type", kPageType);
    // These flags come from the mode passed in, which is the process's, so they are equal for all
    // entries. The page's own mode is the number above.
    for (const ModeFlag* flag :
         {&kNativeApis, &kExtendedProperties, &kScreenReader, &kWebContents}) {
      entry.Set(flag->name, HasBit(mode, *flag));
    }
    pages.Append(std::move(entry));
  }
  return pages;
}

// Null when the context is not registered, so callers must test the result. The cast itself checks
// nothing; the registration test has to pass before the context is used.
PrefService* PrefsOf(content::BrowserContext* browser_context) {
  auto* context = static_cast<AppBrowserContext*>(browser_context);
  return AppBrowserContext::IsRegistered(context) ? context->prefs() : nullptr;
}

// Handed to the base message handler as a callback. Without prefs the choice is dropped silently;
// otherwise BuildPageDataDict reads it back for the next snapshot.
void StoreApiType(content::BrowserContext* browser_context,
                  const std::string& api_type) {
  if (PrefService* prefs = PrefsOf(browser_context)) {
    prefs->SetString(names::kAccessibilityApiType, api_type);
  }
}

}  // namespace

AccessibilityUi::AccessibilityUi(content::WebUI* web_ui)
    : content::WebUIController(web_ui) {
  content::BrowserContext* browser_context =
      web_ui->GetWebContents()->GetBrowserContext();
  content::WebUIDataSource* source =
      content::WebUIDataSource::CreateAndAdd(browser_context, kSourceName);
  source->UseStringsJs();
  source->AddResourcePaths(kResources, std::size(kResources));
  source->SetDefaultResource(kAccessibilityPageHtmlResource);
  // Read once, here, and bound into the callback below, so each later snapshot can be compared
  // with the mode in force when the page was opened.
  const uint64_t creation_mode =
      content::BrowserAccessibilityState::GetInstance()->GetAccessibilityMode();
  // The first callback decides which paths the second one answers; the others are served from the
  // resources above. The context is bound as a raw pointer and must outlive these callbacks.
  source->SetRequestFilter(
      base::BindRepeating(&AccessibilityUi::ShouldHandleRequest),
      base::BindRepeating(
          [](content::BrowserContext* browser_context, uint64_t creation_mode,
             const std::string& /*path*/,
             content::WebUIDataSource::GotDataCallback callback) {
            std::move(callback).Run(
                BuildPageData(browser_context, creation_mode));
          },
          browser_context, creation_mode));
  // Replaces the source's own value for this directive. A policy created by the page's script
  // under a name not listed here is refused by the browser.
  source->OverrideContentSecurityPolicy(content::CspDirective::kTrustedTypes,
                                        kTrustedTypesPolicy);
  // The web UI takes ownership of the handler.
  web_ui->AddMessageHandler(
      std::make_unique<AccessibilityPageHandler>(browser_context));
}

AccessibilityUi::~AccessibilityUi() = default;

// static
bool AccessibilityUi::ShouldHandleRequest(const std::string& path) {
  // An exact comparison: a path with anything added to it is not answered with data.
  return path == kDataPath;
}

// static
base::Value::Dict AccessibilityUi::BuildPageDataDict(
    content::BrowserContext* browser_context,
    uint64_t creation_mode) {
  content::BrowserAccessibilityState* state =
      content::BrowserAccessibilityState::GetInstance();
  // The mode and the permission are read once, so all members built from them agree within one
  // snapshot.
  const uint64_t mode = state->GetAccessibilityMode();
  const bool allowed = state->AreModeChangesAllowed();
  base::Value::Dict data;
  for (const ModeFlag* flag :
       {&kNativeApis, &kWebContents, &kInlineTextBoxes, &kExtendedProperties,
        &kScreenReader, &kHtml, &kPdfPrinting}) {
    data.Set(flag->name, HasBit(mode, *flag));
  }
  base::Value::Dict at_creation;
  for (const ModeFlag* flag :
       {&kNativeApis, &kWebContents, &kInlineTextBoxes, &kExtendedProperties}) {
    // True only if changes are allowed and the flag is set both now and at creation. With creation
    // mode 3 and current mode 1, nativeAPIs is true and webContents false.
    at_creation.Set(flag->name, allowed && HasBit(mode, *flag) &&
                                    HasBit(creation_mode, *flag));
  }
  // Unlike the four flags above, this one does not look at the current mode: if bit 4 was set at
  // creation and cleared since, the member is still true while changes are allowed.
  at_creation.Set(kHtml.name, allowed && HasBit(creation_mode, kHtml));
  data.Set(kCreationModeMember, std::move(at_creation));
  const int level = state->GetDetailLevel();
  data.Set(kDetailLevelMember,
           content::BrowserAccessibilityState::DetailLevelText(level));
  // Level 1 gives false, level 2 and above true.
  data.Set(kDetailedTreesMember, level >= 2);
  base::Value::List types;
  // The default stands unless the loop below finds the stored choice among the supported types, so
  // a stored type that this platform does not offer is never reported as selected.
  std::string selected = content::BrowserAccessibilityState::DefaultApiType();
  PrefService* prefs = PrefsOf(browser_context);
  const std::string chosen =
      prefs ? prefs->GetString(names::kAccessibilityApiType) : std::string();
  for (const std::string& type :
       content::BrowserAccessibilityState::GetSupportedApiTypes()) {
    if (type == chosen) {
      selected = type;
    }
    types.Append(type);
  }
  data.Set(kApiTypesMember, std::move(types));
  data.Set(kApiTypeMember, selected);
  data.Set(kModeChangesBlockedMember, !allowed);
  data.Set(kNoPlatformMember, !state->HasPlatformSupport());
  data.Set(kPagesMember, BuildPageList(browser_context, mode));
  data.Set(kWindowsMember, accessibility_tree::BuildWindowList());
  return data;
}

// static
std::string AccessibilityUi::BuildPageData(
    content::BrowserContext* browser_context,
    uint64_t creation_mode) {
  std::string json;
  // The writer reports failure through its result. Whatever it had written by then is discarded,
  // so the caller gets either whole JSON or an empty string.
  if (!base::JSONWriter::Write(
          base::Value(BuildPageDataDict(browser_context, creation_mode)),
          &json)) {
    json.clear();
  }
  return json;
}

// The context is bound as a raw pointer into the callback that stores the API type, so it must
// outlive this handler.
AccessibilityPageHandler::AccessibilityPageHandler(
    content::BrowserContext* browser_context)
    : content::AccessibilityPageMessageHandler(
          browser_context,
          base::BindRepeating(&StoreApiType, browser_context)) {}

AccessibilityPageHandler::~AccessibilityPageHandler() = default;

void AccessibilityPageHandler::RegisterPageMessages() {
  using Self = AccessibilityPageHandler;
  RegisterPageMessage(page::kTogglePageModeMessage, &Self::TogglePageMode);
  RegisterPageMessage(page::kSetProcessFlagMessage, &Self::SetProcessFlag);
  RegisterPageMessage(page::kSetApiTypeMessage, &Self::SetApiType);
  RegisterPageMessage(page::kStartRecordingMessage, &Self::StartRecording);
  // The callback holds a bare pointer to this handler. That relies on the web UI, which owns the
  // handler, not running it after the handler is destroyed. The same holds for the page tree
  // message below.
  web_ui()->RegisterMessageCallback(
      kWindowTreeMessage,
      base::BindRepeating(&AccessibilityPageHandler::AnswerWindowTreeRequest,
                          base::Unretained(this)));
  RegisterPageMessage(page::kStopRecordingMessage, &Self::StopRecording);
  web_ui()->RegisterMessageCallback(
      page::kPageTreeMessage,
      base::BindRepeating(&AccessibilityPageHandler::AnswerPageTreeRequest,
                          base::Unretained(this)));
}

// static
std::optional<AccessibilityPageHandler::TreeRequest>
AccessibilityPageHandler::ReadTreeRequest(const base::Value::List& args) {
  // Only the first argument is read; further ones are ignored.
  if (args.empty() || !args[0].is_dict()) {
    return std::nullopt;
  }
  const base::Value::Dict& dict = args[0].GetDict();
  // The lookups give pointers into the arguments, null for a member that is missing or not a
  // string. They are valid only as long as the arguments are.
  const std::string* type = dict.FindString(kRequestTypeMember);
  const std::string* allow = dict.FindString(kAllowMember);
  const std::string* allow_empty = dict.FindString(kAllowEmptyMember);
  const std::string* deny = dict.FindString(kDenyMember);
  const std::optional<int> id = dict.FindInt(kWindowIdMember);
  // The null test on the type must stay ahead of the comparisons, which dereference it. An unknown
  // request type is refused like a missing member.
  if (!type || (*type != kCopyTreeRequest && *type != kShowTreeRequest) ||
      !allow || !allow_empty || !deny || !id) {
    return std::nullopt;
  }
  // The limit applies to each text separately and counts bytes: 4999 passes and 5000 refuses the
  // whole request.
  for (const std::string* text : {allow, allow_empty, deny}) {
    if (text->size() > accessibility_tree::kLongestFilterText) {
      return std::nullopt;
    }
  }
  // Copies the strings, so the request no longer depends on the arguments.
  return TreeRequest{*type, *allow, *allow_empty, *deny, *id};
}

void AccessibilityPageHandler::AnswerWindowTreeRequest(
    const base::Value::List& args) {
  // A request the page would not send is ignored.
  std::optional<TreeRequest> request = ReadTreeRequest(args);
  if (!request) {
    return;
  }
  // Has to precede CallJavascriptFunction, which requires JavaScript to be allowed. It comes after
  // the check, so a malformed message does not change the handler's state.
  AllowJavascript();
  std::vector<base::Value> answer;
  answer.emplace_back(request->request_type);
  // An unknown window id is still answered, with an error member in place of the tree.
  answer.emplace_back(accessibility_tree::AnswerWindowTreeRequest(
      request->window_id,
      accessibility_tree::SplitFilterTexts(request->allow, request->allow_empty,
                                           request->deny)));
  CallJavascriptFunction(page::kTreeAnswerFunction, answer);
}

}  // namespace vireo

namespace vireo {

// static
std::optional<AccessibilityPageHandler::PageTreeRequest>
AccessibilityPageHandler::ReadPageTreeRequest(const base::Value::List& args) {
  if (args.empty() || !args[0].is_dict()) {
    return std::nullopt;
  }
  // The same members as a window's request, the page's ids for the id.
  base::Value::Dict dict = args[0].GetDict().Clone();
  // Both ids are needed to name a page, so a request with only one of them is refused.
  const std::optional<int> process_id = dict.FindInt(kProcessIdMember);
  const std::optional<int> routing_id = dict.FindInt(kRoutingIdMember);
  if (!process_id || !routing_id) {
    return std::nullopt;
  }
  // ReadTreeRequest insists on an integer id, which a page request need not have. The zero
  // satisfies it and replaces any id that was sent; AnswerPageTreeRequest does not read the
  // resulting window_id.
  dict.Set(kWindowIdMember, 0);
  // Wrapped in a list because ReadTreeRequest expects the arguments of a message. This way the
  // filter members and their length limit are checked in one place for both kinds of request.
  base::Value::List as_window;
  as_window.Append(std::move(dict));
  std::optional<TreeRequest> tree = ReadTreeRequest(as_window);
  if (!tree) {
    return std::nullopt;
  }
  return PageTreeRequest{std::move(*tree), *process_id, *routing_id};
}

void AccessibilityPageHandler::AnswerPageTreeRequest(
    const base::Value::List& args) {
  std::optional<PageTreeRequest> request = ReadPageTreeRequest(args);
  if (!request) {
    return;
  }
  // Done once for all the answers below, including the one sent later from the callback.
  AllowJavascript();
  base::Value::Dict result;
  // The ids are sent back in each answer, errors included, so that it names the page it belongs
  // to.
  result.Set(kProcessIdMember, request->process_id);
  result.Set(kRoutingIdMember, request->routing_id);
  result.Set(kTypeMember, kPageType);
  // Only a page of this context, by its live main frame.
  content::WebContents* page = nullptr;
  for (content::WebContents* contents :
       content::WebContents::GetAllWebContents()) {
    content::RenderFrameHost* main = contents->GetPrimaryMainFrame();
    // Routing ids are unique only within a process, so both ids must match. A page of another
    // context is treated as not found and gets the same error as a closed one.
    if (main && main->IsRenderFrameLive() &&
        contents->GetBrowserContext() == browser_context() &&
        main->GetProcess()->GetID() == request->process_id &&
        main->GetRoutingID() == request->routing_id) {
      page = contents;
      break;
    }
  }
  if (!page) {
    result.Set(kErrorMember, kPageGone);
    SendTreeAnswer(request->tree.request_type, std::move(result));
    return;
  }
  // A page's tree is kept only while the process's mode, or the page's
  // own, covers web contents.
  const uint64_t mode = content::BrowserAccessibilityState::GetInstance()
                            ->GetAccessibilityMode() |
                        page->GetAccessibilityMode();
  // The two modes are joined by OR, so either is enough: process mode 1 with page mode 2 gives 3,
  // which has bit 1 set.
  if (!HasBit(mode, kWebContents)) {
    result.Set(kErrorMember, kPageTreesOff);
    SendTreeAnswer(request->tree.request_type, std::move(result));
    return;
  }
  std::vector<accessibility_tree::PropertyFilter> filters =
      accessibility_tree::SplitFilterTexts(
          request->tree.allow, request->tree.allow_empty, request->tree.deny);
  // The tree may arrive after this method has returned, so the callback owns its request type,
  // result and filters instead of referring to the request.
  auto answer = base::BindOnce(
      [](base::WeakPtr<AccessibilityPageHandler> handler,
         std::string request_type, base::Value::Dict result,
         std::vector<accessibility_tree::PropertyFilter> filters,
         std::optional<std::vector<content::PageAccessibilityNode>> nodes) {
        // The handler may have been destroyed while the tree was being fetched; then there is
        // nobody to answer.
        if (!handler) {
          return;
        }
        // No nodes means that the fetch brought no tree, which is reported as a gone page. An
        // empty list, by contrast, is a valid tree with empty text.
        if (nodes) {
          result.Set(kTreeMember, RenderPageTreeText(*nodes, filters));
        } else {
          result.Set(kErrorMember, kPageGone);
        }
        handler->SendTreeAnswer(request_type, std::move(result));
      },
      weak_factory_.GetWeakPtr(), request->tree.request_type, result.Clone(),
      std::move(filters));
  // A false return is taken to mean that the callback will not run, so the error is sent from
  // here; if both happened, the page would get two answers. This path is why the callback was
  // given a clone of the result rather than the result itself.
  if (!content::RequestPageAccessibilityTree(page->GetPrimaryMainFrame(),
                                             std::move(answer))) {
    result.Set(kErrorMember, kPageGone);
    SendTreeAnswer(request->tree.request_type, std::move(result));
  }
}

// Sends the request type first and the result second, the same order that AnswerWindowTreeRequest
// uses, since both call the same page function. JavaScript must already be allowed;
// AnswerPageTreeRequest sees to that before its first call here.
void AccessibilityPageHandler::SendTreeAnswer(const std::string& request_type,
                                              base::Value::Dict result) {
  std::vector<base::Value> answer;
  answer.emplace_back(request_type);
  answer.emplace_back(std::move(result));
  CallJavascriptFunction(page::kTreeAnswerFunction, answer);
}

}  // namespace vireo
