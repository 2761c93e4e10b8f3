/*
 * Carries a frame's notification calls to an implementation and the answers back. The proxy writes
 * each call's arguments into a payload; the stub reads them and calls the implementation, binding
 * the responder into a callback where an answer is due, so that running the callback sends the
 * reply. Back at the proxy, a reply handler unpacks the payload and hands the values to the
 * caller. Offsets in the tables, writers and readers have to agree, as nothing ties them together
 * at compile time.
 */
#include "platform/blink/public/common/notifications/notification_service_ipc.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Strings take an 8-byte pointer slot, while flags and 32-bit numbers take 4 bytes, so pairs of
// them share a slot: 40 with 44, 48 with 52. The last pointer, at 56, ends at 64, the structure's
// size. The icon's pixels use a string field as a plain run of bytes.
constexpr FieldDefinition kRequestFields[] = {
    {8, FieldKind::kString},  {16, FieldKind::kString},
    {24, FieldKind::kString}, {32, FieldKind::kString},
    {40, FieldKind::kBool},   {44, FieldKind::kBool},
    {48, FieldKind::kUint32}, {52, FieldKind::kUint32},
    {56, FieldKind::kString},
};
constexpr StructDefinition kRequest{64, kRequestFields, 9};

constexpr FieldDefinition kDisplayFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kStruct, false, &kRequest},
};
constexpr StructDefinition kDisplay{24, kDisplayFields, 2};

constexpr FieldDefinition kCloseFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kClose{16, kCloseFields, 1};

// No fields, only the 8 bytes that precede the first field offset elsewhere. The three methods
// without arguments share it as their request.
constexpr StructDefinition kAwait{8, nullptr, 0};

// The event is bounded by the count, 4, so 0 to 3 are its valid values; a new enumerator needs the
// count raised too.
constexpr FieldDefinition kEventFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kEnum, false, nullptr, kNotificationEventCount},
};
constexpr StructDefinition kEvent{24, kEventFields, 2};

constexpr FieldDefinition kPermissionFields[] = {
    {8, FieldKind::kEnum, false, nullptr, kNotificationPermissionCount},
};
constexpr StructDefinition kPermission{16, kPermissionFields, 1};

// A null last entry marks a method without a reply. Only GetPermissionStatus carries the sync
// flag, as it alone has a blocking form. The list's length is repeated as 5 in kDefinition and
// must follow any change here.
constexpr mojo::MethodDefinition kMethods[] = {
    {"DisplayNonPersistentNotification", NotificationService::kDisplayId, 0,
     &kDisplay, nullptr},
    {"CloseNonPersistentNotification", NotificationService::kCloseId, 0,
     &kClose, nullptr},
    {"AwaitNotificationEvent", NotificationService::kAwaitEventId, 0, &kAwait,
     &kEvent},
    {"GetPermissionStatus", NotificationService::kGetPermissionId,
     mojo::kMethodSync, &kAwait, &kPermission},
    {"RequestPermission", NotificationService::kRequestPermissionId, 0, &kAwait,
     &kPermission},
};
constexpr mojo::InterfaceDefinition kDefinition{NotificationService::Name_,
                                                kMethods, 5};

// Takes over the responder and uses it up with one reply. Accept binds it as the first argument,
// which leaves a callback that takes just the status.
void SendPermissionReply(std::unique_ptr<mojo::MessageResponder> responder,
                         NotificationPermission status) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(status));
  responder->Send(std::move(reply));
}

NotificationPermission ReadPermission(mojo::Message* reply) {
  return static_cast<NotificationPermission>(
      mojo::PayloadReader(reply->payload()).Read<uint32_t>(8));
}

void SendEventReply(std::unique_ptr<mojo::MessageResponder> responder,
                    const std::string& token,
                    NotificationEvent event) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8, builder.WriteString(token));
  builder.Write<uint32_t>(params + 16, static_cast<uint32_t>(event));
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& NotificationService::Definition_() {
  return kDefinition;
}

void NotificationService::Proxy_::DisplayNonPersistentNotification(
    const std::string& token,
    const NotificationRequest& request) {
  mojo::Message message = client_->MakeRequest(kDisplayId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8, builder.WriteString(token));
  // The request is a structure of its own, so its fields are written relative to `data`, not
  // `params`: the title's pointer goes to data + 8.
  size_t data = builder.AllocateStruct(64);
  builder.SetPointer(params + 16, data);
  builder.SetPointer(data + 8, builder.WriteString(request.title));
  builder.SetPointer(data + 16, builder.WriteString(request.body));
  builder.SetPointer(data + 24, builder.WriteString(request.icon_url));
  builder.SetPointer(data + 32, builder.WriteString(request.tag));
  builder.SetBool(data + 40, request.silent);
  builder.SetBool(data + 44, request.require_interaction);
  builder.Write<uint32_t>(data + 48, request.icon_width);
  builder.Write<uint32_t>(data + 52, request.icon_height);
  builder.SetPointer(data + 56, builder.WriteBytes(request.icon_pixels.data(),
                                                   request.icon_pixels.size()));
  client_->Send(std::move(message));
}

