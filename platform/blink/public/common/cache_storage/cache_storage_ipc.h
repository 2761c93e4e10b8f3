#ifndef PLATFORM_BLINK_PUBLIC_COMMON_CACHE_STORAGE_CACHE_STORAGE_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_CACHE_STORAGE_CACHE_STORAGE_IPC_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// One request of a document to its origin's caches and its answer. The
// browser keeps each entry's description (the document's own text) and
// body as bytes, and decides nothing from the description.
enum class CacheStorageOp : uint32_t {
  kKeys = 0,     // => text: the caches' names, packed, oldest first
  kHas = 1,      // (cache) => ok when it exists
  kOpen = 2,     // (cache) => ok; made when missing
  kDelete = 3,   // (cache) => ok when it existed
  kEntries = 4,  // (cache) => ok when it exists; text: packed id, description
  kBody = 5,     // (cache, text: id) => ok when found; body
  // (cache, text: packed ids to remove then descriptions, body: packed
  // bodies, one per description) => ok when the cache exists; one
  // transaction.
  kPut = 6,
  kRemove = 7,  // (cache, text: packed ids) => ok when one went
};
inline constexpr uint32_t kCacheStorageLastOp = 7;

struct CacheStorageReply {
  bool ok = false;
  std::string text;
  std::string body;
};

// A list of byte strings, each after its 4-byte little-endian length.
std::string PackCacheStorageList(const std::vector<std::string>& items);
bool UnpackCacheStorageList(const std::string& packed,
                            std::vector<std::string>* items);

// From a renderer frame to the browser, bound for the frame's committed
// document: the caches of that document's origin (none for an opaque one).
//
//   0 Call(uint32 op, string cache, string text, string body)
//        => (bool ok, string text, string body)
//
// `Call` has a blocking form.
class CacheStorage {
 public:
  static constexpr const char* Name_ = "blink.mojom.CacheStorage";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kCallId =
      mojo::HashMethodId("blink.mojom.CacheStorage.Call");

  using CallCallback = base::OnceCallback<void(CacheStorageReply reply)>;

  virtual ~CacheStorage() = default;

  virtual void Call(CacheStorageOp op,
                    const std::string& cache,
                    const std::string& text,
                    const std::string& body,
                    CallCallback callback) = 0;
  // The blocking form, which only a proxy offers: false when the browser
  // side went or answered badly.
  virtual bool Call(CacheStorageOp op,
                    const std::string& cache,
                    const std::string& text,
                    const std::string& body,
                    CacheStorageReply* reply);
};

class CacheStorage::Proxy_ : public CacheStorage {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void Call(CacheStorageOp op,
            const std::string& cache,
            const std::string& text,
            const std::string& body,
            CallCallback callback) override;
  bool Call(CacheStorageOp op,
            const std::string& cache,
            const std::string& text,
            const std::string& body,
            CacheStorageReply* reply) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class CacheStorage::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(CacheStorage* impl) : impl_(impl) {}
  CacheStorage* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  CacheStorage* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_CACHE_STORAGE_CACHE_STORAGE_IPC_H_
