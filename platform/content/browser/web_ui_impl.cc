/*
 * Runs built-in pages: it picks a controller for a URL, passes messages between the page's script
 * and its handlers, and serves the page's files. CreateForURL asks the registered factories in
 * turn and returns a WebUIImpl that owns the controller. Script messages arrive at Send, which
 * checks the frame's origin and parses the arguments before ProcessWebUIMessage runs the
 * registered callback; calls the other way are built as script text and run in the frame. Files
 * take a separate path, through a URL loader factory that asks WebUIDataSource for bytes and
 * streams them from Respond.
 */
#include "platform/content/browser/web_ui_impl.h"

#include <algorithm>
#include <utility>

#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_ui_controller_factory.h"
#include "platform/content/public/browser/web_ui_data_source.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/cpp/self_deleting_url_loader_factory.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

using network::mojom::URLLoaderClient;
using network::mojom::URLLoaderCompletionStatus;

// The main world of a document.
constexpr int32_t kMainWorld = 0;

// A dotted name of script identifiers: nothing else may enter the call.
bool IsDottedName(std::string_view name) {
  // True at the start and after each dot, where a letter, '_' or '$' must follow. "cr.on1" passes;
  // "1a", "a..b" and "a(b" are refused inside the loop.
  bool at_start = true;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        c == '_' || c == '$';
    const bool digit = c >= '0' && c <= '9';
    if (c == '.') {
      if (at_start) {
        return false;
      }
      at_start = true;
    } else if (letter || (digit && !at_start)) {
      at_start = false;
    } else {
      return false;
    }
  }
  // Still being at a start here means the name ended in a dot, as in "cr.".
  return !name.empty() && !at_start;
}

// Opaque origins match nothing here, not even themselves, so a page without a real origin fails
// each check built on this.
bool IsSameOrigin(const url::Origin& a, const url::Origin& b) {
  return !a.opaque() && !b.opaque() && a.Serialize() == b.Serialize();
}

// The remote is local, so the connection to the client closes on return, after the completion has
// been sent.
void Refuse(mojo::PendingRemote<URLLoaderClient> pending_client, int error) {
  mojo::Remote<URLLoaderClient> client(std::move(pending_client));
  client->OnComplete(URLLoaderCompletionStatus(error));
}

// Turns a data source's answer into a complete response: head, body, then status. It uses nothing
// of the source or the factory, so either may be gone by the time the bytes arrive.
void Respond(mojo::PendingRemote<URLLoaderClient> pending_client,
             const std::string& mime_type,
             const std::string& policy,
             std::optional<std::string> bytes) {
  mojo::Remote<URLLoaderClient> client(std::move(pending_client));
  if (!bytes) {
    client->OnComplete(URLLoaderCompletionStatus(net::ERR_FILE_NOT_FOUND));
    return;
  }
  mojo::MojoCreateDataPipeOptions options;
  // The pipe is made large enough for the whole body, as it is filled by a single write that
  // doesn't wait for the reader. A small body still gets the default capacity.
  options.capacity_num_bytes = static_cast<uint32_t>(
      std::max<size_t>(bytes->size(), mojo::kDefaultDataPipeCapacity));
  mojo::ScopedDataPipeProducerHandle producer;
  mojo::ScopedDataPipeConsumerHandle consumer;
  if (mojo::CreateDataPipe(&options, producer, consumer) !=
      mojo::MOJO_RESULT_OK) {
    client->OnComplete(
        URLLoaderCompletionStatus(net::ERR_INSUFFICIENT_RESOURCES));
    return;
  }
  auto head = std::make_unique<network::mojom::URLResponseHead>();
  head->headers =
      base::MakeRefCounted<net::HttpResponseHeaders>("HTTP/1.1 200 OK");
  head->headers->AddHeader("Content-Type", mime_type);
  if (!policy.empty()) {
    head->headers->AddHeader("Content-Security-Policy", policy);
  }
  head->mime_type = mime_type;
  head->charset = "utf-8";
  head->content_length = static_cast<int64_t>(bytes->size());
  client->OnReceiveResponse(std::move(head), std::move(consumer));
  // In and out parameter: WriteData replaces it with the count written, which is why the lengths
  // below are taken from the bytes again. An empty body skips the write and counts as written.
  size_t size = bytes->size();
  const bool written = size == 0 || producer.WriteData(bytes->data(), &size) ==
                                        mojo::MOJO_RESULT_OK;
  // Closing the producer is what tells the reader that the body has ended.
  producer.reset();
  URLLoaderCompletionStatus status(written ? net::OK : net::ERR_FAILED);
  if (written) {
    status.encoded_data_length = static_cast<int64_t>(bytes->size());
    status.encoded_body_length = status.encoded_data_length;
    status.decoded_body_length = status.encoded_data_length;
  }
  status.completion_time = base::TimeTicks::Now();
  client->OnComplete(status);
}

