#ifndef PLATFORM_BLINK_PUBLIC_COMMON_LOADER_CODE_CACHE_HOST_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_LOADER_CODE_CACHE_HOST_IPC_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// From a renderer frame to the browser, over a pipe of its own that the
// frame asks its browser-side broker for: the V8 code caches of the frame's
// scripts, kept by the browser for the frame's session. The renderer names
// a script by its URL and the hash of its text; where the data lives is the
// browser's business.
//
//   0 FetchCachedCode(string url, string source_hash, uint32 v8_tag)
//       => (string data)
//   1 DidGenerateCacheableMetadata(string url, string source_hash,
//                                  uint32 v8_tag, string data)
//
// `v8_tag` is the renderer's V8 version and flags tag; an entry made under
// another tag, or for another text, answers empty data.
class CodeCacheHost {
 public:
  static constexpr const char* Name_ = "blink.mojom.CodeCacheHost";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kFetchCachedCodeId =
      mojo::HashMethodId("blink.mojom.CodeCacheHost.FetchCachedCode");
  static constexpr uint32_t kDidGenerateId = mojo::HashMethodId(
      "blink.mojom.CodeCacheHost.DidGenerateCacheableMetadata");

  using FetchCachedCodeCallback =
      base::OnceCallback<void(const std::string& data)>;

  virtual ~CodeCacheHost() = default;

  virtual void FetchCachedCode(const std::string& url,
                               const std::string& source_hash,
                               uint32_t v8_tag,
                               FetchCachedCodeCallback callback) = 0;
  virtual void DidGenerateCacheableMetadata(const std::string& url,
                                            const std::string& source_hash,
                                            uint32_t v8_tag,
                                            const std::string& data) = 0;
};

class CodeCacheHost::Proxy_ : public CodeCacheHost {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void FetchCachedCode(const std::string& url,
                       const std::string& source_hash,
                       uint32_t v8_tag,
                       FetchCachedCodeCallback callback) override;
  void DidGenerateCacheableMetadata(const std::string& url,
                                    const std::string& source_hash,
                                    uint32_t v8_tag,
                                    const std::string& data) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class CodeCacheHost::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(CodeCacheHost* impl) : impl_(impl) {}
  CodeCacheHost* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  CodeCacheHost* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_LOADER_CODE_CACHE_HOST_IPC_H_