void NotificationService::Proxy_::CloseNonPersistentNotification(
    const std::string& token) {
  mojo::Message message = client_->MakeRequest(kCloseId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetPointer(params + 8, builder.WriteString(token));
  client_->Send(std::move(message));
}

void NotificationService::Proxy_::AwaitNotificationEvent(
    EventCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kAwaitEventId, mojo::kMessageExpectsResponse);
  // Even a call without arguments needs its empty structure, because kAwait describes the payload
  // as 8 bytes.
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->SendWithReply(std::move(message),
                         base::BindOnce(
                             [](EventCallback callback, mojo::Message* reply) {
                               mojo::PayloadReader reader(reply->payload());
                               std::string token;
                               // A reply whose token can't be read is refused, and the callback is
                               // then dropped without being run.
                               if (!reader.ReadString(8, &token)) {
                                 return false;
                               }
                               std::move(callback).Run(
                                   token, static_cast<NotificationEvent>(
                                              reader.Read<uint32_t>(16)));
                               return true;
                             },
                             std::move(callback)));
}

// Default for implementations that offer only the callback form: it fails and leaves `status`
// unwritten. The proxy overrides it with a real blocking call.
bool NotificationService::GetPermissionStatus(
    NotificationPermission* /*status*/) {
  return false;
}

void NotificationService::Proxy_::GetPermissionStatus(
    PermissionCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kGetPermissionId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](PermissionCallback callback, mojo::Message* reply) {
            std::move(callback).Run(ReadPermission(reply));
            return true;
          },
          std::move(callback)));
}

bool NotificationService::Proxy_::GetPermissionStatus(
    NotificationPermission* status) {
  // The sync flag goes with the blocking form only; the callback form sends the same method id
  // without it, so the stub handles both alike.
  mojo::Message message = client_->MakeRequest(
      kGetPermissionId, mojo::kMessageExpectsResponse | mojo::kMessageIsSync);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  // `status` is bound as a bare pointer and must stay valid until SendSync returns. It is written
  // only when a reply is handled, so callers should look at the result first.
  return client_->SendSync(
      std::move(message),
      base::BindOnce(
          [](NotificationPermission* status, mojo::Message* reply) {
            *status = ReadPermission(reply);
            return true;
          },
          base::Unretained(status)));
}

void NotificationService::Proxy_::RequestPermission(
    PermissionCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kRequestPermissionId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](PermissionCallback callback, mojo::Message* reply) {
            std::move(callback).Run(ReadPermission(reply));
            return true;
          },
          std::move(callback)));
}

bool NotificationService::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kDisplayId: {
      std::string token;
      std::optional<size_t> data = reader.Follow(16);
      NotificationRequest request;
      // The strings and pixels are read before the implementation is called, so it never gets a
      // half-filled request. `data` is tested before it is dereferenced, which makes the order of
      // these conditions matter.
      if (!reader.ReadString(8, &token) || !data ||
          !reader.ReadString(*data + 8, &request.title) ||
          !reader.ReadString(*data + 16, &request.body) ||
          !reader.ReadString(*data + 24, &request.icon_url) ||
          !reader.ReadString(*data + 32, &request.tag) ||
          !reader.ReadBytes(*data + 56, &request.icon_pixels)) {
        return false;
      }
      request.silent = reader.ReadBool(*data + 40);
      request.require_interaction = reader.ReadBool(*data + 44);
      request.icon_width = reader.Read<uint32_t>(*data + 48);
      request.icon_height = reader.Read<uint32_t>(*data + 52);
      impl_->DisplayNonPersistentNotification(token, request);
      return true;
    }
    case kCloseId: {
      std::string token;
      if (!reader.ReadString(8, &token)) {
        return false;
      }
      impl_->CloseNonPersistentNotification(token);
      return true;
    }
    case kAwaitEventId:
      // Without a responder no answer could be sent, so the call is refused rather than started.
      if (!responder) {
        return false;
      }
      impl_->AwaitNotificationEvent(
          base::BindOnce(&SendEventReply, std::move(responder)));
      return true;
    case kGetPermissionId:
      if (!responder) {
        return false;
      }
      // The callback argument selects the asynchronous overload. It owns the responder, so the
      // implementation may answer after Accept has returned.
      impl_->GetPermissionStatus(
          base::BindOnce(&SendPermissionReply, std::move(responder)));
      return true;
    case kRequestPermissionId:
      if (!responder) {
        return false;
      }
      impl_->RequestPermission(
          base::BindOnce(&SendPermissionReply, std::move(responder)));
      return true;
  }
  return false;
}

}  // namespace blink::mojom
