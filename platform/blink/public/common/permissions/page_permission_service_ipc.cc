/*
 * Carries a page's permission, clipboard, media, fullscreen and storage calls to an
 * implementation, each with an answer. The proxy builds a payload and registers a reply handler
 * that unpacks the answer and runs the caller's callback. The stub decodes the request and hands
 * the implementation a callback that owns the responder; running it writes the reply. Answers come
 * in three shapes (status, status with text, number with a list of strings), and each shape has
 * one writer and one reader that the methods share, so a layout change touches both.
 */
#include "platform/blink/public/common/permissions/page_permission_service_ipc.h"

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

// The type is a plain number, so the definition sets no upper bound for it, unlike the status,
// whose enum field does. The stub passes it on as it came, which leaves judging unknown types to
// the implementation.
constexpr FieldDefinition kTypeFields[] = {{8, FieldKind::kUint32}};
constexpr StructDefinition kType{16, kTypeFields, 1};

// Statuses 0 to 2.
constexpr FieldDefinition kStatusFields[] = {
    {8, FieldKind::kEnum, false, nullptr, 3},
};
constexpr StructDefinition kStatus{16, kStatusFields, 1};

// Request of the four methods without arguments: only the 8 bytes that precede the first field
// offset elsewhere.
constexpr StructDefinition kNone{8, nullptr, 0};

constexpr FieldDefinition kTextFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kText{16, kTextFields, 1};

// The status needs 4 bytes, but the text's pointer takes an 8-byte slot, so it starts at 16 and
// bytes 12 to 15 stay unused.
constexpr FieldDefinition kStatusTextFields[] = {
    {8, FieldKind::kEnum, false, nullptr, 3},
    {16, FieldKind::kString},
};
constexpr StructDefinition kStatusText{24, kStatusTextFields, 2};

// Two 32-bit numbers fit one 8-byte slot, at 8 and 12, so the structure needs no more than 16
// bytes.
constexpr FieldDefinition kMediaFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kUint32},
};
constexpr StructDefinition kMedia{16, kMediaFields, 2};

constexpr FieldDefinition kMediaAnswerFields[] = {
    {8, FieldKind::kUint32},
    {16, FieldKind::kStringArray},
};
constexpr StructDefinition kMediaAnswer{24, kMediaAnswerFields, 2};

// Every method names a reply structure, which is why Accept can demand a responder before looking
// at the name. The 8 in kDefinition is this list's length and has to change with it.
constexpr mojo::MethodDefinition kMethods[] = {
    {"RequestPermission", PagePermissionService::kRequestId, 0, &kType,
     &kStatus},
    {"QueryPermission", PagePermissionService::kQueryId, 0, &kType, &kStatus},
    {"ReadClipboardText", PagePermissionService::kReadTextId, 0, &kNone,
     &kStatusText},
    {"WriteClipboardText", PagePermissionService::kWriteTextId, 0, &kText,
     &kStatus},
    {"RequestMedia", PagePermissionService::kRequestMediaId, 0, &kMedia,
     &kMediaAnswer},
    {"EnumerateDevices", PagePermissionService::kEnumerateDevicesId, 0, &kNone,
     &kMediaAnswer},
    {"ExitFullscreen", PagePermissionService::kExitFullscreenId, 0, &kNone,
     &kStatus},
    {"EstimateStorage", PagePermissionService::kEstimateStorageId, 0, &kNone,
     &kStatusText},
};
constexpr mojo::InterfaceDefinition kDefinition{PagePermissionService::Name_,
                                                kMethods, 8};

// Uses up the responder with one reply. Accept binds it first, so what remains is a callback
// taking the status.
void SendStatusReply(std::unique_ptr<mojo::MessageResponder> responder,
                     uint32_t status) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, status);
  responder->Send(std::move(reply));
}

// Also serves the storage estimate, which shares the (status, text) shape. The text is sent
// whatever the status is, so an implementation reporting failure must pass one as well.
void SendStatusTextReply(std::unique_ptr<mojo::MessageResponder> responder,
                         uint32_t status,
                         const std::string& text) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 8, status);
  builder.SetPointer(params + 16, builder.WriteString(text));
  responder->Send(std::move(reply));
}

// Sends `message` and hands its reply's (result, devices) to `callback`.
void SendExpectingMediaReply(mojo::EndpointClient* client,
                             mojo::Message message,
                             PagePermissionService::MediaCallback callback) {
  client->SendWithReply(std::move(message),
                        base::BindOnce(
                            [](PagePermissionService::MediaCallback callback,
                               mojo::Message* reply) {
                              mojo::PayloadReader reader(reply->payload());
                              std::vector<std::string> devices;
                              // The list is read before the callback runs. If it can't be read,
                              // the handler returns false and the callback is dropped without
                              // being run.
                              if (!reader.ReadStringArray(16, &devices)) {
                                return false;
                              }
                              std::move(callback).Run(reader.Read<uint32_t>(8),
                                                      devices);
                              return true;
                            },
                            std::move(callback)));
}

// Sends `message` and hands its reply's status to `callback`.
void SendExpectingStatusReply(mojo::EndpointClient* client,
                              mojo::Message message,
                              PagePermissionService::StatusCallback callback) {
  client->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](PagePermissionService::StatusCallback callback,
             mojo::Message* reply) {
            // Only a number at a fixed offset is read, so unlike the handlers for text and devices
            // this one has no failure path.
            std::move(callback).Run(
                mojo::PayloadReader(reply->payload()).Read<uint32_t>(8));
            return true;
          },
          std::move(callback)));
}

