/*
 * Carries PageServiceWorkerHost calls as messages, from the proxy's methods to Stub_::Accept and
 * back. Six of the seven calls share one reply shape, a status with a list of strings: SendAnswer
 * writes it on the stub's side and Proxy_::Send decodes it for the caller's callback. PostMessage
 * differs, being one-way and moving message pipes along with its data. Offsets are repeated in the
 * layout tables, the writers and the readers, and have to stay the same in all of them.
 */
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

// After the 8-byte header come two 8-byte string pointers, at 8 and 16, which makes 24. The
// characters themselves lie outside the struct.
constexpr FieldDefinition kRegisterFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
};
constexpr StructDefinition kRegister{24, kRegisterFields, 2};

// Shared by the calls whose single argument is a string, whether that is a client's URL or a
// scope.
constexpr FieldDefinition kUrlFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kUrl{16, kUrlFields, 1};

constexpr StructDefinition kNone{8, nullptr, 0};

// The status is declared as an enum, while SendAnswer writes it and Proxy_::Send reads it as a
// plain uint32.
constexpr FieldDefinition kAnswerFields[] = {
    {8, FieldKind::kEnum, false, nullptr, 3},
    {16, FieldKind::kStringArray},
};
constexpr StructDefinition kAnswer{24, kAnswerFields, 2};

// A handle array holds uint32 indices into the message's attached handles, not the handles
// themselves, so the pipes travel beside the payload.
constexpr FieldDefinition kPostMessageFields[] = {
    {8, FieldKind::kUint64},
    {16, FieldKind::kString},
    {24, FieldKind::kHandleArray},
};
constexpr StructDefinition kPostMessage{32, kPostMessageFields, 3};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Register", PageServiceWorkerHost::kRegisterId, 0, &kRegister, &kAnswer},
    {"GetRegistration", PageServiceWorkerHost::kGetRegistrationId, 0, &kUrl,
     &kAnswer},
    {"GetRegistrations", PageServiceWorkerHost::kGetRegistrationsId, 0, &kNone,
     &kAnswer},
    {"Unregister", PageServiceWorkerHost::kUnregisterId, 0, &kUrl, &kAnswer},
    {"Update", PageServiceWorkerHost::kUpdateId, 0, &kUrl, &kAnswer},
    {"Watch", PageServiceWorkerHost::kWatchId, 0, &kNone, &kAnswer},
    {"PostMessage", PageServiceWorkerHost::kPostMessageId, 0, &kPostMessage,
     nullptr},
};
// Must match the number of rows in kMethods.
constexpr mojo::InterfaceDefinition kDefinition{PageServiceWorkerHost::Name_,
                                                kMethods, 7};

// Accept binds this to the responder as the implementation's callback, so the answer may be sent
// after Accept has returned.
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
  SendUrl(kGetRegistrationId, client_url, std::move(callback));
}

void PageServiceWorkerHost::Proxy_::Unregister(const std::string& scope,
                                               Callback callback) {
  SendUrl(kUnregisterId, scope, std::move(callback));
}

void PageServiceWorkerHost::Proxy_::Update(const std::string& scope,
                                           Callback callback) {
  SendUrl(kUpdateId, scope, std::move(callback));
}

