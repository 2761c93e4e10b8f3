#ifndef PLATFORM_BLINK_PUBLIC_COMMON_WORKER_SHARED_WORKER_CONNECTOR_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_WORKER_SHARED_WORKER_CONNECTOR_IPC_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/handle.h"

namespace blink::mojom {

// What a document and the browser tell each other about the shared
// workers the document connects to.
enum class SharedWorkerNotice : uint32_t {
  // Document to browser. `pipe`: the document's end that hears the
  // browser.
  kAttach = 0,
  // Document to browser: connection `id` to the worker of script URL
  // `first`, name `second`; `third` its type ("classic" or "module"), its
  // credentials mode, then the document's user agent and its languages,
  // a line each; `pipe` the worker's end of the port.
  kConnect = 1,
  // Browser to document: connection `id` failed; `status` 1 a security
  // refusal, 2 a script that did not load or run; `first` why.
  kConnectFailed = 2,
};
inline constexpr uint32_t kSharedWorkerNoticeCount = 3;

struct SharedWorkerMessage {
  SharedWorkerNotice notice = SharedWorkerNotice::kAttach;
  uint32_t id = 0;
  uint32_t status = 0;
  std::string first;
  std::string second;
  std::string third;
  mojo::ScopedMessagePipeHandle pipe;
};

// A document's shared-worker connections, both ways over pipes of their
// own: the document binds this interface for the frame, then attaches the
// end that hears the browser. The browser takes the document's origin
// from its own frame, never from the document.
//
//   0 Deliver(SharedWorkerNotice notice, uint32 id, uint32 status,
//             string first, string second, string third, handle? pipe)
class SharedWorkerConnector {
 public:
  static constexpr const char* Name_ = "blink.mojom.SharedWorkerConnector";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kDeliverId =
      mojo::HashMethodId("blink.mojom.SharedWorkerConnector.Deliver");

  virtual ~SharedWorkerConnector() = default;
  virtual void Deliver(SharedWorkerMessage message) = 0;
};

class SharedWorkerConnector::Proxy_ : public SharedWorkerConnector {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void Deliver(SharedWorkerMessage message) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class SharedWorkerConnector::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(SharedWorkerConnector* impl) : impl_(impl) {}
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  SharedWorkerConnector* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_WORKER_SHARED_WORKER_CONNECTOR_IPC_H_
