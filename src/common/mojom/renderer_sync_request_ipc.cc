/*
 * Asks, from a renderer frame, which plugin handles a URL and MIME type, and brings back the
 * plugin's description. The proxy offers a callback form and a blocking form; both build the same
 * request and decode the reply with the same function, and they differ in the message flags and in
 * where the result lands. The stub unpacks the request, checks the port and calls the
 * implementation's callback form, with the responder bound into the callback. The tables at the
 * top spell out the nested records, and their offsets must agree with the encoding and decoding
 * functions.
 */
#include "src/common/mojom/renderer_sync_request_ipc.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace vireo::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// The platform's URL record: its text.
constexpr FieldDefinition kUrlFields[] = {{8, FieldKind::kString}};
constexpr StructDefinition kUrl{16, kUrlFields, 1};
// The platform's origin record: scheme, host, port.
constexpr FieldDefinition kOriginFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
    {24, FieldKind::kUint32},
};
// A header, two pointers and a 4-byte port padded to 8 make 32 bytes. The port travels as 32 bits,
// so the stub has to check its range before narrowing it.
constexpr StructDefinition kOrigin{32, kOriginFields, 3};
constexpr FieldDefinition kRequestFields[] = {
    {8, FieldKind::kStruct, false, &kUrl},
    {16, FieldKind::kStruct, false, &kOrigin},
    {24, FieldKind::kString},
};
constexpr StructDefinition kRequest{32, kRequestFields, 3};

// The engine's plugin record.
constexpr FieldDefinition kPluginFields[] = {
    {8, FieldKind::kString},       {16, FieldKind::kString},
    {24, FieldKind::kString},      {32, FieldKind::kString},
    {40, FieldKind::kStringArray}, {48, FieldKind::kUint32},
    {52, FieldKind::kUint32},      {56, FieldKind::kStringArray},
    {64, FieldKind::kStringArray},
};
// The numbers at 48 and 52 share one 8-byte slot between the string arrays, so the size is 8 for
// the header, 32 for four strings, 8 for an array, 8 for the numbers and 16 for two more arrays:
// 72. DecodeReply and SendReply repeat these offsets.
constexpr StructDefinition kPlugin{72, kPluginFields, 9};
constexpr FieldDefinition kAnswerFields[] = {
    {8, FieldKind::kStruct, false, &kPlugin},
    {16, FieldKind::kString},
};
constexpr StructDefinition kAnswer{24, kAnswerFields, 2};
constexpr FieldDefinition kReplyFields[] = {
    {8, FieldKind::kStruct, false, &kAnswer},
};
// A reply is three structs deep: this one points to the answer, which points to the plugin.
constexpr StructDefinition kReply{16, kReplyFields, 1};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Request", RendererSyncRequestIpc::kRequestId, mojo::kMethodSync,
     &kRequest, &kReply},
};
constexpr mojo::InterfaceDefinition kDefinition{kRendererSyncRequestIpcName,
                                                kMethods, 1};

// Serves both proxy forms, which choose between callback and blocking behaviour through the flags.
mojo::Message EncodeRequest(const mojo::EndpointClient& client,
                            uint32_t flags,
                            const std::string& url,
                            const RequestOrigin& origin,
                            const std::string& mime_type) {
  mojo::Message message =
      client.MakeRequest(RendererSyncRequestIpc::kRequestId, flags);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  // AllocateStruct returns a position in the payload, so a field of a nested record is addressed
  // by adding its offset to that position: url_record + 8 is the slot for the URL's text.
  size_t url_record = builder.AllocateStruct(16);
  builder.SetPointer(params + 8, url_record);
  builder.SetPointer(url_record + 8, builder.WriteString(url));
  size_t origin_record = builder.AllocateStruct(32);
  builder.SetPointer(params + 16, origin_record);
  builder.SetPointer(origin_record + 8, builder.WriteString(origin.scheme));
  builder.SetPointer(origin_record + 16, builder.WriteString(origin.host));
  builder.Write<uint32_t>(origin_record + 24, origin.port);
  builder.SetPointer(params + 24, builder.WriteString(mime_type));
  return message;
}

// Returns null when a record or string can't be read, so a non-null result is completely filled
// in. Both reply handlers rely on that.
std::unique_ptr<PluginLookupReply> DecodeReply(const mojo::Message& reply) {
  mojo::PayloadReader reader(reply.payload());
  std::optional<size_t> answer = reader.Follow(8);
  // An absent answer leaves plugin empty too, so one test covers both. Field offsets count from
  // the record just found: with the answer at 16, its plugin pointer is at 24 and its MIME type
  // pointer at 32.
  std::optional<size_t> plugin =
      answer ? reader.Follow(*answer + 8) : std::nullopt;
  if (!plugin) {
    return nullptr;
  }
  auto decoded = std::make_unique<PluginLookupReply>();
  WebPluginInfo& info = decoded->plugin;
  if (!reader.ReadString(*plugin + 8, &info.name) ||
      !reader.ReadString(*plugin + 16, &info.path) ||
      !reader.ReadString(*plugin + 24, &info.version) ||
      !reader.ReadString(*plugin + 32, &info.description) ||
      !reader.ReadStringArray(*plugin + 40, &info.mime_types) ||
      !reader.ReadStringArray(*plugin + 56, &info.mime_type_extensions) ||
      !reader.ReadStringArray(*plugin + 64, &info.mime_type_descriptions) ||
      !reader.ReadString(*answer + 16, &decoded->actual_mime_type)) {
    return nullptr;
  }
  // Reading a plain number gives no result to test, so these follow the reads that can fail.
  info.type = reader.Read<uint32_t>(*plugin + 48);
  info.background_color = reader.Read<uint32_t>(*plugin + 52);
  return decoded;
}

