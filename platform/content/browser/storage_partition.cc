#include "platform/content/public/browser/storage_partition.h"

#include <utility>

#include "platform/base/functional/callback_helpers.h"
#include "platform/content/browser/dom_storage/dom_storage_context_impl.h"
#include "platform/content/browser/indexed_db/indexed_db_context_impl.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/common/content_client.h"

namespace content {

StoragePartition::StoragePartition(BrowserContext* browser_context)
    : browser_context_(browser_context) {}

StoragePartition::~StoragePartition() = default;

base::FilePath StoragePartition::GetPath() const {
  return browser_context_->IsOffTheRecord() ? base::FilePath()
                                            : browser_context_->GetPath();
}

network::mojom::NetworkContext* StoragePartition::GetNetworkContext() {
  if (!network_context_) {
    auto params = std::make_unique<network::mojom::NetworkContextParams>();
    params->storage_path = GetPath();
    ContentClient* client = GetContentClient();
    if (client && client->browser()) {
      client->browser()->ConfigureNetworkContextParams(
          browser_context_, browser_context_->IsOffTheRecord(), params.get());
    }
    network_context_ =
        std::make_unique<network::mojom::NetworkContext>(std::move(params));
  }
  return network_context_.get();
}

network::mojom::CookieManager*
StoragePartition::GetCookieManagerForBrowserProcess() {
  return GetNetworkContext()->cookie_manager();
}

DOMStorageContext* StoragePartition::GetDOMStorageContext() {
  if (!dom_storage_context_) {
    dom_storage_context_ = std::make_unique<DOMStorageContextImpl>(GetPath());
  }
  return dom_storage_context_.get();
}

IndexedDBContext* StoragePartition::GetIndexedDBContext() {
  if (!indexed_db_context_) {
    indexed_db_context_ = std::make_unique<IndexedDBContextImpl>(GetPath());
  }
  return indexed_db_context_.get();
}

void StoragePartition::Flush() {
  if (dom_storage_context_) {
    dom_storage_context_->Flush(base::DoNothing());
  }
  if (indexed_db_context_) {
    indexed_db_context_->Flush(base::DoNothing());
  }
}

}  // namespace content
