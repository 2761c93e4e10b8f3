/*
 * Serves a frame's requests to fetch and store generated script code. Both calls check the script
 * URL, then have ContextAndOrigin supply the cache and the origin that the entry is kept under,
 * which comes from the frame's committed document rather than from the request. Without a cache to
 * use, a fetch answers with an empty string and a store is dropped.
 */
#include "platform/content/browser/code_cache_host_impl.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/platform_journal.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/generated_code_cache_context.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace content {

// Keeps ids instead of the pointer: each call looks the frame up again, so one that is gone yields
// null rather than a dangling pointer.
CodeCacheHostImpl::CodeCacheHostImpl(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::CodeCacheHost> receiver)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  receiver_.Bind(std::move(receiver));
}

CodeCacheHostImpl::~CodeCacheHostImpl() = default;

// Writes `origin` only when the frame is found; on a null return it is untouched.
GeneratedCodeCacheContext* CodeCacheHostImpl::ContextAndOrigin(
    std::string* origin) const {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  BrowserContext* browser_context =
      frame ? frame->GetProcess()->GetBrowserContext() : nullptr;
  if (!browser_context) {
    return nullptr;
  }
  // Read at each call because the frame may have navigated since the last. An opaque file document
  // gives "file:", which no serialized origin equals.
  const GURL document = frame->GetLastCommittedURL();
  const url::Origin committed = url::Origin::Create(document);
  // Documents of an opaque origin (files among them) share their scheme's.
  *origin =
      committed.opaque() ? document.scheme() + ":" : committed.Serialize();
  return browser_context->GetDefaultStoragePartition()
      ->GetGeneratedCodeCacheContext();
}

void CodeCacheHostImpl::FetchCachedCode(const std::string& url,
                                        const std::string& source_hash,
                                        uint32_t v8_tag,
                                        FetchCachedCodeCallback callback) {
  const GURL script(url);
  std::string origin;
  GeneratedCodeCacheContext* context =
      script.is_valid() && GeneratedCodeCacheContext::IsSchemeCacheable(script)
          ? ContextAndOrigin(&origin)
          : nullptr;
  if (!context) {
    // The caller still gets its answer; empty text means no cached code.
    std::move(callback).Run(std::string());
    return;
  }
  // The bound function owns the callback and a copy of the URL and does not use `this`, so the
  // answer does not depend on this object still existing.
  context->Fetch(
      script, origin, source_hash, v8_tag,
      base::BindOnce(
          [](FetchCachedCodeCallback callback, std::string url,
             std::string data) {
#if defined(VIREO_TESTING)
            base::PlatformJournal::Record(
                std::string(data.empty() ? "content.code-cache-miss("
                                         : "content.code-cache-hit(") +
                url + ")");
#endif
            std::move(callback).Run(data);
          },
          std::move(callback), url));
}

void CodeCacheHostImpl::DidGenerateCacheableMetadata(
    const std::string& url,
    const std::string& source_hash,
    uint32_t v8_tag,
    const std::string& data) {
  // The same test as for fetching, so nothing is stored that a fetch would refuse to look up.
  const GURL script(url);
  std::string origin;
  GeneratedCodeCacheContext* context =
      script.is_valid() && GeneratedCodeCacheContext::IsSchemeCacheable(script)
          ? ContextAndOrigin(&origin)
          : nullptr;
  if (!context) {
    return;
  }
#if defined(VIREO_TESTING)
  // Tests hear what each load did; a release build keeps no record.
  base::PlatformJournal::Record("content.code-cache-store(" + url + ")");
#endif
  context->Write(script, origin, source_hash, v8_tag, data);
}

}  // namespace content
