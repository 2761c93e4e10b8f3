/*
 * Carries service worker notices between browser and renderer as one Mojo method, Deliver. Proxy_
 * writes an EmbeddedWorkerMessage into a payload laid out by kDeliver and attaches its pipes to
 * the message; Stub_ reads the same offsets back, takes the pipes out and calls the
 * implementation. The payload holds only indices into the message's handle list, so table, proxy
 * and stub have to change together.
 */
#include "platform/content/common/embedded_worker_ipc.h"

#include <utility>

#include "platform/mojo/bindings/payload.h"

namespace content::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Offsets count from the start of the struct, whose first 8 bytes are its header. The fields run
// from 8 to the handle array's pointer at 56, which ends at the 64 bytes Deliver allocates.
constexpr FieldDefinition kDeliverFields[] = {
    {8, FieldKind::kEnum, false, nullptr, kEmbeddedWorkerNoticeCount},
    {12, FieldKind::kHandle, true},
    {16, FieldKind::kUint64},
    {24, FieldKind::kString},
    {32, FieldKind::kString},
    {40, FieldKind::kString},
    {48, FieldKind::kUint32},
    {52, FieldKind::kUint32},
    {56, FieldKind::kHandleArray},
};
constexpr StructDefinition kDeliver{64, kDeliverFields, 9};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Deliver", EmbeddedWorkerChannel::kDeliverId, 0, &kDeliver, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{EmbeddedWorkerChannel::Name_,
                                                kMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& EmbeddedWorkerChannel::Definition_() {
  return kDefinition;
}

void EmbeddedWorkerChannel::Proxy_::Deliver(EmbeddedWorkerMessage message) {
  mojo::Message request = client_->MakeRequest(kDeliverId, 0);
  mojo::PayloadBuilder builder(&request.payload());
  size_t params = builder.AllocateStruct(64);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(message.notice));
  uint32_t handle = mojo::kInvalidHandleIndex;
  // The pipe is attached before the ports: with a pipe and two ports the pipe is index 0 and the
  // ports 1 and 2. With no pipe kInvalidHandleIndex is written and the ports start at 0.
  if (message.pipe.is_valid()) {
    request.handles().emplace_back(std::move(message.pipe));
    handle = static_cast<uint32_t>(request.handles().size() - 1);
  }
  builder.Write<uint32_t>(params + 12, handle);
  builder.Write<uint64_t>(params + 16,
                          static_cast<uint64_t>(message.version_id));
  builder.SetPointer(params + 24, builder.WriteString(message.first));
  builder.SetPointer(params + 32, builder.WriteString(message.second));
  builder.SetPointer(params + 40, builder.WriteString(message.third));
  builder.Write<uint32_t>(params + 48, message.level);
  builder.Write<uint32_t>(params + 52, message.line);
  const size_t ports =
      builder.AllocateArray(4, static_cast<uint32_t>(message.ports.size()));
  for (size_t i = 0; i < message.ports.size(); ++i) {
    request.handles().emplace_back(std::move(message.ports[i]));
    builder.Write<uint32_t>(
        ports + 8 + 4 * i, static_cast<uint32_t>(request.handles().size() - 1));
  }
  builder.SetPointer(params + 56, ports);
  client_->Send(std::move(request));
}

bool EmbeddedWorkerChannel::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kDeliverId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  EmbeddedWorkerMessage delivered;
  delivered.notice =
      static_cast<EmbeddedWorkerNotice>(reader.Read<uint32_t>(8));
  delivered.version_id = static_cast<int64_t>(reader.Read<uint64_t>(16));
  if (!reader.ReadString(24, &delivered.first) ||
      !reader.ReadString(32, &delivered.second) ||
      !reader.ReadString(40, &delivered.third)) {
    return false;
  }
  delivered.level = reader.Read<uint32_t>(48);
  delivered.line = reader.Read<uint32_t>(52);
  const uint32_t handle = reader.Read<uint32_t>(12);
  // A missing pipe is legal and leaves delivered.pipe empty; an index out of range or of another
  // kind refuses the message.
  if (handle != mojo::kInvalidHandleIndex) {
    if (handle >= message->handles().size() ||
        message->handles()[handle].kind !=
            mojo::AttachedHandle::Kind::kMessagePipe) {
      return false;
    }
    delivered.pipe = std::move(message->handles()[handle].pipe);
  }
  std::vector<uint32_t> ports;
  if (!reader.ReadUint32Array(56, &ports)) {
    return false;
  }
  // Ports, unlike the pipe, may not be missing. An index used twice, or already used for the pipe,
  // fails the validity test because its handle was moved out the first time.
  for (uint32_t index : ports) {
    if (index >= message->handles().size() ||
        message->handles()[index].kind !=
            mojo::AttachedHandle::Kind::kMessagePipe ||
        !message->handles()[index].pipe.is_valid()) {
      return false;
    }
    delivered.ports.push_back(std::move(message->handles()[index].pipe));
  }
  impl_->Deliver(std::move(delivered));
  return true;
}

}  // namespace content::mojom
