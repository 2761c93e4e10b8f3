#ifndef PLATFORM_BLINK_PUBLIC_COMMON_PRINTING_PRINT_MANAGER_HOST_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_PRINTING_PRINT_MANAGER_HOST_IPC_H_

#include <cstdint>
#include <memory>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// From a renderer frame to the browser: the page asks to be printed
// (`window.print()`). The browser prints the frame's contents as its print
// manager decides; the page does not wait, since printing lays the page
// out in this same renderer.
//
//   0 ScriptedPrint()
class PrintManagerHost {
 public:
  static constexpr const char* Name_ = "blink.mojom.PrintManagerHost";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kScriptedPrintId =
      mojo::HashMethodId("blink.mojom.PrintManagerHost.ScriptedPrint");

  virtual ~PrintManagerHost() = default;
  virtual void ScriptedPrint() = 0;
};

class PrintManagerHost::Proxy_ : public PrintManagerHost {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void ScriptedPrint() override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class PrintManagerHost::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(PrintManagerHost* impl) : impl_(impl) {}
  PrintManagerHost* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  PrintManagerHost* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_PRINTING_PRINT_MANAGER_HOST_IPC_H_
