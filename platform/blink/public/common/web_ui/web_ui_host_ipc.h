#ifndef PLATFORM_BLINK_PUBLIC_COMMON_WEB_UI_WEB_UI_HOST_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_WEB_UI_WEB_UI_HOST_IPC_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// From a built-in page's document to the browser: one message of its
// script, its arguments a JSON list. The browser binds it only for a
// frame showing a built-in page, and drops it with the document.
//
//   0 Send(string message, string args_json)
class WebUiHost {
 public:
  static constexpr const char* Name_ = "blink.mojom.WebUiHost";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kSendId =
      mojo::HashMethodId("blink.mojom.WebUiHost.Send");

  virtual ~WebUiHost() = default;
  virtual void Send(const std::string& message,
                    const std::string& args_json) = 0;
};

class WebUiHost::Proxy_ : public WebUiHost {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void Send(const std::string& message, const std::string& args_json) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class WebUiHost::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(WebUiHost* impl) : impl_(impl) {}
  WebUiHost* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  WebUiHost* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_WEB_UI_WEB_UI_HOST_IPC_H_
