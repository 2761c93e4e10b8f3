#ifndef SRC_NET_WEB_REQUEST_STAGE_HANDLER_H_
#define SRC_NET_WEB_REQUEST_STAGE_HANDLER_H_

#include <set>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/gurl.h"

namespace extensions {
struct WebRequestInfo;
}  // namespace extensions

namespace vireo {

// How a session's web-request object hears each stage of a request that
// a proxy runs past it. The asking stages return 0 (go on now, the
// callback is dropped unrun) or -1 (a listener was asked; the callback
// runs later, as a posted task, with 0 or a negative net error such as -20
// when the listener cancelled). Pointers are not kept past the call except
// the slots of an asking stage that returned -1, which must stay valid
// until its callback runs or the request's error is notified. UI thread.
class WebRequestStageHandler {
 public:
  using CompletionCallback = base::OnceCallback<void(int net_error)>;
  using HeadersContinuation =
      base::OnceCallback<void(const std::set<std::string>& removed_names,
                              const std::set<std::string>& set_names,
                              int net_error)>;

  virtual ~WebRequestStageHandler() = default;

  // Whether any listener of any stage is installed; no side effect.
  virtual bool HasListeners() const = 0;
  // A listener may set `*redirect_url`.
  virtual int HandleBeforeRequest(extensions::WebRequestInfo* info,
                                  const network::ResourceRequest& request,
                                  CompletionCallback callback,
                                  GURL* redirect_url) = 0;
  // A listener may replace `*headers`.
  virtual int HandleBeforeSendHeaders(extensions::WebRequestInfo* info,
                                      const network::ResourceRequest& request,
                                      HeadersContinuation callback,
                                      net::HttpRequestHeaders* headers) = 0;
  virtual void NotifySendHeaders(extensions::WebRequestInfo* info,
                                 const network::ResourceRequest& request,
                                 const net::HttpRequestHeaders& headers) = 0;
  // `original` may be null; a listener may fill `*override_headers`.
  // `redirect_url` is accepted and left alone.
  virtual int HandleHeadersReceived(
      extensions::WebRequestInfo* info,
      const network::ResourceRequest& request,
      CompletionCallback callback,
      const net::HttpResponseHeaders* original,
      scoped_refptr<net::HttpResponseHeaders>* override_headers,
      GURL* redirect_url) = 0;
  virtual void NotifyBeforeRedirect(extensions::WebRequestInfo* /*info*/,
                                    const network::ResourceRequest& /*request*/,
                                    const GURL& /*new_url*/) {}
  virtual void NotifyResponseStarted(
      extensions::WebRequestInfo* info,
      const network::ResourceRequest& request) = 0;
  // Both drop every answer still awaited for the request, then notify.
  virtual void NotifyCompleted(extensions::WebRequestInfo* /*info*/,
                               const network::ResourceRequest& /*request*/,
                               int /*net_error*/) {}
  virtual void NotifyErrorOccurred(extensions::WebRequestInfo* info,
                                   const network::ResourceRequest& request,
                                   int net_error) = 0;
  // The request is gone: answers still awaited are dropped unrun.
  virtual void ForgetRequestInfo(const extensions::WebRequestInfo& /*info*/) {}
};

}  // namespace vireo

#endif  // SRC_NET_WEB_REQUEST_STAGE_HANDLER_H_