// Serves the subresource and document requests of one built-in page. The base class manages its
// lifetime by the connected pipes, so no one else holds or deletes it.
class WebUIURLLoaderFactory : public network::SelfDeletingURLLoaderFactory {
 public:
  WebUIURLLoaderFactory(
      mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver,
      const BrowserContext* context,
      url::Origin page_origin,
      std::set<std::string, std::less<>> requestable_hosts)
      : SelfDeletingURLLoaderFactory(std::move(receiver)),
        context_(std::move(context)),
        page_origin_(std::move(page_origin)),
        requestable_hosts_(std::move(requestable_hosts)) {}

  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> /*loader*/,
      int32_t /*request_id*/,
      uint32_t /*options*/,
      const network::ResourceRequest& request,
      mojo::PendingRemote<URLLoaderClient> client,
      int32_t /*traffic_annotation*/) override {
    // The page's own documents, and those of the hosts it was let load.
    if (!request.url.is_valid() || !IsServed(request.url)) {
      Refuse(std::move(client), net::ERR_ACCESS_DENIED);
      return;
    }
    // Looked up anew for each request, so sources added or replaced after the factory was made are
    // found, and a context that has gone gives null.
    WebUIDataSource* source =
        WebUIDataSource::Get(context_, request.url.host());
    if (!source) {
      Refuse(std::move(client), net::ERR_FILE_NOT_FOUND);
      return;
    }
    std::string path = request.url.path();
    while (!path.empty() && path.front() == '/') {
      path.erase(0, 1);
    }
    // Worked out before the query is appended, since the type is chosen by the path's ending. An
    // empty path is the page itself and so HTML.
    const std::string mime_type =
        path.empty() ? "text/html" : source->GetMimeTypeOf(path);
    if (request.url.has_query()) {
      path += "?" + request.url.query();
    }
    // The type and policy are bound by value now, and the callback takes over the client. Changes
    // to the source's policy after this point don't affect this response.
    source->StartDataRequest(
        path, base::BindOnce(&Respond, std::move(client), mime_type,
                             source->GetContentSecurityPolicy()));
  }

 private:
  bool IsServed(const GURL& url) const {
    const url::Origin origin = url::Origin::Create(url);
    if (IsSameOrigin(page_origin_, origin)) {
      return true;
    }
    return !page_origin_.opaque() && !origin.opaque() &&
           origin.scheme() == page_origin_.scheme() && url.port().empty() &&
           requestable_hosts_.contains(url.host());
  }

  // Only compared: the data sources' registry knows whether it lives.
  const BrowserContext* const context_;
  const url::Origin page_origin_;
  // The factory's own set, fixed when it is made: hosts added to the page later apply only to
  // factories created after that.
  const std::set<std::string, std::less<>> requestable_hosts_;
};

}  // namespace

void WebUIMessageHandler::CallJavascriptFunction(
    std::string_view function_name,
    const std::vector<base::Value>& args) {
  // Calls made before script is allowed, or without a page, are dropped and not queued.
  if (javascript_allowed_ && web_ui_) {
    web_ui_->CallJavascriptFunctionUnsafe(function_name, args);
  }
}

// static
bool WebUIImpl::IsWebUIURL(BrowserContext* browser_context, const GURL& url) {
  // Factories are asked only about valid URLs.
  if (!url.is_valid()) {
    return false;
  }
  for (WebUIControllerFactory* factory :
       WebUIControllerFactory::GetFactories()) {
    if (factory->UseWebUIForURL(browser_context, url)) {
      return true;
    }
  }
  return false;
}

// static
std::unique_ptr<WebUIImpl> WebUIImpl::CreateForURL(WebContents* contents,
                                                   const GURL& url) {
  // Made before any controller because the factory receives it as an argument. If no factory
  // delivers a controller, it is destroyed on return.
  auto web_ui = std::make_unique<WebUIImpl>(contents, url);
  for (WebUIControllerFactory* factory :
       WebUIControllerFactory::GetFactories()) {
    if (!factory->UseWebUIForURL(contents->GetBrowserContext(), url)) {
      continue;
    }
    web_ui->controller_ =
        factory->CreateWebUIControllerForURL(web_ui.get(), url);
    // A factory may accept the URL and still return null; the search then goes on to the next one.
    if (web_ui->controller_) {
      return web_ui;
    }
  }
  return nullptr;
}

