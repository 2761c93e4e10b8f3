/*
 * Carries a body source's two calls across a message pipe. The proxy lays out arguments in a
 * payload, attaches the pipe handle to the message and sends it; the stub reads the same offsets,
 * takes the handle back and calls the implementation. A read also brings a reply with status and
 * size, while a clone brings none. The layout tables, the writers and the readers hold the same
 * offsets separately, so a change to one has to be made in the others.
 */
#include "platform/network/public/mojom/data_pipe_getter.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace network::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

constexpr FieldDefinition kPipeFields[] = {{8, FieldKind::kHandle}};
constexpr StructDefinition kPipe{16, kPipeFields, 1};
// The 64-bit size starts at 16 and not at 12, which keeps it on an 8-byte boundary; the four bytes
// after the status stay unused.
constexpr FieldDefinition kReadReplyFields[] = {
    {8, FieldKind::kUint32},
    {16, FieldKind::kUint64},
};
constexpr StructDefinition kReadReply{24, kReadReplyFields, 2};
constexpr mojo::MethodDefinition kMethods[] = {
    {"Read", DataPipeGetter::kReadId, 0, &kPipe, &kReadReply},
    {"Clone", DataPipeGetter::kCloneId, 0, &kPipe, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{DataPipeGetter::Name_, kMethods,
                                                2};

// Writes the handle-index field at offset 8 of a new 16-byte structure.
void WritePipe(mojo::Message* message, mojo::ScopedMessagePipeHandle pipe) {
  mojo::PayloadBuilder builder(&message->payload());
  size_t params = builder.AllocateStruct(16);
  // This value stays in the payload when the pipe is not valid, and then nothing is attached.
  uint32_t index = mojo::kInvalidHandleIndex;
  if (pipe.is_valid()) {
    message->handles().emplace_back(std::move(pipe));
    // The index is that of the handle just appended: the first one attached gets 0.
    index = static_cast<uint32_t>(message->handles().size() - 1);
  }
  builder.Write<uint32_t>(params + 8, index);
}

// Returns an empty pipe when the index lies past the attached handles or names a handle of another
// kind, so callers have to test the result. The handle is moved out of the message.
mojo::ScopedMessagePipeHandle TakePipe(mojo::Message* message) {
  mojo::PayloadReader reader(message->payload());
  const uint32_t index = reader.Read<uint32_t>(8);
  if (index >= message->handles().size() ||
      message->handles()[index].kind !=
          mojo::AttachedHandle::Kind::kMessagePipe) {
    return {};
  }
  return std::move(message->handles()[index].pipe);
}

}  // namespace

// static
const mojo::InterfaceDefinition& DataPipeGetter::Definition_() {
  return kDefinition;
}

void DataPipeGetter::Proxy_::Read(mojo::ScopedDataPipeProducerHandle pipe,
                                  ReadCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kReadId, mojo::kMessageExpectsResponse);
  WritePipe(&message, pipe.PassPipe());
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](ReadCallback callback, mojo::Message* reply) {
            mojo::PayloadReader reader(reply->payload());
            // The status crosses as unsigned bits and is cast back, so negative codes survive: -2
            // travels as 0xFFFFFFFE and is -2 again here.
            std::move(callback).Run(
                static_cast<int32_t>(reader.Read<uint32_t>(8)),
                reader.Read<uint64_t>(16));
            return true;
          },
          std::move(callback)));
}

void DataPipeGetter::Proxy_::Clone(
    mojo::PendingReceiver<DataPipeGetter> receiver) {
  mojo::Message message = client_->MakeRequest(kCloneId, 0);
  WritePipe(&message, receiver.PassPipe());
  client_->Send(std::move(message));
}

bool DataPipeGetter::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  switch (message->name()) {
    case kReadId: {
      mojo::ScopedMessagePipeHandle pipe = TakePipe(message);
      // Without a responder the size could not be reported, so such a message is refused before
      // the implementation sees it.
      if (!pipe.is_valid() || !responder) {
        return false;
      }
      // The responder moves into the callback, which lets the implementation answer after this
      // method has returned.
      impl_->Read(mojo::ScopedDataPipeProducerHandle(std::move(pipe)),
                  base::BindOnce(
                      [](std::unique_ptr<mojo::MessageResponder> responder,
                         int32_t status, uint64_t size) {
                        mojo::Message reply = responder->MakeReply();
                        mojo::PayloadBuilder builder(&reply.payload());
                        size_t params = builder.AllocateStruct(24);
                        builder.Write<uint32_t>(params + 8,
                                                static_cast<uint32_t>(status));
                        builder.Write<uint64_t>(params + 16, size);
                        responder->Send(std::move(reply));
                      },
                      std::move(responder)));
      return true;
    }
    case kCloneId: {
      mojo::ScopedMessagePipeHandle pipe = TakePipe(message);
      if (!pipe.is_valid()) {
        return false;
      }
      impl_->Clone(mojo::PendingReceiver<DataPipeGetter>(std::move(pipe)));
      return true;
    }
  }
  // Reached only by a message name that is neither of the two above.
  return false;
}

}  // namespace network::mojom
