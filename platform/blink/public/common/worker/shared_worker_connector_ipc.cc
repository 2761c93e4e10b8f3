/*
 * Carries a SharedWorkerMessage over a mojo endpoint as a single one-way call. The proxy packs the
 * message into a 48-byte struct, and the stub unpacks it and passes it to the implementation. The
 * field table, the writer and the reader each spell out the same offsets, so a layout change must
 * be made in all three.
 */
#include "platform/blink/public/common/worker/shared_worker_connector_ipc.h"

#include <utility>

#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Offsets count from the start of the struct, whose first 8 bytes are its header. Four 4-byte
// values fill bytes 8 to 24, then three 8-byte string pointers end at 48.
constexpr FieldDefinition kDeliverFields[] = {
    {8, FieldKind::kEnum, false, nullptr, kSharedWorkerNoticeCount},
    {12, FieldKind::kHandle, true},
    {16, FieldKind::kUint32},
    {20, FieldKind::kUint32},
    {24, FieldKind::kString},
    {32, FieldKind::kString},
    {40, FieldKind::kString},
};
constexpr StructDefinition kDeliver{48, kDeliverFields, 7};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Deliver", SharedWorkerConnector::kDeliverId, 0, &kDeliver, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{SharedWorkerConnector::Name_,
                                                kMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& SharedWorkerConnector::Definition_() {
  return kDefinition;
}

void SharedWorkerConnector::Proxy_::Deliver(SharedWorkerMessage message) {
  mojo::Message request = client_->MakeRequest(kDeliverId, 0);
  mojo::PayloadBuilder builder(&request.payload());
  size_t params = builder.AllocateStruct(48);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(message.notice));
  // Stays in place when the message has no pipe; Accept then leaves the delivered pipe unset.
  uint32_t handle = mojo::kInvalidHandleIndex;
  if (message.pipe.is_valid()) {
    request.handles().emplace_back(std::move(message.pipe));
    // The field holds the pipe's position in the handle list, not the pipe: the first one attached
    // gets index 0.
    handle = static_cast<uint32_t>(request.handles().size() - 1);
  }
  builder.Write<uint32_t>(params + 12, handle);
  builder.Write<uint32_t>(params + 16, message.id);
  builder.Write<uint32_t>(params + 20, message.status);
  builder.SetPointer(params + 24, builder.WriteString(message.first));
  builder.SetPointer(params + 32, builder.WriteString(message.second));
  builder.SetPointer(params + 40, builder.WriteString(message.third));
  client_->Send(std::move(request));
}

bool SharedWorkerConnector::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kDeliverId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  SharedWorkerMessage delivered;
  delivered.notice = static_cast<SharedWorkerNotice>(reader.Read<uint32_t>(8));
  delivered.id = reader.Read<uint32_t>(16);
  delivered.status = reader.Read<uint32_t>(20);
  if (!reader.ReadString(24, &delivered.first) ||
      !reader.ReadString(32, &delivered.second) ||
      !reader.ReadString(40, &delivered.third)) {
    return false;
  }
  const uint32_t handle = reader.Read<uint32_t>(12);
  if (handle != mojo::kInvalidHandleIndex) {
    // The bound is tested before the list is indexed: with one handle attached, index 1 is refused
    // here.
    if (handle >= message->handles().size() ||
        message->handles()[handle].kind !=
            mojo::AttachedHandle::Kind::kMessagePipe) {
      return false;
    }
    // Ownership leaves the message here, so the implementation receives the pipe itself.
    delivered.pipe = std::move(message->handles()[handle].pipe);
  }
  impl_->Deliver(std::move(delivered));
  return true;
}

}  // namespace blink::mojom
