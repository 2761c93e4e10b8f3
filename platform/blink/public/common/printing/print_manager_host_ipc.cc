/*
 * Carries PrintManagerHost calls over a message pipe in both directions. A proxy method writes its
 * arguments at fixed offsets into a payload struct and hands the message to the endpoint client;
 * Stub_::Accept reads the same offsets and calls the implementation. Where an answer is due, the
 * stub passes a callback that owns the responder, and running it builds the reply that the proxy's
 * bound handler decodes for the caller. Each offset appears in the layout tables, in the writer
 * and in the reader, so a field can only move if all of these change together.
 */
#include "platform/blink/public/common/printing/print_manager_host_ipc.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Struct sizes include the 8-byte header, which is why the first field of the other layouts sits
// at 8. This one is the header alone and serves both for requests without arguments and for an
// empty reply.
constexpr StructDefinition kNone{8, nullptr, 0};

constexpr FieldDefinition kCookieFields[] = {{8, FieldKind::kUint32}};
constexpr StructDefinition kCookie{16, kCookieFields, 1};

// The cookie takes bytes 8 to 11. The array is held through an 8-byte pointer, which has to be
// aligned, so it starts at 16 and bytes 12 to 15 are padding: 16 + 8 gives the size of 24.
constexpr FieldDefinition kParamsFields[] = {
    {8, FieldKind::kUint32},
    {16, FieldKind::kStringArray},
};
constexpr StructDefinition kParams{24, kParamsFields, 2};

constexpr FieldDefinition kFlagFields[] = {{8, FieldKind::kBool}};
constexpr StructDefinition kFlag{16, kFlagFields, 1};

// Each bool has a 4-byte slot of its own here, so the second is at 12 and the struct ends at 16.
constexpr FieldDefinition kPreviewFields[] = {
    {8, FieldKind::kBool},
    {12, FieldKind::kBool},
};
constexpr StructDefinition kPreview{16, kPreviewFields, 2};

constexpr FieldDefinition kCancelFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kUint32},
};
constexpr StructDefinition kCancel{16, kCancelFields, 2};

// The last two entries of a row are the request's layout and the reply's. A null reply layout
// marks a one-way call, while &kNone means that a reply does come back but carries no fields.
constexpr mojo::MethodDefinition kMethods[] = {
    {"ScriptedPrint", PrintManagerHost::kScriptedPrintId, 0, &kCookie,
     &kParams},
    {"GetDefaultPrintSettings", PrintManagerHost::kGetDefaultPrintSettingsId, 0,
     &kNone, &kParams},
    {"SetupScriptedPrintPreview",
     PrintManagerHost::kSetupScriptedPrintPreviewId, 0, &kNone, &kNone},
    {"ShowScriptedPrintPreview", PrintManagerHost::kShowScriptedPrintPreviewId,
     0, &kFlag, nullptr},
    {"RequestPrintPreview", PrintManagerHost::kRequestPrintPreviewId, 0,
     &kPreview, nullptr},
    {"CheckForCancel", PrintManagerHost::kCheckForCancelId, 0, &kCancel,
     &kFlag},
};
// The count must equal the number of rows in kMethods, so adding a method means raising it too.
constexpr mojo::InterfaceDefinition kDefinition{PrintManagerHost::Name_,
                                                kMethods, 6};

// Bound with the responder as the implementation's PrintParamsCallback, so the reply goes out
// whenever the implementation runs it, which may be after Accept has returned.
void SendParams(std::unique_ptr<mojo::MessageResponder> responder,
                const PrintParams& params) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t out = builder.AllocateStruct(24);
  builder.Write<int32_t>(out + 8, params.document_cookie);
  // The strings are written behind the struct, and the slot at 16 is then pointed at them. `out`
  // is an offset into the payload rather than an address, so it still holds after the payload has
  // grown.
  builder.SetPointer(out + 16, builder.WriteStringArray(params.fields));
  responder->Send(std::move(reply));
}

// The reply still needs its header-only struct to match kNone; the caller learns just that the
// call was answered.
void SendNothing(std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder(&reply.payload()).AllocateStruct(8);
  responder->Send(std::move(reply));
}

void SendFlag(std::unique_ptr<mojo::MessageResponder> responder, bool flag) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t out = builder.AllocateStruct(16);
  builder.SetBool(out + 8, flag);
  responder->Send(std::move(reply));
}

