#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_ACCESSIBILITY_PAGE_HANDLER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_ACCESSIBILITY_PAGE_HANDLER_H_

#include <string>
#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/web_ui.h"

namespace content {

class BrowserContext;

// The engine's messages of the accessibility page, by their place in the
// page's registration.
namespace accessibility_page {

// [process id, routing id, flags, on]: one page's mode flags.
inline constexpr char kTogglePageModeMessage[] = "togglePageTreeModes";
// [flag, on]: one of the process's mode flags.
inline constexpr char kSetProcessFlagMessage[] = "setGlobalMode";
// [API type]: the type the page shows trees as.
inline constexpr char kSetApiTypeMessage[] = "setApiTypeValue";
inline constexpr char kStartRecordingMessage[] = "startRecordingForPages";
inline constexpr char kStopRecordingMessage[] = "stopRecordingPages";
// [{processId, routingId, requestType}]: one page's tree.
inline constexpr char kPageTreeMessage[] = "requestWebContentsTreeText";
static_assert(std::string_view(kTogglePageModeMessage).size() == 19);
static_assert(std::string_view(kSetProcessFlagMessage).size() == 13);
static_assert(std::string_view(kSetApiTypeMessage).size() == 15);
static_assert(std::string_view(kStartRecordingMessage).size() == 22);
static_assert(std::string_view(kStopRecordingMessage).size() == 18);
static_assert(std::string_view(kPageTreeMessage).size() == 26);

// The page's functions the answers call.
inline constexpr char kTreeAnswerFunction[] = "accessibility.onTreeText";
static_assert(std::string_view(kTreeAnswerFunction).size() == 24);
inline constexpr char kEventsAnswerFunction[] = "accessibility.onEvents";

// The mode flags the page may switch for the process, and the pages'.
inline constexpr uint64_t kPageFlags = (1u << 0) | (1u << 1) | (1u << 2) |
                                       (1u << 3) | (1u << 4) | (1u << 7) |
                                       (1u << 10);

}  // namespace accessibility_page

// The engine's handler of the accessibility page: every message but the
// embedder's own. Acts only on pages of the browser context it was made
// for.
class AccessibilityPageMessageHandler : public WebUIMessageHandler {
 public:
  using StoreApiTypeCallback =
      base::RepeatingCallback<void(const std::string& api_type)>;

  AccessibilityPageMessageHandler(BrowserContext* browser_context,
                                  StoreApiTypeCallback store_api_type);
  ~AccessibilityPageMessageHandler() override;

  // WebUIMessageHandler:
  void RegisterMessages() final;

 protected:
  // Registers the page's messages with `web_ui()`, in the page's order.
  virtual void RegisterPageMessages();
  // Registers `message` to run `method` of this handler.
  void RegisterPageMessage(std::string_view message,
                           void (AccessibilityPageMessageHandler::*method)(
                               const base::Value::List&));

  void TogglePageMode(const base::Value::List& args);
  void SetProcessFlag(const base::Value::List& args);
  void SetApiType(const base::Value::List& args);
  void StartRecording(const base::Value::List& args);
  void StopRecording(const base::Value::List& args);
  void RequestPageTree(const base::Value::List& args);

  BrowserContext* browser_context() const { return browser_context_; }

 private:
  BrowserContext* const browser_context_;  // Outlives the page.
  const StoreApiTypeCallback store_api_type_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_ACCESSIBILITY_PAGE_HANDLER_H_
