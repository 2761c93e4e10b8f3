/*
 * Serves the messages that an accessibility page sends from its script to the browser.
 * RegisterMessages ties message names to methods, and each method that takes arguments checks
 * their count and types before it acts, dropping a malformed message without an answer. Mode
 * changes go to one page's contents or to the process-wide state, and the API type goes to the
 * callback given at construction. Requests for trees and recordings are answered at once through
 * CallJavascriptFunction, with a fixed error or an empty result.
 */
#include "platform/content/public/browser/accessibility_page_handler.h"

#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/browser_accessibility_state.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"

namespace content {
namespace {

constexpr char kPagesUnavailable[] = "Page trees are not available.";
constexpr char kEventsUnavailable[] = "Page events are not recorded.";

// One flag of the page's, as a number with one bit set.
std::optional<uint64_t> PageFlag(const base::Value& value) {
  // Zero has no bit set and a negative number would turn into a huge unsigned one, so both are
  // refused before the cast.
  if (!value.is_int() || value.GetInt() <= 0) {
    return std::nullopt;
  }
  const auto flag = static_cast<uint64_t>(value.GetInt());
  // Clearing the lowest set bit leaves zero only for a single flag: 4 & 3 is 0 and passes, while 6
  // & 5 is 4 and is refused. The flag must also be among those the page may change.
  if ((flag & (flag - 1)) != 0 ||
      (flag & accessibility_page::kPageFlags) == 0) {
    return std::nullopt;
  }
  return flag;
}

// The contents of `browser_context` whose main frame is (process, routing).
WebContents* FindPage(BrowserContext* browser_context,
                      int process_id,
                      int routing_id) {
  // Only primary main frames are compared, so the ids of a subframe find nothing. The context test
  // keeps a page from reaching contents of another browser context.
  for (WebContents* contents : WebContents::GetAllWebContents()) {
    RenderFrameHost* main = contents->GetPrimaryMainFrame();
    if (contents->GetBrowserContext() == browser_context && main &&
        main->GetProcess() && main->GetProcess()->GetID() == process_id &&
        main->GetRoutingID() == routing_id) {
      return contents;
    }
  }
  return nullptr;
}

}  // namespace

AccessibilityPageMessageHandler::AccessibilityPageMessageHandler(
    BrowserContext* browser_context,
    StoreApiTypeCallback store_api_type)
    : browser_context_(browser_context),
      store_api_type_(std::move(store_api_type)) {}

AccessibilityPageMessageHandler::~AccessibilityPageMessageHandler() = default;

void AccessibilityPageMessageHandler::RegisterMessages() {
  RegisterPageMessages();
}

void AccessibilityPageMessageHandler::RegisterPageMessages() {
  using namespace accessibility_page;
  using Self = AccessibilityPageMessageHandler;
  RegisterPageMessage(kTogglePageModeMessage, &Self::TogglePageMode);
  RegisterPageMessage(kSetProcessFlagMessage, &Self::SetProcessFlag);
  RegisterPageMessage(kSetApiTypeMessage, &Self::SetApiType);
  RegisterPageMessage(kStartRecordingMessage, &Self::StartRecording);
  RegisterPageMessage(kStopRecordingMessage, &Self::StopRecording);
  RegisterPageMessage(kPageTreeMessage, &Self::RequestPageTree);
}

void AccessibilityPageMessageHandler::RegisterPageMessage(
    std::string_view message,
    void (AccessibilityPageMessageHandler::*method)(const base::Value::List&)) {
  // The callbacks hold a raw pointer to this handler, so it must live for as long as they can run.
  web_ui()->RegisterMessageCallback(
      message, base::BindRepeating(method, base::Unretained(this)));
}

void AccessibilityPageMessageHandler::TogglePageMode(
    const base::Value::List& args) {
  // The arguments are process id, routing id, flag and the wanted state. The size test comes first
  // because the later tests index into the list; args[2] is left to PageFlag.
  if (args.size() != 4 || !args[0].is_int() || !args[1].is_int() ||
      !args[3].is_bool()) {
    return;
  }
  const std::optional<uint64_t> flag = PageFlag(args[2]);
  WebContents* contents =
      FindPage(browser_context_, args[0].GetInt(), args[1].GetInt());
  if (!flag || !contents) {
    return;
  }
  const uint64_t mode = contents->GetAccessibilityMode();
  // Only the one bit changes. With mode 5 and flag 4, switching off gives 1, and switching on
  // leaves 5.
  contents->SetAccessibilityMode(args[3].GetBool() ? mode | *flag
                                                   : mode & ~*flag);
}

void AccessibilityPageMessageHandler::SetProcessFlag(
    const base::Value::List& args) {
  BrowserAccessibilityState* state = BrowserAccessibilityState::GetInstance();
  // Nothing changes while the state forbids mode changes, even if the message is well formed.
  if (args.size() != 2 || !args[1].is_bool() ||
      !state->AreModeChangesAllowed()) {
    return;
  }
  if (const std::optional<uint64_t> flag = PageFlag(args[0])) {
    state->SetProcessModeFlags(*flag, args[1].GetBool());
  }
}

void AccessibilityPageMessageHandler::SetApiType(
    const base::Value::List& args) {
  if (args.size() != 1 || !args[0].is_string()) {
    return;
  }
  // The page's string is used only for comparison: the callback runs with an entry of the
  // supported list, and an unknown type is ignored.
  for (const std::string& type :
       BrowserAccessibilityState::GetSupportedApiTypes()) {
    if (type == args[0].GetString()) {
      store_api_type_.Run(type);
      return;
    }
  }
}

void AccessibilityPageMessageHandler::StartRecording(
    const base::Value::List& /*args*/) {
  // Script has to be allowed before CallJavascriptFunction may be used, so this comes first here
  // and in the other answering methods.
  AllowJavascript();
  std::vector<base::Value> answer;
  answer.emplace_back(base::Value::Dict().Set("error", kEventsUnavailable));
  CallJavascriptFunction(accessibility_page::kEventsAnswerFunction, answer);
}

void AccessibilityPageMessageHandler::StopRecording(
    const base::Value::List& /*args*/) {
  AllowJavascript();
  std::vector<base::Value> answer;
  answer.emplace_back(base::Value::Dict().Set("events", ""));
  CallJavascriptFunction(accessibility_page::kEventsAnswerFunction, answer);
}

void AccessibilityPageMessageHandler::RequestPageTree(
    const base::Value::List& args) {
  if (args.size() != 1 || !args[0].is_dict()) {
    return;
  }
  const base::Value::Dict& request = args[0].GetDict();
  const std::optional<int> process_id = request.FindInt("processId");
  const std::optional<int> routing_id = request.FindInt("routingId");
  const std::string* request_type = request.FindString("requestType");
  if (!process_id || !routing_id || !request_type) {
    return;
  }
  AllowJavascript();
  std::vector<base::Value> answer;
  // The request type goes back as the first argument and the ids inside the second, so the page
  // can match the answer to what it asked.
  answer.emplace_back(*request_type);
  answer.emplace_back(base::Value::Dict()
                          .Set("processId", *process_id)
                          .Set("routingId", *routing_id)
                          .Set("type", "page")
                          .Set("error", kPagesUnavailable));
  CallJavascriptFunction(accessibility_page::kTreeAnswerFunction, answer);
}

}  // namespace content
