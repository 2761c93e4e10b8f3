#ifndef PLATFORM_CONTENT_BROWSER_CODE_CACHE_HOST_IMPL_H_
#define PLATFORM_CONTENT_BROWSER_CODE_CACHE_HOST_IMPL_H_

#include <cstdint>
#include <string>

#include "platform/blink/public/common/loader/code_cache_host_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"

namespace content {

class GeneratedCodeCacheContext;
class RenderFrameHost;

// A frame's script code caches, browser end: over its session's default
// partition's code-cache context. Entries are kept per origin of the
// frame's committed document, as the browser knows it, so what one site's
// renderer wrote is never handed to another's; a URL whose scheme keeps no
// code cache answers empty and stores nothing. Owned by its frame host; UI
// thread.
class CodeCacheHostImpl : public blink::mojom::CodeCacheHost {
 public:
  CodeCacheHostImpl(
      RenderFrameHost* frame,
      mojo::PendingReceiver<blink::mojom::CodeCacheHost> receiver);
  CodeCacheHostImpl(const CodeCacheHostImpl&) = delete;
  CodeCacheHostImpl& operator=(const CodeCacheHostImpl&) = delete;
  ~CodeCacheHostImpl() override;

  // blink::mojom::CodeCacheHost:
  void FetchCachedCode(const std::string& url,
                       const std::string& source_hash,
                       uint32_t v8_tag,
                       FetchCachedCodeCallback callback) override;
  void DidGenerateCacheableMetadata(const std::string& url,
                                    const std::string& source_hash,
                                    uint32_t v8_tag,
                                    const std::string& data) override;

 private:
  // The context and the frame's origin text; null when the frame or its
  // partition is gone.
  GeneratedCodeCacheContext* ContextAndOrigin(std::string* origin) const;

  const int process_id_;
  const int routing_id_;
  mojo::Receiver<blink::mojom::CodeCacheHost> receiver_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_CODE_CACHE_HOST_IMPL_H_