// Wraps the caller's callback in a handler that decodes what SendParams wrote; both calls that
// return PrintParams use it. If the array can't be read, the handler returns false and the
// callback is destroyed without having run.
mojo::EndpointClient::ReplyHandler ParamsReply(
    PrintManagerHost::PrintParamsCallback callback) {
  return base::BindOnce(
      [](PrintManagerHost::PrintParamsCallback callback, mojo::Message* reply) {
        mojo::PayloadReader reader(reply->payload());
        PrintParams params;
        params.document_cookie = reader.Read<int32_t>(8);
        if (!reader.ReadStringArray(16, &params.fields)) {
          return false;
        }
        std::move(callback).Run(params);
        return true;
      },
      std::move(callback));
}

}  // namespace

// static
const mojo::InterfaceDefinition& PrintManagerHost::Definition_() {
  return kDefinition;
}

void PrintManagerHost::Proxy_::ScriptedPrint(int32_t cookie,
                                             PrintParamsCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kScriptedPrintId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  // The table declares this slot as uint32, but the bits pass through unchanged: a cookie of -1
  // travels as 0xFFFFFFFF and the stub's int32 read gives -1 again.
  builder.Write<int32_t>(params + 8, cookie);
  client_->SendWithReply(std::move(message), ParamsReply(std::move(callback)));
}

void PrintManagerHost::Proxy_::GetDefaultPrintSettings(
    PrintParamsCallback callback) {
  mojo::Message message = client_->MakeRequest(kGetDefaultPrintSettingsId,
                                               mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->SendWithReply(std::move(message), ParamsReply(std::move(callback)));
}

void PrintManagerHost::Proxy_::SetupScriptedPrintPreview(
    SetupScriptedPrintPreviewCallback callback) {
  mojo::Message message = client_->MakeRequest(kSetupScriptedPrintPreviewId,
                                               mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](SetupScriptedPrintPreviewCallback callback, mojo::Message*) {
            // There is nothing to read from the reply, as its arrival is the whole answer.
            std::move(callback).Run();
            return true;
          },
          std::move(callback)));
}

void PrintManagerHost::Proxy_::ShowScriptedPrintPreview(
    bool source_is_modifiable) {
  // Without the expects-response flag no responder is due on the other side, hence Send rather
  // than SendWithReply.
  mojo::Message message = client_->MakeRequest(kShowScriptedPrintPreviewId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetBool(params + 8, source_is_modifiable);
  client_->Send(std::move(message));
}

void PrintManagerHost::Proxy_::RequestPrintPreview(bool is_modifiable,
                                                   bool has_selection) {
  mojo::Message message = client_->MakeRequest(kRequestPrintPreviewId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetBool(params + 8, is_modifiable);
  builder.SetBool(params + 12, has_selection);
  client_->Send(std::move(message));
}

void PrintManagerHost::Proxy_::CheckForCancel(int32_t preview_ui_id,
                                              int32_t request_id,
                                              CheckForCancelCallback callback) {
  mojo::Message message =
      client_->MakeRequest(kCheckForCancelId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.Write<int32_t>(params + 8, preview_ui_id);
  builder.Write<int32_t>(params + 12, request_id);
  client_->SendWithReply(
      std::move(message),
      base::BindOnce(
          [](CheckForCancelCallback callback, mojo::Message* reply) {
            std::move(callback).Run(
                mojo::PayloadReader(reply->payload()).ReadBool(8));
            return true;
          },
          std::move(callback)));
}

// Dispatches on the method's hashed name. Returns true once the implementation has been called,
// even if its answer is still to come, and false for a message that was not handled.
bool PrintManagerHost::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kScriptedPrintId:
      // The callback needs a responder to answer through, so a request that came without one is
      // refused before the implementation sees it. The other calls with a reply do the same.
      if (!responder) {
        return false;
      }
      impl_->ScriptedPrint(reader.Read<int32_t>(8),
                           base::BindOnce(&SendParams, std::move(responder)));
      return true;
    case kGetDefaultPrintSettingsId:
      if (!responder) {
        return false;
      }
      impl_->GetDefaultPrintSettings(
          base::BindOnce(&SendParams, std::move(responder)));
      return true;
    case kSetupScriptedPrintPreviewId:
      if (!responder) {
        return false;
      }
      impl_->SetupScriptedPrintPreview(
          base::BindOnce(&SendNothing, std::move(responder)));
      return true;
    case kShowScriptedPrintPreviewId:
      impl_->ShowScriptedPrintPreview(reader.ReadBool(8));
      return true;
    case kRequestPrintPreviewId:
      impl_->RequestPrintPreview(reader.ReadBool(8), reader.ReadBool(12));
      return true;
    case kCheckForCancelId:
      if (!responder) {
        return false;
      }
      impl_->CheckForCancel(reader.Read<int32_t>(8), reader.Read<int32_t>(12),
                            base::BindOnce(&SendFlag, std::move(responder)));
      return true;
  }
  // Reached only by a name that matches none of the cases above.
  return false;
}

}  // namespace blink::mojom
