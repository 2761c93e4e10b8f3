/*
 * Carries the two CodeCacheHost calls over a mojo pipe. The proxy lays a call's arguments out as a
 * parameter struct and sends it; the stub reads the same offsets back and calls the
 * implementation. A fetch is answered through a responder bound into the callback that the
 * implementation receives, while the metadata call gets no answer. The field tables describe these
 * layouts for Definition_, so tables, proxy, stub and reply writer must change together.
 */
#include "platform/blink/public/common/loader/code_cache_host_ipc.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// The 32 bytes are an 8-byte struct header, two 8-byte string pointers, the 4-byte tag at 24 and 4
// bytes of padding.
constexpr FieldDefinition kFetchFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
    {24, FieldKind::kUint32},
};
constexpr StructDefinition kFetch{32, kFetchFields, 3};

constexpr FieldDefinition kFetchReplyFields[] = {
    {8, FieldKind::kString},
};
constexpr StructDefinition kFetchReply{16, kFetchReplyFields, 1};

// Offsets 8, 16 and 24 repeat those of kFetchFields, which lets Accept read the leading arguments
// before it looks at the method name; the data pointer follows at 32.
constexpr FieldDefinition kGeneratedFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
    {24, FieldKind::kUint32},
    {32, FieldKind::kString},
};
constexpr StructDefinition kGenerated{40, kGeneratedFields, 4};

constexpr mojo::MethodDefinition kMethods[] = {
    {"FetchCachedCode", CodeCacheHost::kFetchCachedCodeId, 0, &kFetch,
     &kFetchReply},
    {"DidGenerateCacheableMetadata", CodeCacheHost::kDidGenerateId, 0,
     &kGenerated, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{CodeCacheHost::Name_, kMethods,
                                                2};

void SendFetchReply(std::unique_ptr<mojo::MessageResponder> responder,
                    const std::string& data) {
  // The reply is made by the responder of the request it answers; its 16 bytes are the struct
  // header and one string pointer, as in kFetchReply.
  mojo::Message reply = responder->MakeReply();
  mojo::PayloadBuilder builder(&reply.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetPointer(params + 8, builder.WriteString(data));
  responder->Send(std::move(reply));
}

}  // namespace

// static
const mojo::InterfaceDefinition& CodeCacheHost::Definition_() {
  return kDefinition;
}

void CodeCacheHost::Proxy_::FetchCachedCode(const std::string& url,
                                            const std::string& source_hash,
                                            uint32_t v8_tag,
                                            FetchCachedCodeCallback callback) {
  mojo::Message request =
      client_->MakeRequest(kFetchCachedCodeId, mojo::kMessageExpectsResponse);
  mojo::PayloadBuilder builder(&request.payload());
  // An offset rather than an address, so it still names the struct after WriteString has added
  // bytes to the payload.
  size_t params = builder.AllocateStruct(32);
  builder.SetPointer(params + 8, builder.WriteString(url));
  builder.SetPointer(params + 16, builder.WriteString(source_hash));
  builder.Write<uint32_t>(params + 24, v8_tag);
  client_->SendWithReply(
      std::move(request),
      base::BindOnce(
          [](FetchCachedCodeCallback callback, mojo::Message* reply) {
            // A reply whose string does not read returns false here, and the caller's callback is
            // then dropped without being run.
            mojo::PayloadReader reader(reply->payload());
            std::string data;
            if (!reader.ReadString(8, &data)) {
              return false;
            }
            std::move(callback).Run(data);
            return true;
          },
          std::move(callback)));
}

void CodeCacheHost::Proxy_::DidGenerateCacheableMetadata(
    const std::string& url,
    const std::string& source_hash,
    uint32_t v8_tag,
    const std::string& data) {
  mojo::Message message = client_->MakeRequest(kDidGenerateId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(40);
  builder.SetPointer(params + 8, builder.WriteString(url));
  builder.SetPointer(params + 16, builder.WriteString(source_hash));
  builder.Write<uint32_t>(params + 24, v8_tag);
  builder.SetPointer(params + 32, builder.WriteString(data));
  client_->Send(std::move(message));
}

bool CodeCacheHost::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::PayloadReader reader(message->payload());
  std::string url;
  std::string source_hash;
  if (!reader.ReadString(8, &url) || !reader.ReadString(16, &source_hash)) {
    return false;
  }
  const uint32_t v8_tag = reader.Read<uint32_t>(24);
  if (message->name() == kFetchCachedCodeId) {
    // Without a responder there is no way to deliver the data, so the message is refused before
    // the implementation sees it.
    if (!responder) {
      return false;
    }
    // The callback owns the responder, so the implementation may answer after Accept has returned.
    impl_->FetchCachedCode(
        url, source_hash, v8_tag,
        base::BindOnce(&SendFetchReply, std::move(responder)));
    return true;
  }
  if (message->name() == kDidGenerateId) {
    std::string data;
    if (!reader.ReadString(32, &data)) {
      return false;
    }
    impl_->DidGenerateCacheableMetadata(url, source_hash, v8_tag, data);
    return true;
  }
  return false;
}

}  // namespace blink::mojom
