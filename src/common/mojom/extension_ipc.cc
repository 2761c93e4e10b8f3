/*
 * Carries extension calls between renderer and browser as mojo messages. Constant tables describe
 * each message's fields for the Definition_ accessors; the proxies lay out parameters at those
 * offsets and send them, and the stubs read them back and call the implementation. A method with a
 * result needs a responder on the receiving side, and its reply comes back through the callback
 * given to the proxy. Offsets in the tables, writers and readers must change together.
 */
#include "src/common/mojom/extension_ipc.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace vireo::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// An 8-byte header comes first. The name, arguments and extension id are 8-byte string pointers at
// 8, 16 and 24; the request id and context type take 4 bytes each at 32 and 36; the user gesture
// is at 40, and padding to a multiple of 8 gives 48.
constexpr FieldDefinition kRequestFields[] = {
    {8, FieldKind::kString},  {16, FieldKind::kString},
    {24, FieldKind::kString}, {32, FieldKind::kUint32},
    {36, FieldKind::kUint32}, {40, FieldKind::kBool},
};
constexpr StructDefinition kRequestParams{48, kRequestFields, 6};
// Success, results and error, in that order. The bool at 8 is padded so that the string pointer
// after it starts at 16.
constexpr FieldDefinition kReplyFields[] = {
    {8, FieldKind::kBool},
    {16, FieldKind::kString},
    {24, FieldKind::kString},
};
constexpr StructDefinition kReplyParams{32, kReplyFields, 3};
constexpr mojo::MethodDefinition kHostMethods[] = {
    {"Request", ExtensionFrameHostIpc::kRequestId, 0, &kRequestParams,
     &kReplyParams},
};
constexpr mojo::InterfaceDefinition kHostDefinition{kExtensionFrameHostIpcName,
                                                    kHostMethods, 1};

constexpr FieldDefinition kSetFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kSetParams{16, kSetFields, 1};
// The routing id is written and read as int32_t; the 4-byte slot carries the same bits, so -2
// comes back as -2.
constexpr FieldDefinition kExecuteFields[] = {
    {8, FieldKind::kUint32},
    {16, FieldKind::kString},
};
constexpr StructDefinition kExecuteParams{24, kExecuteFields, 2};
constexpr FieldDefinition kExecuteReplyFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kExecuteReplyParams{16, kExecuteReplyFields, 1};
// A null reply definition marks SetExtensions as one-way, while ExecuteCode has reply fields. The
// count in the interface definition below must match this table.
constexpr mojo::MethodDefinition kRendererMethods[] = {
    {"SetExtensions", ExtensionRendererIpc::kSetExtensionsId, 0, &kSetParams,
     nullptr},
    {"ExecuteCode", ExtensionRendererIpc::kExecuteCodeId, 0, &kExecuteParams,
     &kExecuteReplyParams},
};
constexpr mojo::InterfaceDefinition kRendererDefinition{
    kExtensionRendererIpcName, kRendererMethods, 2};

// Strings lie outside the fixed struct: the text is written first, then the pointer field is set
// to its offset. `field` must already include the struct's own offset, hence the callers' `params
// + 8` and the like.
void WriteStringField(mojo::PayloadBuilder& builder,
                      size_t field,
                      const std::string& text) {
  size_t offset = builder.WriteString(text);
  builder.SetPointer(field, offset);
}

}  // namespace

// static
const mojo::InterfaceDefinition& ExtensionFrameHostIpc::Definition_() {
  return kHostDefinition;
}

// static
const mojo::InterfaceDefinition& ExtensionRendererIpc::Definition_() {
  return kRendererDefinition;
}

