/*
 * Carries WakeLock and WakeLockProvider calls over mojo messages. Each proxy method writes its
 * arguments at fixed byte offsets into a request payload; the matching stub picks the call by
 * message name, reads the same offsets back and calls the implementation. The constant tables
 * describe the same layouts, so a changed offset or size has to change in the table, the writer
 * and the reader together.
 */
#include "platform/device/wake_lock.h"

#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace device::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// A C++ array needs at least one element, so this entry only fills the array; kEmpty declares 0
// fields.
constexpr FieldDefinition kNoFields[] = {{0, FieldKind::kBool}};
constexpr StructDefinition kEmpty{8, kNoFields, 0};
// The closing 2 equals the number of WakeLockType values, as the 3 in kGetFields does for
// WakeLockReason; a new enumerator needs its count raised too.
constexpr FieldDefinition kTypeFields[] = {
    {8, FieldKind::kEnum, false, nullptr, 2}};
constexpr StructDefinition kType{16, kTypeFields, 1};
constexpr FieldDefinition kChangedFields[] = {{8, FieldKind::kBool}};
constexpr StructDefinition kChanged{16, kChangedFields, 1};
// The last two columns are the request and reply layouts, with a null reply for a one-way call.
// kWakeLockDefinition repeats the row count by hand, so an added row must raise its 3.
constexpr mojo::MethodDefinition kWakeLockMethods[] = {
    {"RequestWakeLock", WakeLock::kRequestWakeLockId, 0, &kEmpty, nullptr},
    {"CancelWakeLock", WakeLock::kCancelWakeLockId, 0, &kEmpty, nullptr},
    {"ChangeType", WakeLock::kChangeTypeId, 0, &kType, &kChanged},
};
constexpr mojo::InterfaceDefinition kWakeLockDefinition{WakeLock::Name_,
                                                        kWakeLockMethods, 3};

// After the 8-byte header, type and reason take four bytes each at 8 and 12, the string pointer
// eight at 16 and the handle index four at 24; padding rounds 28 up to 32.
constexpr FieldDefinition kGetFields[] = {
    {8, FieldKind::kEnum, false, nullptr, 2},
    {12, FieldKind::kEnum, false, nullptr, 3},
    {16, FieldKind::kString},
    {24, FieldKind::kHandle},
};
constexpr StructDefinition kGet{32, kGetFields, 4};
constexpr mojo::MethodDefinition kProviderMethods[] = {
    {"GetWakeLockWithoutContext",
     WakeLockProvider::kGetWakeLockWithoutContextId, 0, &kGet, nullptr},
};
constexpr mojo::InterfaceDefinition kProviderDefinition{WakeLockProvider::Name_,
                                                        kProviderMethods, 1};

void SendEmpty(mojo::EndpointClient* client, uint32_t name) {
  mojo::Message message = client->MakeRequest(name, 0);
  // A call without arguments still carries a struct, its 8-byte header alone, as kEmpty declares.
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client->Send(std::move(message));
}

void ReplyChanged(std::unique_ptr<mojo::MessageResponder> responder,
                  bool changed) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetBool(params + 8, changed);
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& WakeLock::Definition_() {
  return kWakeLockDefinition;
}

// static
const mojo::InterfaceDefinition& WakeLockProvider::Definition_() {
  return kProviderDefinition;
}

void WakeLock::Proxy_::RequestWakeLock() {
  SendEmpty(client_, kRequestWakeLockId);
}

void WakeLock::Proxy_::CancelWakeLock() {
  SendEmpty(client_, kCancelWakeLockId);
}

void WakeLock::Proxy_::ChangeType(WakeLockType type,
                                  ChangeTypeCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kChangeTypeId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(type));
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](ChangeTypeCallback callback, mojo::Message* reply) {
            std::move(callback).Run(
                mojo::PayloadReader(reply->payload()).ReadBool(8));
            return true;
          },
          std::move(callback)));
}

bool WakeLock::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  switch (message->name()) {
    case kRequestWakeLockId:
      impl_->RequestWakeLock();
      return true;
    case kCancelWakeLockId:
      impl_->CancelWakeLock();
      return true;
    case kChangeTypeId: {
      auto type = static_cast<WakeLockType>(
          mojo::PayloadReader(message->payload()).Read<uint32_t>(8));
      // The responder moves into the callback, so the implementation may answer after Accept has
      // returned; true means delivered, not answered.
      impl_->ChangeType(type,
                        base::BindOnce(&ReplyChanged, std::move(responder)));
      return true;
    }
  }
  return false;
}

void WakeLockProvider::Proxy_::GetWakeLockWithoutContext(
    WakeLockType type,
    WakeLockReason reason,
    const std::string& description,
    mojo::PendingReceiver<WakeLock> wake_lock) {
  mojo::Message message = client_->MakeRequest(kGetWakeLockWithoutContextId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(type));
  builder.Write<uint32_t>(params + 12, static_cast<uint32_t>(reason));
  // The string goes into the same payload behind the struct. params is an offset, not an address,
  // so it still holds once the payload has grown.
  builder.SetPointer(params + 16, builder.WriteString(description));
  message.handles().push_back(mojo::AttachedHandle(wake_lock.PassPipe()));
  // The struct holds the pipe's index in the handle list, so the push must come first: one
  // attached handle gives 1 - 1 = 0.
  builder.Write<uint32_t>(params + 24,
                          static_cast<uint32_t>(message.handles().size() - 1));
  client_->Send(std::move(message));
}

bool WakeLockProvider::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kGetWakeLockWithoutContextId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::string description;
  const uint32_t index = reader.Read<uint32_t>(24);
  // The bounds test must precede the lookup of the handle's kind. On any failure the
  // implementation is not called.
  if (!reader.ReadString(16, &description) ||
      index >= message->handles().size() ||
      message->handles()[index].kind !=
          mojo::AttachedHandle::Kind::kMessagePipe) {
    return false;
  }
  impl_->GetWakeLockWithoutContext(
      static_cast<WakeLockType>(reader.Read<uint32_t>(8)),
      static_cast<WakeLockReason>(reader.Read<uint32_t>(12)), description,
      mojo::PendingReceiver<WakeLock>(
          std::move(message->handles()[index].pipe)));
  return true;
}

}  // namespace device::mojom
