#ifndef SRC_COMMON_MOJOM_MAIN_TO_RENDERER_IPC_H_
#define SRC_COMMON_MOJOM_MAIN_TO_RENDERER_IPC_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/files/file.h"
#include "platform/base/functional/callback.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "src/common/mojom/interface_names.h"

namespace vireo::mojom {

// From the browser process to a renderer frame, over a pipe of its own.
//
//   0 DeliverMessage(bool internal, string channel, CloneableMessage payload)
//   1 DeliverTransferable(string channel, TransferableMessage payload)
//   2 WriteHeapSnapshot(handle<platform> file) => (bool success)
class MainToRendererIpc {
 public:
  static constexpr const char* Name_ = kMainToRendererIpcName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kDeliverMessageId =
      mojo::HashMethodId("vireo.mojom.MainToRendererIpc.DeliverMessage");
  static constexpr uint32_t kDeliverTransferableId =
      mojo::HashMethodId("vireo.mojom.MainToRendererIpc.DeliverTransferable");
  static constexpr uint32_t kWriteHeapSnapshotId =
      mojo::HashMethodId("vireo.mojom.MainToRendererIpc.WriteHeapSnapshot");
  static_assert(kDeliverMessageId != kDeliverTransferableId &&
                kDeliverMessageId != kWriteHeapSnapshotId &&
                kDeliverTransferableId != kWriteHeapSnapshotId);

  // The success, and after a failed write the system's error number (0 when
  // none is known).
  using WriteHeapSnapshotCallback =
      base::OnceCallback<void(bool success, int32_t os_error)>;

  virtual ~MainToRendererIpc() = default;

  virtual void DeliverMessage(bool internal,
                              const std::string& channel,
                              blink::CloneableMessage payload) = 0;
  virtual void DeliverTransferable(const std::string& channel,
                                   blink::TransferableMessage payload) = 0;
  // `file` may be invalid; the renderer then answers false.
  virtual void WriteHeapSnapshot(base::File file,
                                 WriteHeapSnapshotCallback callback) = 0;
};

class MainToRendererIpc::Proxy_ : public MainToRendererIpc {
 public:
  // `client` is not owned and outlives the proxy.
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void DeliverMessage(bool internal,
                      const std::string& channel,
                      blink::CloneableMessage payload) override;
  void DeliverTransferable(const std::string& channel,
                           blink::TransferableMessage payload) override;
  void WriteHeapSnapshot(base::File file,
                         WriteHeapSnapshotCallback callback) override;

 private:
  mojo::EndpointClient* const client_;
};

class MainToRendererIpc::Stub_ : public mojo::EndpointClient::Stub {
 public:
  // `impl` is not owned and outlives the stub's bindings.
  explicit Stub_(MainToRendererIpc* impl) : impl_(impl) {}
  MainToRendererIpc* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  MainToRendererIpc* const impl_;
};

}  // namespace vireo::mojom

#endif  // SRC_COMMON_MOJOM_MAIN_TO_RENDERER_IPC_H_
