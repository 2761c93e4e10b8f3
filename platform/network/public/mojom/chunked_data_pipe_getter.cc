/*
 * Carries the size query and the start of a chunked upload body as messages. GetSize is a request
 * with a reply, whose callback on the stub's side owns the responder and may run later;
 * StartReading is one-way and hands over the producer end of a data pipe. The pipe itself travels
 * in the message's handle list, and the payload holds just its index there. Offsets and sizes in
 * the tables must match those used by the proxy, the stub and the reply code.
 */
#include "platform/network/public/mojom/chunked_data_pipe_getter.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace network::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// GetSize takes no arguments, so its struct is nothing but the 8 bytes that precede the first
// field of the other structs.
constexpr StructDefinition kGetSize{8, nullptr, 0};
constexpr FieldDefinition kSizeFields[] = {
    {8, FieldKind::kUint32},
    {16, FieldKind::kUint64},
};
// The status fills bytes 8 to 11; the 8-byte size is aligned to 16, leaving 12 to 15 unused, and
// the struct ends at 24.
constexpr StructDefinition kSize{24, kSizeFields, 2};
constexpr FieldDefinition kStartFields[] = {
    {8, FieldKind::kHandle},
};
constexpr StructDefinition kStart{16, kStartFields, 1};

constexpr mojo::MethodDefinition kMethods[] = {
    {"GetSize", ChunkedDataPipeGetter::kGetSizeId, 0, &kGetSize, &kSize},
    {"StartReading", ChunkedDataPipeGetter::kStartReadingId, 0, &kStart,
     nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{ChunkedDataPipeGetter::Name_,
                                                kMethods, 2};

void SendSizeReply(std::unique_ptr<mojo::MessageResponder> responder,
                   int32_t status,
                   uint64_t size) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<int32_t>(params + 8, status);
  builder.Write<uint64_t>(params + 16, size);
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& ChunkedDataPipeGetter::Definition_() {
  return kDefinition;
}

void ChunkedDataPipeGetter::Proxy_::GetSize(GetSizeCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kGetSizeId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  builder.AllocateStruct(8);
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](GetSizeCallback callback, mojo::Message* reply) {
            mojo::PayloadReader reader(reply->payload());
            std::move(callback).Run(reader.Read<int32_t>(8),
                                    reader.Read<uint64_t>(16));
            return true;
          },
          std::move(callback)));
}

void ChunkedDataPipeGetter::Proxy_::StartReading(
    mojo::ScopedDataPipeProducerHandle pipe) {
  mojo::Message message = client_->MakeRequest(kStartReadingId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  // The handle is attached first so that its index can be taken from the list's new size: with one
  // handle, 1 - 1 gives 0.
  message.handles().emplace_back(pipe.PassPipe());
  builder.Write<uint32_t>(params + 8,
                          static_cast<uint32_t>(message.handles().size() - 1));
  client_->Send(std::move(message));
}

bool ChunkedDataPipeGetter::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  switch (message->name()) {
    case kGetSizeId:
      impl_->GetSize(base::BindOnce(&SendSizeReply, std::move(responder)));
      return true;
    case kStartReadingId: {
      const uint32_t index =
          mojo::PayloadReader(message->payload()).Read<uint32_t>(8);
      // The index comes from the message, so it is checked before use: with one handle attached, 0
      // passes and 1 is refused. The kind is kMessagePipe because the proxy attaches the pipe
      // inside the data pipe handle, got with PassPipe.
      if (index >= message->handles().size() ||
          message->handles()[index].kind !=
              mojo::AttachedHandle::Kind::kMessagePipe) {
        return false;
      }
      // Ownership moves from the message to the implementation, which leaves the message's entry
      // empty.
      impl_->StartReading(mojo::ScopedDataPipeProducerHandle(
          std::move(message->handles()[index].pipe)));
      return true;
    }
  }
  return false;
}

}  // namespace network::mojom