void ExtensionFrameHostIpc::Proxy_::Request(const std::string& name,
                                            const std::string& arguments,
                                            uint32_t request_id,
                                            uint32_t context_type,
                                            const std::string& extension_id,
                                            bool user_gesture,
                                            RequestCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kRequestId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(48);
  builder.Write<uint32_t>(params + 32, request_id);
  builder.Write<uint32_t>(params + 36, context_type);
  builder.SetBool(params + 40, user_gesture);
  WriteStringField(builder, params + 8, name);
  WriteStringField(builder, params + 16, arguments);
  WriteStringField(builder, params + 24, extension_id);
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](RequestCallback callback, mojo::Message* reply) {
            mojo::PayloadReader reader(reply->payload());
            std::string results;
            std::string error;
            // Both strings are checked before the callback runs; on a malformed reply the callback
            // is not run and false is returned.
            if (!reader.ReadString(16, &results) ||
                !reader.ReadString(24, &error)) {
              return false;
            }
            std::move(callback).Run(reader.ReadBool(8), results, error);
            return true;
          },
          std::move(callback)));
}

bool ExtensionFrameHostIpc::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  // A request without a responder could not be answered, so it is refused like an unknown method.
  if (message->name() != kRequestId || !responder) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::string name;
  std::string arguments;
  std::string extension_id;
  if (!reader.ReadString(8, &name) || !reader.ReadString(16, &arguments) ||
      !reader.ReadString(24, &extension_id)) {
    return false;
  }
  // The callback owns the responder, so the implementation may answer after Accept has returned.
  // It can run only once, so one request gets at most one reply.
  impl_->Request(
      name, arguments, reader.Read<uint32_t>(32), reader.Read<uint32_t>(36),
      extension_id, reader.ReadBool(40),
      base::BindOnce(
          [](std::unique_ptr<mojo::MessageResponder> responder, bool success,
             const std::string& results, const std::string& error) {
            mojo::Message reply = responder->MakeReply();
            mojo::PayloadBuilder builder(&reply.payload());
            size_t params = builder.AllocateStruct(32);
            builder.SetBool(params + 8, success);
            WriteStringField(builder, params + 16, results);
            WriteStringField(builder, params + 24, error);
            responder->Send(std::move(reply));
          },
          std::move(responder)));
  return true;
}

void ExtensionRendererIpc::Proxy_::SetExtensions(
    const std::string& extensions) {
  // Flags of 0 ask for no response, so the sender learns nothing of the outcome.
  mojo::Message message = client_->MakeRequest(kSetExtensionsId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  WriteStringField(builder, params + 8, extensions);
  client_->Send(std::move(message));
}

void ExtensionRendererIpc::Proxy_::ExecuteCode(int32_t routing_id,
                                               const std::string& request,
                                               ExecuteCodeCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kExecuteCodeId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<int32_t>(params + 8, routing_id);
  WriteStringField(builder, params + 16, request);
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](ExecuteCodeCallback callback, mojo::Message* reply) {
            std::string result;
            // The reply's only field is the string at 8; if it cannot be read, the callback is not
            // run.
            if (!mojo::PayloadReader(reply->payload()).ReadString(8, &result)) {
              return false;
            }
            std::move(callback).Run(result);
            return true;
          },
          std::move(callback)));
}

bool ExtensionRendererIpc::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  // ExecuteCode is told apart first; what falls through must be SetExtensions, or it is refused
  // below.
  if (message->name() == kExecuteCodeId) {
    mojo::PayloadReader reader(message->payload());
    std::string request;
    if (!responder || !reader.ReadString(16, &request)) {
      return false;
    }
    // The responder moves into the callback, which builds and sends the 16-byte reply when the
    // implementation runs it.
    impl_->ExecuteCode(reader.Read<int32_t>(8), request,
                       base::BindOnce(
                           [](std::unique_ptr<mojo::MessageResponder> responder,
                              const std::string& result) {
                             mojo::Message reply = responder->MakeReply();
                             mojo::PayloadBuilder builder(&reply.payload());
                             size_t params = builder.AllocateStruct(16);
                             WriteStringField(builder, params + 8, result);
                             responder->Send(std::move(reply));
                           },
                           std::move(responder)));
    return true;
  }
  std::string extensions;
  // The name is compared first, so the payload of an unknown method is not read.
  if (message->name() != kSetExtensionsId ||
      !mojo::PayloadReader(message->payload()).ReadString(8, &extensions)) {
    return false;
  }
  impl_->SetExtensions(extensions);
  return true;
}

}  // namespace vireo::mojom
