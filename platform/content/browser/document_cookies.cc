/*
 * Reads and writes a document's cookies on behalf of its frame. Both entry points go through one
 * step that turns the frame into a cookie access: a store, a URL, options and a partition key.
 * That step yields nothing when a needed part is lacking, and the callers then return an empty
 * string or drop the line. Nothing is kept between calls, so each sees the frame as it is at that
 * moment.
 */
#include "platform/content/browser/document_cookies.h"

#include <optional>
#include <vector>

#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/network/net/cookies/cookie_options.h"
#include "platform/network/net/cookies/cookie_store.h"
#include "platform/network/net/cookies/cookie_util.h"
#include "platform/network/public/mojom/cookie_manager.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

// What a cookie access of the frame's document is made of; none for a
// document without cookies.
struct CookieAccess {
  // Borrowed from the partition's cookie manager, so an access is used within the call that made
  // it and not kept.
  net::CookieStore* store = nullptr;
  GURL url;
  GURL site_for_cookies;
  net::CookieOptions options;
  std::optional<std::string> partition_key;
};

std::optional<CookieAccess> AccessOf(RenderFrameHost* frame) {
  if (!frame || !frame->GetProcess() ||
      !frame->GetProcess()->GetBrowserContext()) {
    return std::nullopt;
  }
  // A sandboxed document of an opaque origin has no cookies.
  if (frame->IsSandboxed(blink::WebSandboxFlags::kOrigin)) {
    return std::nullopt;
  }
  // An about: document is its creator's, as its origin is.
  RenderFrameHost* document = frame;
  // A top-level about: document has no parent to climb to, so the loop ends on it and the scheme
  // check below turns it away.
  while (document->GetParent() &&
         document->GetLastCommittedURL().SchemeIs("about")) {
    document = document->GetParent();
  }
  CookieAccess access;
  access.url = document->GetLastCommittedURL();
  if (!access.url.is_valid() ||
      !(access.url.SchemeIs("http") || access.url.SchemeIs("https")) ||
      url::Origin::Create(access.url).opaque()) {
    return std::nullopt;
  }
  // The walk starts again from the frame and goes to the root whatever the URLs on the way. For an
  // about: frame in an https page that a third page embeds, the cookies are the https page's but
  // the site is the third page's.
  RenderFrameHost* top = frame;
  while (top->GetParent()) {
    top = top->GetParent();
  }
  access.site_for_cookies = top->GetLastCommittedURL();
  StoragePartition* partition =
      frame->GetProcess()->GetBrowserContext()->GetDefaultStoragePartition();
  network::mojom::CookieManager* manager =
      partition ? partition->GetCookieManagerForBrowserProcess() : nullptr;
  access.store = manager ? manager->store() : nullptr;
  if (!access.store) {
    return std::nullopt;
  }
  // As the document's own subresource loads: started by its origin, under
  // its top frame's site.
  access.options.include_httponly = false;
  access.options.same_site_context = net::cookie_util::ComputeSameSiteContext(
      access.url, access.site_for_cookies,
      url::Origin::Create(access.url).Serialize(), "GET",
      /*is_top_level_navigation=*/false);
  const std::string site = net::cookie_util::SiteOf(access.site_for_cookies);
  // The key stays unset, rather than set to an empty string, when the top URL yields no site.
  if (!site.empty()) {
    access.partition_key = site;
  }
  return access;
}

}  // namespace

std::string GetDocumentCookie(RenderFrameHost* frame) {
  std::optional<CookieAccess> access = AccessOf(frame);
  if (!access) {
    return std::string();
  }
  return net::CookieStore::BuildCookieLine(access->store->GetCookieList(
      access->url, access->options, access->partition_key,
      /*all_partitions=*/false));
}

void SetDocumentCookie(RenderFrameHost* frame, const std::string& line) {
  std::optional<CookieAccess> access = AccessOf(frame);
  if (access) {
    access->store->SetCookieFromLine(access->url, line, access->options,
                                     access->partition_key);
  }
}

}  // namespace content
