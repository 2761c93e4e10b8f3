#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_UI_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_UI_H_

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/values.h"
#include "platform/network/url/gurl.h"

namespace content {

class WebContents;
class WebUIMessageHandler;

// The engine's side of one built-in page: the web contents it is shown in,
// the message handlers its script reaches and the calls back into it. Made
// for a navigation to a built-in page and kept by the frame that commits
// it, until its next document. UI thread.
class WebUI {
 public:
  using MessageCallback =
      base::RepeatingCallback<void(const base::Value::List&)>;

  virtual ~WebUI() = default;

  virtual WebContents* GetWebContents() = 0;
  // The URL the page was made for.
  virtual const GURL& GetURL() const = 0;
  virtual void AddMessageHandler(
      std::unique_ptr<WebUIMessageHandler> handler) = 0;
  // A later registration of `message` replaces an earlier one.
  virtual void RegisterMessageCallback(std::string_view message,
                                       MessageCallback callback) = 0;
  // Calls the page's function `function_name` (a dotted name) with `args`
  // in the page's main world; no answer is awaited. Nothing happens for a
  // name that is no dotted name or before the page committed.
  virtual void CallJavascriptFunctionUnsafe(
      std::string_view function_name,
      const std::vector<base::Value>& args) = 0;
  // A message of the page's script: runs its callback; an unregistered
  // message is dropped.
  virtual void ProcessWebUIMessage(const GURL& source_url,
                                   const std::string& message,
                                   const base::Value::List& args) = 0;
  // Lets the page's documents load the data sources of `host` under the
  // page's own scheme besides its own host's; no other page gains them.
  virtual void AddRequestableHost(std::string_view host) = 0;
  virtual const std::set<std::string, std::less<>>& GetRequestableHosts()
      const = 0;
};

// One group of a built-in page's messages. Calls into the page go only
// once the handler allowed them, as a page answers only after it asked.
class WebUIMessageHandler {
 public:
  WebUIMessageHandler() = default;
  WebUIMessageHandler(const WebUIMessageHandler&) = delete;
  WebUIMessageHandler& operator=(const WebUIMessageHandler&) = delete;
  virtual ~WebUIMessageHandler() = default;

  // Registers the handler's messages with `web_ui()`.
  virtual void RegisterMessages() = 0;

  void AllowJavascript() { javascript_allowed_ = true; }
  bool IsJavascriptAllowed() const { return javascript_allowed_; }
  // Nothing before `AllowJavascript`.
  void CallJavascriptFunction(std::string_view function_name,
                              const std::vector<base::Value>& args);

  WebUI* web_ui() const { return web_ui_; }
  void set_web_ui(WebUI* web_ui) { web_ui_ = web_ui; }

 private:
  WebUI* web_ui_ = nullptr;  // Owns the handler.
  bool javascript_allowed_ = false;
};

// The browser-side controller of a built-in page.
class WebUIController {
 public:
  explicit WebUIController(WebUI* web_ui) : web_ui_(web_ui) {}
  WebUIController(const WebUIController&) = delete;
  WebUIController& operator=(const WebUIController&) = delete;
  virtual ~WebUIController() = default;

  WebUI* web_ui() const { return web_ui_; }

 private:
  WebUI* const web_ui_;  // Owns the controller.
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_UI_H_
