/*
 * Carries a page's device requests to the browser as one asynchronous method, with a number for
 * the kind and a JSON text for the options, and brings back a status and a JSON answer. The proxy
 * writes the request and binds the caller's callback to the reply; the stub unpacks the request
 * and hands the implementation a callback that owns the responder. Neither side parses the JSON.
 */
#include "platform/blink/public/common/devices/page_device_service_ipc.h"

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// The kind has no range here and Accept checks none, so the implementation gets the number as it
// was sent and must deal with kinds it does not know.
constexpr FieldDefinition kCallFields[] = {
    {8, FieldKind::kUint32},
    {16, FieldKind::kString},
};
constexpr StructDefinition kCall{24, kCallFields, 2};

// Statuses 0 to 3.
constexpr FieldDefinition kAnswerFields[] = {
    {8, FieldKind::kEnum, false, nullptr, 4},
    {16, FieldKind::kString},
};
constexpr StructDefinition kAnswer{24, kAnswerFields, 2};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Call", PageDeviceService::kCallId, 0, &kCall, &kAnswer},
};
constexpr mojo::InterfaceDefinition kDefinition{PageDeviceService::Name_,
                                                kMethods, 1};

// Runs when the implementation runs its callback, which may be long after Accept has returned, as
// for kNextHidEvent.
void SendAnswer(std::unique_ptr<mojo::MessageResponder> responder,
                uint32_t status,
                const std::string& answer) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 8, status);
  builder.SetPointer(params + 16, builder.WriteString(answer));
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& PageDeviceService::Definition_() {
  return kDefinition;
}

void PageDeviceService::Proxy_::Call(uint32_t kind,
                                     const std::string& options,
                                     CallCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kCallId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 8, kind);
  builder.SetPointer(params + 16, builder.WriteString(options));
  client_->SendWithReply(std::move(message),
                         base::BindOnce(
                             [](CallCallback callback, mojo::Message* reply) {
                               mojo::PayloadReader reader(reply->payload());
                               std::string answer;
                               // The answer is read before the callback runs, so a reply with an
                               // unreadable text does not reach the caller.
                               if (!reader.ReadString(16, &answer)) {
                                 return false;
                               }
                               std::move(callback).Run(reader.Read<uint32_t>(8),
                                                       answer);
                               return true;
                             },
                             std::move(callback)));
}

bool PageDeviceService::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  // The method has an answer, so a call without a responder is refused before its payload is read.
  if (!responder || message->name() != kCallId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::string options;
  if (!reader.ReadString(16, &options)) {
    return false;
  }
  impl_->Call(reader.Read<uint32_t>(8), options,
              base::BindOnce(&SendAnswer, std::move(responder)));
  return true;
}

}  // namespace blink::mojom
