// The loader's side of the HTTP cache: an attempt answered from it.

#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/services/curl_url_loader.h"
#include "platform/network/services/response_head_reader.h"

namespace network {

bool CurlURLLoader::MaybeAnswerFromCache() {
  switch (cache_->BeforeSend(request_, &headers_)) {
    case HttpCacheTransaction::Decision::kNetwork:
      return false;
    case HttpCacheTransaction::Decision::kMiss:
      Complete(net::ERR_CACHE_MISS);
      return true;
    case HttpCacheTransaction::Decision::kServe:
      ServeCachedEntry();
      return true;
  }
  return false;
}

void CurlURLLoader::ServeCachedEntry() {
  const net::HttpCache::Entry& entry = cache_->entry();
  head_ = std::make_unique<mojom::URLResponseHead>();
  if (!ReadResponseHead(entry.head, head_.get())) {
    Complete(net::ERR_CACHE_READ_FAILURE);
    return;
  }
  head_->served_from_cache = true;
  if (is_trusted_) {
    head_->raw_response_headers = entry.head;
  }
  if (head_->mime_type.empty()) {
    // From as many first bytes as a network response is sniffed from.
    head_->mime_type =
        net::SniffMimeType(std::string_view(entry.body).substr(0, 1024));
    head_->did_mime_sniff = true;
  }
  gate_closed_ = false;
  transfer_result_ = CURLE_OK;
  // The body goes as the network's would, as room in the pipe allows.
  if (!SendResponseHead({})) {
    Complete(net::ERR_INSUFFICIENT_RESOURCES);
    return;
  }
  pending_ = cache_->TakeEntryBody();
  pending_sent_ = 0;
  if (!FlushPending()) {
    Complete(net::ERR_ABORTED);
    return;
  }
  MaybeFinish();
}

}  // namespace network