WebUIImpl::WebUIImpl(WebContents* contents, const GURL& url)
    : contents_(contents), url_(url) {}

// The message channels close first, so the page's script can't reach a handler that is being
// destroyed. The callbacks outlive the handlers until the members are destroyed, and must not be
// run in between.
WebUIImpl::~WebUIImpl() {
  // Handlers go before the controller that may reach them.
  receivers_.Clear();
  handlers_.clear();
  controller_.reset();
}

void WebUIImpl::BindHost(
    mojo::PendingReceiver<blink::mojom::WebUiHost> receiver) {
  receivers_.Add(this, std::move(receiver));
}

void WebUIImpl::AddMessageHandler(
    std::unique_ptr<WebUIMessageHandler> handler) {
  // The handler must know its page before it registers, because registration goes through that
  // page. Ownership is taken last, and handlers stay until the page is destroyed.
  handler->set_web_ui(this);
  handler->RegisterMessages();
  handlers_.push_back(std::move(handler));
}

void WebUIImpl::RegisterMessageCallback(std::string_view message,
                                        MessageCallback callback) {
  // One callback per message name; registering the name again replaces the earlier one.
  callbacks_[std::string(message)] = std::move(callback);
}

void WebUIImpl::CallJavascriptFunctionUnsafe(
    std::string_view function_name,
    const std::vector<base::Value>& args) {
  // Without a committed frame there is nowhere to run the call. The name goes into the script as
  // it stands, so anything but a dotted name is dropped.
  if (!frame_host_ || !IsDottedName(function_name)) {
    return;
  }
  std::string script(function_name);
  script += '(';
  for (size_t i = 0; i < args.size(); ++i) {
    std::string json;
    // One argument that can't be written as JSON drops the whole call, so the function isn't run
    // with arguments missing or shifted.
    if (!base::JSONWriter::Write(args[i], &json)) {
      return;
    }
    // The name "cr.show" with the arguments "a" and 3 becomes cr.show("a",3); in the end.
    script += (i ? "," : "") + json;
  }
  script += ");";
  // Fire and forget: the result goes to an empty callback, so the caller doesn't learn whether the
  // function exists or threw.
  frame_host_->ExecuteJavaScriptInWorld(
      base::UTF8ToUTF16(script), kMainWorld, /*has_user_gesture=*/false,
      /*wait_for_promise=*/false, /*honor_js_content_settings=*/false,
      base::BindOnce([](JavaScriptExecutionResultType, base::Value) {}));
}

void WebUIImpl::ProcessWebUIMessage(const GURL& /*source_url*/,
                                    const std::string& message,
                                    const base::Value::List& args) {
  // A message nobody registered for is ignored without an answer.
  auto found = callbacks_.find(message);
  if (found != callbacks_.end()) {
    // A copy: the callback may replace itself.
    MessageCallback callback = found->second;
    callback.Run(args);
  }
}

// The origin is checked for each message rather than once at BindHost, because the frame can move
// to another document while the channel is still open.
void WebUIImpl::Send(const std::string& message, const std::string& args_json) {
  // Only the page's own document, still in its frame.
  if (!frame_host_ ||
      !IsSameOrigin(url::Origin::Create(frame_host_->GetLastCommittedURL()),
                    url::Origin::Create(url_))) {
    return;
  }
  // The arguments must be a JSON list: ["x",1] is passed on, while {"x":1} or malformed text is
  // dropped before a handler sees it.
  std::optional<base::Value> args = base::JSONReader::Read(args_json);
  if (!args || !args->is_list()) {
    return;
  }
  ProcessWebUIMessage(frame_host_->GetLastCommittedURL(), message,
                      args->GetList());
}

mojo::PendingRemote<network::mojom::URLLoaderFactory>
CreateWebUIURLLoaderFactory(
    BrowserContext* browser_context,
    const GURL& page_url,
    std::set<std::string, std::less<>> requestable_hosts) {
  mojo::PendingRemote<network::mojom::URLLoaderFactory> remote;
  // The bare new leaks nothing: the factory is tied to the pipe whose other end is returned here,
  // and deletes itself once its pipes are closed.
  new WebUIURLLoaderFactory(remote.InitWithNewPipeAndPassReceiver(),
                            browser_context, url::Origin::Create(page_url),
                            std::move(requestable_hosts));
  return remote;
}

}  // namespace content
