#ifndef SRC_NET_WEB_REQUEST_WRAPPER_H_
#define SRC_NET_WEB_REQUEST_WRAPPER_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-template.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/extensions/url_pattern.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/net/proxying_url_loader_factory.h"
#include "src/net/web_request_stage_handler.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace gin {
class Arguments;
}  // namespace gin

namespace vireo {

// One installed listener: which requests it sees and the script function.
struct WebRequestListener {
  // (details, answer function or undefined for the notifying stages).
  using Callback = base::RepeatingCallback<void(v8::Local<v8::Object> details,
                                                v8::Local<v8::Value> answer)>;

  WebRequestListener();
  WebRequestListener(WebRequestListener&&);
  WebRequestListener& operator=(WebRequestListener&&);
  ~WebRequestListener();

  // Whether the filter takes the request: an include pattern matches its
  // URL, no exclude pattern does, and its type is listed (or no types are).
  bool Matches(const extensions::WebRequestInfo& info) const;

  std::set<extensions::URLPattern> include;
  std::set<extensions::URLPattern> exclude;
  std::set<uint8_t> types;
  Callback callback;
};

// The web-request object of a session: the main script installs one
// listener per stage with a filter; the proxying loaders and intercepted
// WebSockets report each stage of the session's requests here, and the
// asking stages wait for the listener's answer. The wrapper owns the
// object; the session keeps the wrapper. UI thread.
class WebRequestWrapper : public WrappedObjectBase,
                          public WebRequestStageHandler,
                          public WebRequestProxyingHandler {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created = std::pair<v8::Local<v8::Object>, WebRequestWrapper*>;
  // Gives the session's web-request object of a context, making the
  // session when there is none; null when it cannot be made.
  using SessionObjectMaker =
      WebRequestWrapper* (*)(content::BrowserContext* browser_context);
  // Writes the frame and contents keys of a request's details for the
  // frame with these ids, when it exists.
  using FrameDetailsWriter = void (*)(v8::Isolate* isolate,
                                      v8::Local<v8::Object> details,
                                      int32_t render_process_id,
                                      int32_t frame_routing_id);

  // Both members empty when no wrapper could be made. `browser_context`
  // (may be null in tests) outlives the object.
  static Created Create(v8::Isolate* isolate,
                        content::BrowserContext* browser_context);
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate,
                                                v8::Local<v8::Context> context);

  // The web-request object of `browser_context` (not null): the one
  // attached to it, else the session's, made with its session when there
  // is none. Null when neither can be had. Lives while the context does.
  static WebRequestWrapper* FromBrowserContext(
      content::BrowserContext* browser_context);
  // The stages a context's WebSockets are reported to: a handler a test
  // attached, else `FromBrowserContext`.
  static WebRequestStageHandler* ForBrowserContext(
      content::BrowserContext* browser_context);

  static void SetSessionObjectMaker(SessionObjectMaker maker);
  static void SetFrameDetailsWriter(FrameDetailsWriter writer);

#if defined(VIREO_TESTING)
  // Makes `handler` the context's WebSocket stages until the context goes
  // or another (null: none) replaces it.
  static void AttachForTesting(content::BrowserContext* browser_context,
                               std::unique_ptr<WebRequestStageHandler> handler);
  // How many asking-stage calls wait for an answer.
  size_t pending_call_count_for_testing() const {
    return pending_.size();
  }
#endif

