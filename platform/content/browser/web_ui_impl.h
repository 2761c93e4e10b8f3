#ifndef PLATFORM_CONTENT_BROWSER_WEB_UI_IMPL_H_
#define PLATFORM_CONTENT_BROWSER_WEB_UI_IMPL_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/blink/public/common/web_ui/web_ui_host_ipc.h"
#include "platform/content/public/browser/web_ui.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/network/public/mojom/url_loader.h"

namespace content {

class BrowserContext;
class RenderFrameHost;

// The built-in page of one navigation, then of the document it committed:
// its controller, handlers and the channel its document's script messages
// over. A message counts only while the frame it committed in still shows
// a document of the page's own origin.
class WebUIImpl : public WebUI, public blink::mojom::WebUiHost {
 public:
  // Whether a registered factory takes `url` as a built-in page.
  static bool IsWebUIURL(BrowserContext* browser_context, const GURL& url);
  // The page for `url` with the controller of the first factory that takes
  // it; null when none makes one.
  static std::unique_ptr<WebUIImpl> CreateForURL(WebContents* contents,
                                                 const GURL& url);

  WebUIImpl(WebContents* contents, const GURL& url);
  WebUIImpl(const WebUIImpl&) = delete;
  WebUIImpl& operator=(const WebUIImpl&) = delete;
  ~WebUIImpl() override;

  // The frame that committed the page's document.
  void set_frame_host(RenderFrameHost* frame_host) { frame_host_ = frame_host; }
  void BindHost(mojo::PendingReceiver<blink::mojom::WebUiHost> receiver);

  // WebUI:
  WebContents* GetWebContents() override { return contents_; }
  const GURL& GetURL() const override { return url_; }
  void AddMessageHandler(std::unique_ptr<WebUIMessageHandler> handler) override;
  void RegisterMessageCallback(std::string_view message,
                               MessageCallback callback) override;
  void CallJavascriptFunctionUnsafe(
      std::string_view function_name,
      const std::vector<base::Value>& args) override;
  void ProcessWebUIMessage(const GURL& source_url,
                           const std::string& message,
                           const base::Value::List& args) override;
  void AddRequestableHost(std::string_view host) override {
    requestable_hosts_.emplace(host);
  }
  const std::set<std::string, std::less<>>& GetRequestableHosts()
      const override {
    return requestable_hosts_;
  }

  // blink::mojom::WebUiHost:
  void Send(const std::string& message, const std::string& args_json) override;

 private:
  WebContents* const contents_;  // Outlives the page.
  const GURL url_;
  RenderFrameHost* frame_host_ = nullptr;  // Owns the page once committed.
  std::unique_ptr<WebUIController> controller_;
  std::vector<std::unique_ptr<WebUIMessageHandler>> handlers_;
  std::map<std::string, MessageCallback, std::less<>> callbacks_;
  mojo::ReceiverSet<blink::mojom::WebUiHost> receivers_;
  std::set<std::string, std::less<>> requestable_hosts_;
};

// Serves the data sources of `browser_context` to documents of the
// built-in page `page_url`: requests of another scheme, or of a host that
// is neither the page's nor one of `requestable_hosts`, fail.
mojo::PendingRemote<network::mojom::URLLoaderFactory>
CreateWebUIURLLoaderFactory(
    BrowserContext* browser_context,
    const GURL& page_url,
    std::set<std::string, std::less<>> requestable_hosts = {});

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_WEB_UI_IMPL_H_
