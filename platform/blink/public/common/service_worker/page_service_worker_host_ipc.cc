#include "platform/blink/public/common/service_worker/page_service_worker_host_ipc.h"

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

constexpr FieldDefinition kRegisterFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
};
constexpr StructDefinition kRegister{24, kRegisterFields, 2};

constexpr FieldDefinition kUrlFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kUrl{16, kUrlFields, 1};

constexpr StructDefinition kNone{8, nullptr, 0};

constexpr FieldDefinition kAnswerFields[] = {
    {8, FieldKind::kEnum, false, nullptr, 3},
    {16, FieldKind::kStringArray},
};
constexpr StructDefinition kAnswer{24, kAnswerFields, 2};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Register", PageServiceWorkerHost::kRegisterId, 0, &kRegister, &kAnswer},
    {"GetRegistration", PageServiceWorkerHost::kGetRegistrationId, 0, &kUrl,
     &kAnswer},
    {"GetRegistrations", PageServiceWorkerHost::kGetRegistrationsId, 0, &kNone,
     &kAnswer},
};
constexpr mojo::InterfaceDefinition kDefinition{PageServiceWorkerHost::Name_,
                                                kMethods, 3};

void SendAnswer(std::unique_ptr<mojo::MessageResponder> responder,
                uint32_t status,
                const std::vector<std::string>& values) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 8, status);
  builder.SetPointer(params + 16, builder.WriteStringArray(values));
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& PageServiceWorkerHost::Definition_() {
  return kDefinition;
}

void PageServiceWorkerHost::Proxy_::Register(const std::string& script_url,
                                             const std::string& scope,
                                             Callback callback) {
  mojo::Message message =
      client_->MakeRequest(kRegisterId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8, builder.WriteString(script_url));
  builder.SetPointer(params + 16, builder.WriteString(scope));
  Send(std::move(message), std::move(callback));
}

void PageServiceWorkerHost::Proxy_::GetRegistration(
    const std::string& client_url,
    Callback callback) {
  mojo::Message message =
      client_->MakeRequest(kGetRegistrationId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetPointer(params + 8, builder.WriteString(client_url));
  Send(std::move(message), std::move(callback));
}

void PageServiceWorkerHost::Proxy_::GetRegistrations(Callback callback) {
  mojo::Message message =
      client_->MakeRequest(kGetRegistrationsId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  Send(std::move(message), std::move(callback));
}

void PageServiceWorkerHost::Proxy_::Send(mojo::Message message,
                                         Callback callback) {
  client_->SendWithReply(std::move(message),
                         base::BindOnce(
                             [](Callback callback, mojo::Message* reply) {
                               mojo::PayloadReader reader(reply->payload());
                               std::vector<std::string> values;
                               if (!reader.ReadStringArray(16, &values)) {
                                 return false;
                               }
                               std::move(callback).Run(reader.Read<uint32_t>(8),
                                                       values);
                               return true;
                             },
                             std::move(callback)));
}

bool PageServiceWorkerHost::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  if (!responder) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  auto answer = base::BindOnce(&SendAnswer, std::move(responder));
  switch (message->name()) {
    case kRegisterId: {
      std::string script_url;
      std::string scope;
      if (!reader.ReadString(8, &script_url) ||
          !reader.ReadString(16, &scope)) {
        return false;
      }
      impl_->Register(script_url, scope, std::move(answer));
      return true;
    }
    case kGetRegistrationId: {
      std::string client_url;
      if (!reader.ReadString(8, &client_url)) {
        return false;
      }
      impl_->GetRegistration(client_url, std::move(answer));
      return true;
    }
    case kGetRegistrationsId:
      impl_->GetRegistrations(std::move(answer));
      return true;
  }
  return false;
}

}  // namespace blink::mojom