  WebRequestWrapper(const WebRequestWrapper&) = delete;
  WebRequestWrapper& operator=(const WebRequestWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // WebRequestStageHandler and WebRequestProxyingHandler:
  bool HasListeners() const override;
  int HandleBeforeRequest(extensions::WebRequestInfo* info,
                          const network::ResourceRequest& request,
                          CompletionCallback callback,
                          GURL* redirect_url) override;
  int HandleBeforeSendHeaders(extensions::WebRequestInfo* info,
                              const network::ResourceRequest& request,
                              HeadersContinuation callback,
                              net::HttpRequestHeaders* headers) override;
  void NotifySendHeaders(extensions::WebRequestInfo* info,
                         const network::ResourceRequest& request,
                         const net::HttpRequestHeaders& headers) override;
  int HandleHeadersReceived(
      extensions::WebRequestInfo* info,
      const network::ResourceRequest& request,
      CompletionCallback callback,
      const net::HttpResponseHeaders* original,
      scoped_refptr<net::HttpResponseHeaders>* override_headers,
      GURL* redirect_url) override;
  void NotifyBeforeRedirect(extensions::WebRequestInfo* info,
                            const network::ResourceRequest& request,
                            const GURL& new_url) override;
  void NotifyResponseStarted(extensions::WebRequestInfo* info,
                             const network::ResourceRequest& request) override;
  void NotifyCompleted(extensions::WebRequestInfo* info,
                       const network::ResourceRequest& request,
                       int net_error) override;
  void NotifyErrorOccurred(extensions::WebRequestInfo* info,
                           const network::ResourceRequest& request,
                           int net_error) override;
  void ForgetRequestInfo(const extensions::WebRequestInfo& info) override;

  // WebRequestProxyingHandler:
  std::unique_ptr<ProxiedUrlRequest> CreateRequest(
      ProxyingUrlLoaderFactory* factory,
      uint64_t web_request_id,
      int32_t frame_routing_id,
      int32_t network_request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      int32_t traffic_annotation,
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client) override;
  std::unique_ptr<ProxiedUrlRequest> CreatePreflightRequest(
      ProxyingUrlLoaderFactory* factory,
      uint64_t web_request_id,
      int32_t frame_routing_id,
      const network::ResourceRequest& request) override;

 private:
  // The three asking stages and the five notifying ones, as the listener
  // maps number them.
  enum class ResponseEvent : int32_t {
    kBeforeRequest = 0,
    kBeforeSendHeaders = 1,
    kHeadersReceived = 2,
  };
  enum class SimpleEvent : int32_t {
    kSendHeaders = 0,
    kBeforeRedirect = 1,
    kResponseStarted = 2,
    kCompleted = 3,
    kErrorOccurred = 4,
  };

  // An asking stage's call that waits for its answer.
  struct PendingStageCall {
    PendingStageCall();
    PendingStageCall(PendingStageCall&&);
    PendingStageCall& operator=(PendingStageCall&&);
    ~PendingStageCall();

    CompletionCallback completion;
    HeadersContinuation headers_continuation;
    raw_ptr<net::HttpRequestHeaders> request_headers = nullptr;
    raw_ptr<scoped_refptr<net::HttpResponseHeaders>> override_headers = nullptr;
    std::string received_status_line;
    raw_ptr<GURL> redirect_url = nullptr;
  };

  WebRequestWrapper(v8::Isolate* isolate,
                    content::BrowserContext* browser_context);
  ~WebRequestWrapper() override;

  static void FillPrototypeTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype);

  // The one body of the eight setters.
  void SetListener(bool response, int32_t index, gin::Arguments* args);

  // Runs the response listener `event` when it takes the request; false
  // when there is none or it does not (the call is then not stored).
  bool AskListener(ResponseEvent event,
                   const extensions::WebRequestInfo& info,
                   const network::ResourceRequest& request,
                   PendingStageCall call,
                   const GURL* redirect_url,
                   const net::HttpRequestHeaders* headers);
  void NotifyListener(SimpleEvent event,
                      const extensions::WebRequestInfo& info,
                      const network::ResourceRequest& request,
                      const GURL* new_url,
                      const net::HttpRequestHeaders* headers,
                      const int* net_error);
  // Of the wrapper; empty when it cannot be had.
  v8::Local<v8::Context> WrapperContext();
  v8::Local<v8::Object> MakeDetails(const extensions::WebRequestInfo& info,
                                    const network::ResourceRequest& request);

  void ApplyAnswer(ResponseEvent event,
                   uint64_t request_id,
                   v8::Local<v8::Value> answer);

  v8::Isolate* isolate_;  // The main isolate; outlives the object.
  std::map<int32_t, WebRequestListener> simple_listeners_;
  std::map<int32_t, WebRequestListener> response_listeners_;
  std::map<uint64_t, PendingStageCall> pending_;
  raw_ptr<content::BrowserContext> browser_context_;
  base::WeakPtrFactory<WebRequestWrapper> weak_factory_{this};
};

// Writes `headers` as an object: each name as received (names differing
// in letter case stay apart) maps to its values in line order; the keys
// come in byte order.
v8::Local<v8::Object> ConvertReceivedHeadersToV8(
    v8::Isolate* isolate,
    const net::HttpResponseHeaders& headers);

// A script function that runs `callback` with its one argument, once:
// a call without an argument throws a TypeError and does not count, later
// calls do nothing.
v8::Local<v8::Function> CreateOneShotJsFunction(
    v8::Isolate* isolate,
    base::OnceCallback<void(v8::Local<v8::Value>)> callback);

}  // namespace vireo

#endif  // SRC_NET_WEB_REQUEST_WRAPPER_H_
