/*
 * Warms the network for a renderer frame by resolving hosts before they are needed. PrefetchDns
 * finds the frame's network context once per call and gives each host a DnsLookupRequest that
 * lives on its own pipe, so lookups can outlast the record. Answers are not returned to the
 * caller; each completion leaves a journal entry.
 */
#include "src/net/frame_pair_record.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/platform_journal.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/mojom/host_resolver.h"
#include "platform/network/public/mojom/network_context.h"

namespace vireo {
namespace {

// One host's lookup ahead of use; owned by its pipe to the network
// context, or completed at once.
class DnsLookupRequest : public network::mojom::ResolveHostClient {
 public:
  explicit DnsLookupRequest(url::SchemeHostPort url) : url_(std::move(url)) {}

  // Static, so that a host can be completed without a request object or a pipe. A successful
  // lookup of example.com on port 443 is recorded as "network_hints.PrefetchDns(example.com:443,
  // 0)".
  static void Complete(const url::SchemeHostPort& url, int32_t result) {
    base::PlatformJournal::Record("network_hints.PrefetchDns(" + url.host() +
                                  ":" + std::to_string(url.port()) + ", " +
                                  std::to_string(result) + ")");
  }

  // network::mojom::ResolveHostClient:
  void OnComplete(int32_t result,
                  const network::mojom::ResolveErrorInfo& /*error*/,
                  const std::optional<std::vector<net::IPEndPoint>>&
                  /*addresses*/,
                  const std::vector<std::string>& /*aliases*/) override {
    Complete(url_, result);
  }

 private:
  const url::SchemeHostPort url_;
};

// Gives null as soon as the frame, its context or the partition is missing, so a caller has one
// case to handle.
network::mojom::NetworkContext* FrameNetworkContext(int32_t process_id,
                                                    int32_t routing_id) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  content::BrowserContext* context =
      frame ? frame->GetProcess()->GetBrowserContext() : nullptr;
  content::StoragePartition* partition =
      context ? context->GetDefaultStoragePartition() : nullptr;
  return partition ? partition->GetNetworkContext() : nullptr;
}

}  // namespace

// Only the ids are kept, never a frame pointer, so a frame that goes away leaves nothing dangling;
// the frame is looked up anew on each PrefetchDns call.
FramePairRecord::FramePairRecord(int32_t render_process_id,
                                 int32_t render_frame_id)
    : render_process_id_(render_process_id),
      render_frame_id_(render_frame_id) {}

FramePairRecord::~FramePairRecord() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
}

void FramePairRecord::PrefetchDns(
    const std::vector<url::SchemeHostPort>& urls) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  network::mojom::NetworkContext* network_context =
      FrameNetworkContext(render_process_id_, render_frame_id_);
  // Hosts are not merged: one listed twice is looked up and journalled twice.
  for (const url::SchemeHostPort& url : urls) {
    if (!network_context) {
      DnsLookupRequest::Complete(url, net::ERR_NAME_NOT_RESOLVED);
      continue;
    }
    mojo::PendingRemote<network::mojom::ResolveHostClient> client;
    // The receiver owns the request and deletes it when the network context closes its end of the
    // pipe.
    mojo::MakeSelfOwnedReceiver(std::make_unique<DnsLookupRequest>(url),
                                client.InitWithNewPipeAndPassReceiver());
    network_context->ResolveHost(
        url.host(), url.port(),
        std::make_unique<network::mojom::ResolveHostParameters>(),
        std::move(client));
  }
}

}  // namespace vireo
