#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_DATA_PIPE_GETTER_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_DATA_PIPE_GETTER_H_

#include <cstdint>
#include <memory>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/data_pipe.h"

namespace network::mojom {

// The source of a request body that is read through a data pipe: each read
// writes the whole body into the pipe it is given and reports its size.
//
//   0 Read(handle<data_pipe_producer> pipe) => (int32 status, uint64 size)
//   1 Clone(pending_receiver<DataPipeGetter> receiver)
class DataPipeGetter {
 public:
  static constexpr const char* Name_ = "network.mojom.DataPipeGetter";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kReadId =
      mojo::HashMethodId("network.mojom.DataPipeGetter.Read");
  static constexpr uint32_t kCloneId =
      mojo::HashMethodId("network.mojom.DataPipeGetter.Clone");

  // `status` is a network error code, 0 for success.
  using ReadCallback = base::OnceCallback<void(int32_t status, uint64_t size)>;

  virtual ~DataPipeGetter() = default;
  virtual void Read(mojo::ScopedDataPipeProducerHandle pipe,
                    ReadCallback callback) = 0;
  virtual void Clone(mojo::PendingReceiver<DataPipeGetter> receiver) = 0;
};

class DataPipeGetter::Proxy_ : public DataPipeGetter {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void Read(mojo::ScopedDataPipeProducerHandle pipe,
            ReadCallback callback) override;
  void Clone(mojo::PendingReceiver<DataPipeGetter> receiver) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class DataPipeGetter::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(DataPipeGetter* impl) : impl_(impl) {}
  DataPipeGetter* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  DataPipeGetter* const impl_;  // Outlives the stub's bindings.
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_DATA_PIPE_GETTER_H_
