/*
 * Carries badge calls as mojo messages: the proxy packs parameters into a payload struct, and the
 * stub reads them back and calls the implementation. The tables describe the same layouts, so a
 * changed offset or size must change in the tables, the proxy and the stub together. Neither
 * method has a response.
 */
#include "platform/blink/public/common/badging/badge_service_ipc.h"

#include <utility>

#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// The bool sits at 8 and the number at 16, keeping the 64-bit field 8-byte aligned; 16 + 8 gives
// the struct's 24 bytes.
constexpr FieldDefinition kSetFields[] = {
    {8, FieldKind::kBool},
    {16, FieldKind::kUint64},
};
constexpr StructDefinition kSet{24, kSetFields, 2};
constexpr StructDefinition kNone{8, nullptr, 0};

constexpr mojo::MethodDefinition kMethods[] = {
    {"SetBadge", BadgeService::kSetBadgeId, 0, &kSet, nullptr},
    {"ClearBadge", BadgeService::kClearBadgeId, 0, &kNone, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{BadgeService::Name_, kMethods,
                                                2};

}  // namespace

// static
const mojo::InterfaceDefinition& BadgeService::Definition_() {
  return kDefinition;
}

void BadgeService::Proxy_::SetBadge(const Value& value) {
  mojo::Message message = client_->MakeRequest(kSetBadgeId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetBool(params + 8, value.flag);
  // A set flag overrides the number: flag true with number 5 is sent as true and 0.
  builder.Write<uint64_t>(params + 16, value.flag ? 0 : value.number);
  client_->Send(std::move(message));
}

void BadgeService::Proxy_::ClearBadge() {
  mojo::Message message = client_->MakeRequest(kClearBadgeId, 0);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->Send(std::move(message));
}

bool BadgeService::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kSetBadgeId: {
      Value value;
      value.flag = reader.ReadBool(8);
      value.number = reader.Read<uint64_t>(16);
      impl_->SetBadge(value);
      return true;
    }
    case kClearBadgeId:
      impl_->ClearBadge();
      return true;
  }
  // An id matching neither method is refused without calling the implementation.
  return false;
}

}  // namespace blink::mojom
