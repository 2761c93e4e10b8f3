#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_CHUNKED_DATA_PIPE_GETTER_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_CHUNKED_DATA_PIPE_GETTER_H_

#include <cstdint>
#include <memory>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/data_pipe.h"

namespace network::mojom {

// The producer of a chunked upload body.
//
//   0 GetSize() => (int32 status, uint64 size)
//   1 StartReading(handle<data_pipe_producer> pipe)
//
// The size answer may come before, during or after the bytes; a status
// other than 0 is a net error. Starting again restarts the body.
class ChunkedDataPipeGetter {
 public:
  static constexpr const char* Name_ = "network.mojom.ChunkedDataPipeGetter";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kGetSizeId =
      mojo::HashMethodId("network.mojom.ChunkedDataPipeGetter.GetSize");
  static constexpr uint32_t kStartReadingId =
      mojo::HashMethodId("network.mojom.ChunkedDataPipeGetter.StartReading");
  static_assert(kGetSizeId != kStartReadingId);

  using GetSizeCallback = base::OnceCallback<void(int32_t, uint64_t)>;

  virtual ~ChunkedDataPipeGetter() = default;

  virtual void GetSize(GetSizeCallback callback) = 0;
  virtual void StartReading(mojo::ScopedDataPipeProducerHandle pipe) = 0;
};

class ChunkedDataPipeGetter::Proxy_ : public ChunkedDataPipeGetter {
 public:
  // `client` is not owned and outlives the proxy.
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void GetSize(GetSizeCallback callback) override;
  void StartReading(mojo::ScopedDataPipeProducerHandle pipe) override;

 private:
  mojo::EndpointClient* const client_;
};

class ChunkedDataPipeGetter::Stub_ : public mojo::EndpointClient::Stub {
 public:
  // `impl` is not owned and outlives the stub's bindings.
  explicit Stub_(ChunkedDataPipeGetter* impl) : impl_(impl) {}
  ChunkedDataPipeGetter* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  ChunkedDataPipeGetter* const impl_;
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_CHUNKED_DATA_PIPE_GETTER_H_