void PageServiceWorkerHost::Proxy_::Watch(Callback callback) {
  mojo::Message message =
      client_->MakeRequest(kWatchId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  Send(std::move(message), std::move(callback));
}

// Takes ownership of the ports: each is moved into the message and can't be used by the caller
// afterwards. No callback exists, so the caller isn't told whether the message was delivered.
void PageServiceWorkerHost::Proxy_::PostMessage(
    int64_t version_id,
    const std::string& data,
    std::vector<mojo::ScopedMessagePipeHandle> ports) {
  mojo::Message message = client_->MakeRequest(kPostMessageId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  // The cast keeps all 64 bits and the stub casts back, so -1 crosses as the largest uint64 and
  // arrives as -1.
  builder.Write<uint64_t>(params + 8, static_cast<uint64_t>(version_id));
  builder.SetPointer(params + 16, builder.WriteString(data));
  // Elements are 4 bytes wide, one for each port. With no ports the array is still written, with
  // zero elements, so the field at 24 always points at something.
  const size_t array =
      builder.AllocateArray(4, static_cast<uint32_t>(ports.size()));
  for (size_t i = 0; i < ports.size(); ++i) {
    // The handle is attached first, so its index is the new size less one. Elements follow the
    // array's own 8-byte header: for two ports on a message with no other handles, index 0 goes to
    // array + 8 and index 1 to array + 12.
    message.handles().emplace_back(std::move(ports[i]));
    builder.Write<uint32_t>(
        array + 8 + 4 * i, static_cast<uint32_t>(message.handles().size() - 1));
  }
  builder.SetPointer(params + 24, array);
  client_->Send(std::move(message));
}

// Common body of the calls that take one string; `name` is the method's id and alone tells them
// apart on the other side.
void PageServiceWorkerHost::Proxy_::SendUrl(uint32_t name,
                                            const std::string& url,
                                            Callback callback) {
  mojo::Message message =
      client_->MakeRequest(name, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetPointer(params + 8, builder.WriteString(url));
  Send(std::move(message), std::move(callback));
}

void PageServiceWorkerHost::Proxy_::GetRegistrations(Callback callback) {
  mojo::Message message =
      client_->MakeRequest(kGetRegistrationsId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  Send(std::move(message), std::move(callback));
}

// Final step of every call that expects an answer. The callback moves into the reply handler and
// runs at most once, when the reply arrives.
void PageServiceWorkerHost::Proxy_::Send(mojo::Message message,
                                         Callback callback) {
  client_->SendWithReply(std::move(message),
                         base::BindOnce(
                             [](Callback callback, mojo::Message* reply) {
                               mojo::PayloadReader reader(reply->payload());
                               std::vector<std::string> values;
                               // An unreadable list makes the handler return false, and the
                               // caller's callback is then dropped without running, not run with a
                               // partial answer.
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
  mojo::PayloadReader reader(message->payload());
  // Handled ahead of the switch because the responder rule is reversed here: this call must come
  // without one, while those below can't do without it.
  if (message->name() == kPostMessageId) {
    std::string data;
    std::vector<uint32_t> indices;
    if (responder || !reader.ReadString(16, &data) ||
        !reader.ReadUint32Array(24, &indices)) {
      return false;
    }
    std::vector<mojo::ScopedMessagePipeHandle> ports;
    for (uint32_t index : indices) {
      // The index comes from the payload, so it is checked against the attached handles before
      // use, as are the handle's kind and validity. An index listed twice fails the second time,
      // since the first move left that pipe invalid. On failure, the ports already collected are
      // closed with the local vector.
      if (index >= message->handles().size() ||
          message->handles()[index].kind !=
              mojo::AttachedHandle::Kind::kMessagePipe ||
          !message->handles()[index].pipe.is_valid()) {
        return false;
      }
      ports.push_back(std::move(message->handles()[index].pipe));
    }
    impl_->PostMessage(static_cast<int64_t>(reader.Read<uint64_t>(8)), data,
                       std::move(ports));
    return true;
  }
  if (!responder) {
    return false;
  }
  // The responder now belongs to `answer`. A return of false further down destroys both without
  // sending a reply.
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
    // These three have the same payload, so the string is read once and the name is looked at
    // again to choose the call.
    case kGetRegistrationId:
    case kUnregisterId:
    case kUpdateId: {
      std::string url;
      if (!reader.ReadString(8, &url)) {
        return false;
      }
      if (message->name() == kGetRegistrationId) {
        impl_->GetRegistration(url, std::move(answer));
      } else if (message->name() == kUnregisterId) {
        impl_->Unregister(url, std::move(answer));
      } else {
        impl_->Update(url, std::move(answer));
      }
      return true;
    }
    case kWatchId:
      impl_->Watch(std::move(answer));
      return true;
    case kGetRegistrationsId:
      impl_->GetRegistrations(std::move(answer));
      return true;
  }
  return false;
}

}  // namespace blink::mojom