// Answers both RequestMedia and EnumerateDevices; the reader on the other side is
// SendExpectingMediaReply, which takes the number from 8 and the list from 16.
void SendMediaReply(std::unique_ptr<mojo::MessageResponder> responder,
                    uint32_t result,
                    const std::vector<std::string>& devices) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 8, result);
  builder.SetPointer(params + 16, builder.WriteStringArray(devices));
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& PagePermissionService::Definition_() {
  return kDefinition;
}

void PagePermissionService::Proxy_::RequestPermission(uint32_t type,
                                                      StatusCallback callback) {
  // Requesting and querying differ only in the method id; Send builds the same payload for both.
  Send(kRequestId, type, std::move(callback));
}

void PagePermissionService::Proxy_::QueryPermission(uint32_t type,
                                                    StatusCallback callback) {
  Send(kQueryId, type, std::move(callback));
}

void PagePermissionService::Proxy_::ReadClipboardText(TextCallback callback) {
  SendExpectingText(kReadTextId, std::move(callback));
}

void PagePermissionService::Proxy_::EstimateStorage(TextCallback callback) {
  SendExpectingText(kEstimateStorageId, std::move(callback));
}

// For methods with an empty request and a (status, text) answer. `method` must be an id whose
// reply is kStatusText, as the handler reads a string pointer at 16.
void PagePermissionService::Proxy_::SendExpectingText(uint32_t method,
                                                      TextCallback callback) {
  mojo::Message message =
      client_->MakeRequest(method, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->SendWithReply(std::move(message),
                         base::BindOnce(
                             [](TextCallback callback, mojo::Message* reply) {
                               mojo::PayloadReader reader(reply->payload());
                               std::string text;
                               if (!reader.ReadString(16, &text)) {
                                 return false;
                               }
                               std::move(callback).Run(reader.Read<uint32_t>(8),
                                                       text);
                               return true;
                             },
                             std::move(callback)));
}

void PagePermissionService::Proxy_::WriteClipboardText(
    const std::string& text,
    StatusCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kWriteTextId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  // `params` is an offset, so it still holds after WriteString has added to the payload.
  builder.SetPointer(params + 8, builder.WriteString(text));
  SendExpectingStatusReply(client_, std::move(message), std::move(callback));
}

void PagePermissionService::Proxy_::RequestMedia(uint32_t audio_type,
                                                 uint32_t video_type,
                                                 MediaCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kRequestMediaId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, audio_type);
  builder.Write<uint32_t>(params + 12, video_type);
  SendExpectingMediaReply(client_, std::move(message), std::move(callback));
}

void PagePermissionService::Proxy_::EnumerateDevices(MediaCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kEnumerateDevicesId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  SendExpectingMediaReply(client_, std::move(message), std::move(callback));
}

void PagePermissionService::Proxy_::ExitFullscreen(StatusCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kExitFullscreenId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  SendExpectingStatusReply(client_, std::move(message), std::move(callback));
}

// Builds the kType payload, so `method` must be one whose request has that layout and whose reply
// is a status.
void PagePermissionService::Proxy_::Send(uint32_t method,
                                         uint32_t type,
                                         StatusCallback callback) {
  mojo::Message message =
      client_->MakeRequest(method, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<uint32_t>(params + 8, type);
  SendExpectingStatusReply(client_, std::move(message), std::move(callback));
}

bool PagePermissionService::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  // Refusing here covers all the methods, since each owes an answer and moves the responder into a
  // callback.
  if (!responder) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kRequestMediaId:
      // The callback owns the responder, so the implementation may keep it and answer after Accept
      // has returned.
      impl_->RequestMedia(
          reader.Read<uint32_t>(8), reader.Read<uint32_t>(12),
          base::BindOnce(&SendMediaReply, std::move(responder)));
      return true;
    case kEnumerateDevicesId:
      impl_->EnumerateDevices(
          base::BindOnce(&SendMediaReply, std::move(responder)));
      return true;
    case kExitFullscreenId:
      impl_->ExitFullscreen(
          base::BindOnce(&SendStatusReply, std::move(responder)));
      return true;
    case kReadTextId:
      impl_->ReadClipboardText(
          base::BindOnce(&SendStatusTextReply, std::move(responder)));
      return true;
    case kEstimateStorageId:
      impl_->EstimateStorage(
          base::BindOnce(&SendStatusTextReply, std::move(responder)));
      return true;
    case kWriteTextId: {
      std::string text;
      // The text is the only argument whose reading can report failure, so this is the only case
      // that can refuse after the name has matched.
      if (!reader.ReadString(8, &text)) {
        return false;
      }
      impl_->WriteClipboardText(
          text, base::BindOnce(&SendStatusReply, std::move(responder)));
      return true;
    }
  }
  // The two methods left share the kType layout, so their argument is read once for both. The
  // cases above have returned already, which matters because some of their requests are only 8
  // bytes long and have nothing at offset 8.
  const uint32_t type = reader.Read<uint32_t>(8);
  switch (message->name()) {
    case kRequestId:
      impl_->RequestPermission(
          type, base::BindOnce(&SendStatusReply, std::move(responder)));
      return true;
    case kQueryId:
      impl_->QueryPermission(
          type, base::BindOnce(&SendStatusReply, std::move(responder)));
      return true;
  }
  return false;
}

}  // namespace blink::mojom
