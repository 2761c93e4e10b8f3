#ifndef SRC_WINDOW_ACCESSIBILITY_UI_H_
#define SRC_WINDOW_ACCESSIBILITY_UI_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/accessibility_page_handler.h"
#include "platform/content/public/browser/web_ui.h"

namespace content {
class BrowserContext;
}

namespace vireo {

// The accessibility page's controller: its data source (the page's
// documents and its data document) and its message handler, made for the
// browser context of the page's contents.
class AccessibilityUi : public content::WebUIController {
 public:
  // The data document's path on the page's host.
  static constexpr char kDataPath[] = "current-data.json";

  explicit AccessibilityUi(content::WebUI* web_ui);
  ~AccessibilityUi() override;

  // Whether the data source answers `path` with the data document.
  static bool ShouldHandleRequest(const std::string& path);
  // The data document of `browser_context` as JSON: the process's mode
  // now and as it was when the page was made (`creation_mode`), the API
  // types, the context's pages and the application's windows.
  static std::string BuildPageData(content::BrowserContext* browser_context,
                                   uint64_t creation_mode);
  // The document's object, before it is written.
  static base::Value::Dict BuildPageDataDict(
      content::BrowserContext* browser_context,
      uint64_t creation_mode);
};

// The accessibility page's messages: the engine's, and the tree of one of
// the application's windows.
class AccessibilityPageHandler
    : public content::AccessibilityPageMessageHandler {
 public:
  // [{requestType, filterAllowed, filterAllowedEmpty, filterDenied, id}].
  static constexpr char kWindowTreeMessage[] = "requestViewTreeText";

  explicit AccessibilityPageHandler(content::BrowserContext* browser_context);
  ~AccessibilityPageHandler() override;

  // The page's request, or none when it is not one the page sends.
  struct TreeRequest {
    std::string request_type;
    std::string allow;
    std::string allow_empty;
    std::string deny;
    int window_id = 0;
  };
  static std::optional<TreeRequest> ReadTreeRequest(
      const base::Value::List& args);
  // A page-tree request: the filters and type as above, the page by its
  // main frame's (processId, routingId) in `process_id`, `routing_id`.
  struct PageTreeRequest {
    TreeRequest tree;
    int process_id = 0;
    int routing_id = 0;
  };
  static std::optional<PageTreeRequest> ReadPageTreeRequest(
      const base::Value::List& args);

 protected:
  // content::AccessibilityPageMessageHandler:
  void RegisterPageMessages() override;

 private:
  void AnswerWindowTreeRequest(const base::Value::List& args);
  // Asks the page's renderer for its tree while the accessibility mode
  // covers pages.
  void AnswerPageTreeRequest(const base::Value::List& args);
  void SendTreeAnswer(const std::string& request_type,
                      base::Value::Dict result);

  base::WeakPtrFactory<AccessibilityPageHandler> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_WINDOW_ACCESSIBILITY_UI_H_
