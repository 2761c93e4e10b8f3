/*
 * Sends every cache storage operation through one mojo method, so that all eight share a single
 * message layout. The proxy builds a request and either blocks for the answer or hands it to a
 * callback; the stub unpacks the request, calls the implementation and gives it a callback that
 * writes the reply. The list helpers fit several byte strings into one string field. Field offsets
 * appear in the definitions, the writers and the readers, and have to change in all three
 * together.
 */
#include "platform/blink/public/common/cache_storage/cache_storage_ipc.h"

#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"

namespace blink::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// The operation is declared as a plain number, with no range attached; Accept compares it with
// kCacheStorageLastOp itself.
constexpr FieldDefinition kCallFields[] = {
    {8, FieldKind::kUint32},
    {16, FieldKind::kString},
    {24, FieldKind::kString},
    {32, FieldKind::kString},
};
constexpr StructDefinition kCall{40, kCallFields, 4};
constexpr FieldDefinition kReplyFields[] = {
    {8, FieldKind::kBool},
    {16, FieldKind::kString},
    {24, FieldKind::kString},
};
constexpr StructDefinition kReply{32, kReplyFields, 3};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Call", CacheStorage::kCallId, mojo::kMethodSync, &kCall, &kReply},
};
constexpr mojo::InterfaceDefinition kDefinition{CacheStorage::Name_, kMethods,
                                                1};

// Both proxy forms build their request here and differ only in the flags. `params` is an offset
// into the payload, not an address, so it stays right while the strings written after the struct
// make the payload grow.
mojo::Message CallRequest(const mojo::EndpointClient& client,
                          uint32_t flags,
                          CacheStorageOp op,
                          const std::string& cache,
                          const std::string& text,
                          const std::string& body) {
  mojo::Message message = client.MakeRequest(CacheStorage::kCallId, flags);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(40);
  builder.Write<uint32_t>(params + 8, static_cast<uint32_t>(op));
  builder.SetPointer(params + 16, builder.WriteString(cache));
  builder.SetPointer(params + 24, builder.WriteString(text));
  builder.SetPointer(params + 32, builder.WriteString(body));
  return message;
}

// Reads into a local first, so a reply with an unreadable string leaves the caller's `reply` as it
// was.
bool ReadReply(mojo::Message* message, CacheStorageReply* reply) {
  mojo::PayloadReader reader(message->payload());
  CacheStorageReply read;
  if (!reader.ReadString(16, &read.text) ||
      !reader.ReadString(24, &read.body)) {
    return false;
  }
  read.ok = reader.ReadBool(8);
  *reply = std::move(read);
  return true;
}

// Accept binds this with the responder into the callback it gives the implementation, so the
// answer goes out when that callback is run, at once or later.
void SendReply(std::unique_ptr<mojo::MessageResponder> responder,
               CacheStorageReply reply) {
  mojo::Message message = responder->MakeReply();
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(32);
  builder.SetBool(params + 8, reply.ok);
  builder.SetPointer(params + 16, builder.WriteString(reply.text));
  builder.SetPointer(params + 24, builder.WriteString(reply.body));
  responder->Send(std::move(message));
}

}  // namespace

// For example, "ab" and an empty string pack to the bytes 02 00 00 00 'a' 'b' 00 00 00 00, ten in
// all: an empty item still takes up its length, while an empty list packs to an empty string.
std::string PackCacheStorageList(const std::vector<std::string>& items) {
  std::string packed;
  for (const std::string& item : items) {
    for (size_t i = 0; i < 4; ++i) {
      packed.push_back(static_cast<char>((item.size() >> (8 * i)) & 0xFF));
    }
    packed.append(item);
  }
  return packed;
}

bool UnpackCacheStorageList(const std::string& packed,
                            std::vector<std::string>* items) {
  items->clear();
  size_t at = 0;
  while (at < packed.size()) {
    // The loop condition keeps `at` below the size, so the subtraction cannot wrap. One to three
    // leftover bytes cannot hold a length, and they fail the whole list rather than just its end.
    if (packed.size() - at < 4) {
      items->clear();
      return false;
    }
    uint64_t size = 0;
    for (size_t i = 0; i < 4; ++i) {
      // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended into the higher
      // bits of the length.
      size |= uint64_t{static_cast<uint8_t>(packed[at + i])} << (8 * i);
    }
    at += 4;
    // Comparing with what is left avoids adding an unchecked length to `at`.
    if (packed.size() - at < size) {
      items->clear();
      return false;
    }
    items->push_back(packed.substr(at, size));
    at += size;
  }
  return true;
}

// static
const mojo::InterfaceDefinition& CacheStorage::Definition_() {
  return kDefinition;
}

bool CacheStorage::Call(CacheStorageOp /*op*/,
                        const std::string& /*cache*/,
                        const std::string& /*text*/,
                        const std::string& /*body*/,
                        CacheStorageReply* /*reply*/) {
  return false;
}

void CacheStorage::Proxy_::Call(CacheStorageOp op,
                                const std::string& cache,
                                const std::string& text,
                                const std::string& body,
                                CallCallback callback) {
  client_->SendWithReply(CallRequest(*client_, mojo::kMessageExpectsResponse,
                                     op, cache, text, body),
                         base::BindOnce(
                             [](CallCallback callback, mojo::Message* message) {
                               CacheStorageReply reply;
                               // Returning false reports the reply as bad; the caller's callback
                               // is then not run.
                               if (!ReadReply(message, &reply)) {
                                 return false;
                               }
                               std::move(callback).Run(std::move(reply));
                               return true;
                             },
                             std::move(callback)));
}

bool CacheStorage::Proxy_::Call(CacheStorageOp op,
                                const std::string& cache,
                                const std::string& text,
                                const std::string& body,
                                CacheStorageReply* reply) {
  // `reply` is bound unowned, so it must stay valid until this blocking call returns.
  return client_->SendSync(
      CallRequest(*client_,
                  mojo::kMessageExpectsResponse | mojo::kMessageIsSync, op,
                  cache, text, body),
      base::BindOnce(
          [](CacheStorageReply* reply, mojo::Message* message) {
            return ReadReply(message, reply);
          },
          base::Unretained(reply)));
}

bool CacheStorage::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> responder) {
  mojo::PayloadReader reader(message->payload());
  if (message->name() != kCallId || !responder) {
    return false;
  }
  const uint32_t op = reader.Read<uint32_t>(8);
  std::string cache;
  std::string text;
  std::string body;
  // The range is checked before the cast below, so the implementation only gets operations 0 to 7.
  if (op > kCacheStorageLastOp || !reader.ReadString(16, &cache) ||
      !reader.ReadString(24, &text) || !reader.ReadString(32, &body)) {
    return false;
  }
  impl_->Call(static_cast<CacheStorageOp>(op), cache, text, body,
              base::BindOnce(&SendReply, std::move(responder)));
  return true;
}

}  // namespace blink::mojom
