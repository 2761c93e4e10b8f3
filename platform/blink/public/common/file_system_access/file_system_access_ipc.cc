/*
 * Carries file-system access calls from a renderer to the browser through one generic message: an
 * operation number, a list of strings and a run of bytes, answered by a status, strings and bytes.
 * The proxy packs the call, and the stub passes it on without interpreting the operation, so what
 * each argument means is settled between the caller and the implementation. The answer returns
 * through a callback that owns the responder.
 */
#include "platform/blink/public/common/file_system_access/file_system_access_ipc.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// An 8-byte header, the operation in a 4-byte word padded to 8, and two pointers give 32 bytes. A
// kWrite call puts 5 at offset 8, the writer and position at 16 and its bytes at 24, a field
// declared a string but handled as raw bytes. A new operation needs kOperationCount raised, not a
// new method.
constexpr FieldDefinition kCallFields[] = {
    {8, FieldKind::kEnum, false, nullptr,
     FileSystemAccessHost::kOperationCount},
    {16, FieldKind::kStringArray},
    {24, FieldKind::kString},
};
constexpr StructDefinition kCall{32, kCallFields, 3};

constexpr FieldDefinition kAnswerFields[] = {
    {8, FieldKind::kEnum, false, nullptr, FileSystemAccessHost::kStatusCount},
    {16, FieldKind::kStringArray},
    {24, FieldKind::kString},
};
constexpr StructDefinition kAnswer{32, kAnswerFields, 3};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Call", FileSystemAccessHost::kCallId, 0, &kCall, &kAnswer},
};
constexpr mojo::InterfaceDefinition kDefinition{FileSystemAccessHost::Name_,
                                                kMethods, 1};

// Bound by the stub as the implementation's callback, so it may run after Accept has returned; it
// owns the responder until the reply is sent.
void SendAnswer(std::unique_ptr<mojo::MessageResponder> responder,
                uint32_t status,
                std::vector<std::string> values,
                std::vector<uint8_t> data) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, status);
  builder.SetPointer(params + 16, builder.WriteStringArray(values));
  builder.SetPointer(params + 24, builder.WriteBytes(data.data(), data.size()));
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& FileSystemAccessHost::Definition_() {
  return kDefinition;
}

void FileSystemAccessHost::Proxy_::Call(uint32_t operation,
                                        std::vector<std::string> arguments,
                                        std::vector<uint8_t> data,
                                        Callback callback) {
  mojo::Message message =
      client_->MakeRequest(kCallId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  // Allocated before the list and the bytes because the stub reads at fixed offsets from the
  // payload's start.
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, operation);
  builder.SetPointer(params + 16, builder.WriteStringArray(arguments));
  builder.SetPointer(params + 24, builder.WriteBytes(data.data(), data.size()));
  client_->SendWithReply(std::move(message),
                         base::BindOnce(
                             [](Callback callback, mojo::Message* reply) {
                               mojo::PayloadReader reader(reply->payload());
                               std::vector<std::string> values;
                               std::vector<uint8_t> bytes;
                               if (!reader.ReadStringArray(16, &values) ||
                                   !reader.ReadBytes(24, &bytes)) {
                                 return false;
                               }
                               // The status comes from the payload, not from the vectors being
                               // moved, so the order in which these arguments are evaluated
                               // doesn't matter.
                               std::move(callback).Run(reader.Read<uint32_t>(8),
                                                       std::move(values),
                                                       std::move(bytes));
                               return true;
                             },
                             std::move(callback)));
}

bool FileSystemAccessHost::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  // The one method has a reply, so a missing responder is refused just like an unknown method id.
  if (!responder || message->name() != kCallId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::vector<std::string> arguments;
  std::vector<uint8_t> data;
  if (!reader.ReadStringArray(16, &arguments) || !reader.ReadBytes(24, &data)) {
    return false;
  }
  impl_->Call(reader.Read<uint32_t>(8), std::move(arguments), std::move(data),
              base::BindOnce(&SendAnswer, std::move(responder)));
  return true;
}

}  // namespace blink::mojom
