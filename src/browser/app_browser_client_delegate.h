#ifndef SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_
#define SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_

#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/content/public/browser/certificate_request_result_type.h"
#include "platform/content/public/browser/client_certificate_delegate.h"
#include "platform/network/net/ssl/client_cert_identity.h"
#include "platform/network/net/ssl/ssl_info.h"
#include "platform/network/url/gurl.h"

namespace content {
class BrowserContext;
class RenderFrameHost;
class RenderProcessHost;
class WebContents;
struct ChildProcessTerminationInfo;
}  // namespace content

namespace vireo {

// The application object's side of the browser client: the questions and
// notices that reach the application's scripts. Lives on the UI thread.
class AppBrowserClientDelegate {
 public:
  // A renderer's process is running: the application starts measuring it,
  // forgetting what it measured of the host's earlier process.
  virtual void TrackRendererProcess(content::RenderProcessHost* /*host*/) {}
  // A renderer's process ended; the application forgets its figures and
  // reports the gone child.
  virtual void ReportRendererGone(
      content::RenderProcessHost* /*host*/,
      const content::ChildProcessTerminationInfo& /*info*/) {}
  // The path the application set for itself; empty when none.
  virtual base::FilePath AppPathValue() const { return {}; }
  // Whether a page the runtime did not make may open a window.
  virtual bool DecideWindowOpen(content::RenderFrameHost* /*opener*/,
                                const GURL& /*target_url*/,
                                const std::string& /*frame_name*/,
                                int32_t /*disposition*/,
                                bool /*user_gesture*/) {
    return false;
  }
  // A page's load met a certificate error; the browser client's arguments.
  // Dropping `callback` unrun denies.
  virtual void OnCertificateError(
      content::WebContents* /*web_contents*/,
      int /*cert_error*/,
      const net::SSLInfo& /*ssl_info*/,
      const GURL& /*request_url*/,
      bool /*is_main_frame_request*/,
      bool /*strict_enforcement*/,
      content::CertificateErrorCallback /*callback*/) {}
  // A server asks a page's load for a client certificate; `identities` is
  // never empty. Dropping `delegate` unanswered fails the load.
  virtual void SelectClientCertificate(
      content::BrowserContext* /*browser_context*/,
      int /*process_id*/,
      content::WebContents* /*web_contents*/,
      net::SSLCertRequestInfo* /*cert_request_info*/,
      net::ClientCertIdentityList /*identities*/,
      std::unique_ptr<content::ClientCertificateDelegate> /*delegate*/) {}
  // A frame's request to open `url` elsewhere, handed to its page's
  // object; answers whether the request was taken (never, so far).
  virtual bool ForwardFrameRequest(content::RenderFrameHost* /*frame*/,
                                   const GURL& /*url*/,
                                   const std::string& /*frame_name*/,
                                   int32_t /*disposition*/,
                                   const std::string& /*features*/,
                                   const GURL& /*referrer*/) {
    return false;
  }
  // Emits the login event, after a fresh event object, with the details,
  // the challenge and the answer function: on the script object of
  // `contents`, or for null on the application object with null before
  // them. None when `contents` has no script object; else whether a
  // listener prevented the event.
  virtual std::optional<bool> EmitLoginEvent(content::WebContents* /*contents*/,
                                             v8::Local<v8::Value> /*details*/,
                                             v8::Local<v8::Value> /*auth_info*/,
                                             v8::Local<v8::Value> /*answer*/) {
    return std::nullopt;
  }

 protected:
  virtual ~AppBrowserClientDelegate() = default;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_BROWSER_CLIENT_DELEGATE_H_