// Runs as the callback that the stub gives the implementation. A null answer sends the struct
// without setting its pointer. An implementation that found no plugin should pass a default
// PluginLookupReply instead, which goes through the full path with empty strings and lists.
void SendReply(std::unique_ptr<mojo::MessageResponder> responder,
               std::unique_ptr<PluginLookupReply> answer) {
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(16);
  if (answer) {
    size_t record = builder.AllocateStruct(24);
    builder.SetPointer(params + 8, record);
    const WebPluginInfo& info = answer->plugin;
    size_t plugin = builder.AllocateStruct(72);
    builder.SetPointer(record + 8, plugin);
    builder.SetPointer(plugin + 8, builder.WriteString(info.name));
    builder.SetPointer(plugin + 16, builder.WriteString(info.path));
    builder.SetPointer(plugin + 24, builder.WriteString(info.version));
    builder.SetPointer(plugin + 32, builder.WriteString(info.description));
    builder.SetPointer(plugin + 40, builder.WriteStringArray(info.mime_types));
    builder.Write<uint32_t>(plugin + 48, info.type);
    builder.Write<uint32_t>(plugin + 52, info.background_color);
    builder.SetPointer(plugin + 56,
                       builder.WriteStringArray(info.mime_type_extensions));
    builder.SetPointer(plugin + 64,
                       builder.WriteStringArray(info.mime_type_descriptions));
    builder.SetPointer(record + 16,
                       builder.WriteString(answer->actual_mime_type));
  }
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& RendererSyncRequestIpc::Definition_() {
  return kDefinition;
}

// Has a body rather than being pure virtual, so an implementation behind the stub can override the
// callback form alone; the stub calls no other.
bool RendererSyncRequestIpc::Request(const std::string&,
                                     const RequestOrigin&,
                                     const std::string&,
                                     std::unique_ptr<PluginLookupReply>*) {
  NOTREACHED() << "the blocking form is a proxy's";
  return false;
}

void RendererSyncRequestIpc::Proxy_::Request(const std::string& url,
                                             const RequestOrigin& origin,
                                             const std::string& mime_type,
                                             RequestCallback callback) {
  client_->SendWithReply(
      EncodeRequest(*client_, mojo::kMessageExpectsResponse, url, origin,
                    mime_type),
      base::BindOnce(
          [](RequestCallback callback, mojo::Message* reply) {
            // An unreadable reply returns false to the client, and the callback is dropped without
            // running.
            std::unique_ptr<PluginLookupReply> decoded = DecodeReply(*reply);
            if (!decoded) {
              return false;
            }
            std::move(callback).Run(std::move(decoded));
            return true;
          },
          std::move(callback)));
}

bool RendererSyncRequestIpc::Proxy_::Request(
    const std::string& url,
    const RequestOrigin& origin,
    const std::string& mime_type,
    std::unique_ptr<PluginLookupReply>* reply) {
  // kMessageIsSync is what sets this request apart from the callback form's. The slot is bound as
  // a raw pointer and must stay valid until SendSync returns.
  return client_->SendSync(
      EncodeRequest(*client_,
                    mojo::kMessageExpectsResponse | mojo::kMessageIsSync, url,
                    origin, mime_type),
      base::BindOnce(
          [](std::unique_ptr<PluginLookupReply>* slot, mojo::Message* reply) {
            std::unique_ptr<PluginLookupReply> decoded = DecodeReply(*reply);
            if (!decoded) {
              return false;
            }
            *slot = std::move(decoded);
            return true;
          },
          base::Unretained(reply)));
}

bool RendererSyncRequestIpc::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::PayloadReader reader(message->payload());
  std::optional<size_t> url_record = reader.Follow(8);
  std::optional<size_t> origin_record = reader.Follow(16);
  std::string url;
  RequestOrigin origin;
  std::string mime_type;
  // The order matters: the tests of the two records must come before the reads that dereference
  // them.
  if (message->name() != kRequestId || !url_record || !origin_record ||
      !reader.ReadString(*url_record + 8, &url) ||
      !reader.ReadString(*origin_record + 8, &origin.scheme) ||
      !reader.ReadString(*origin_record + 16, &origin.host) ||
      !reader.ReadString(24, &mime_type)) {
    return false;
  }
  uint32_t port = reader.Read<uint32_t>(*origin_record + 24);
  // Port 65535 passes and 65536 is refused; without this test the cast below would turn 65536 into
  // 0.
  if (port > 0xFFFF) {
    return false;
  }
  origin.port = static_cast<uint16_t>(port);
  // The url, origin and mime_type are locals passed by reference, so an implementation that
  // answers after returning must copy what it still needs.
  impl_->Request(url, origin, mime_type,
                 base::BindOnce(&SendReply, std::move(responder)));
  return true;
}

}  // namespace vireo::mojom
