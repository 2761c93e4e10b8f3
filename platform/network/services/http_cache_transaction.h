#ifndef PLATFORM_NETWORK_SERVICES_HTTP_CACHE_TRANSACTION_H_
#define PLATFORM_NETWORK_SERVICES_HTTP_CACHE_TRANSACTION_H_

#include <optional>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/time/time.h"
#include "platform/network/net/http/http_cache.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/mojom/url_loader.h"

namespace network {

// What one load does with its context's HTTP cache, attempt by attempt:
// answer from it, ask the server whether the stored response holds, or go
// to the network and keep what comes back. The request's load flags say
// which it may do. Lives with its loader on the network thread.
class HttpCacheTransaction {
 public:
  enum class Decision {
    // Go to the network (perhaps with conditional headers added).
    kNetwork,
    // `entry()` answers the request.
    kServe,
    // The request may only be answered from the cache, which has nothing.
    kMiss,
  };

  // A null `cache` (or a disabled one) keeps and answers nothing.
  HttpCacheTransaction(scoped_refptr<net::HttpCache> cache, bool enabled);
  HttpCacheTransaction(const HttpCacheTransaction&) = delete;
  HttpCacheTransaction& operator=(const HttpCacheTransaction&) = delete;
  ~HttpCacheTransaction();

  // Before an attempt goes out with `headers` (as they will be sent).
  Decision BeforeSend(const ResourceRequest& request,
                      net::HttpRequestHeaders* headers);
  // A response head came for the attempt. True when it is the server's
  // 304 to the validation: the stored response, brought up to date, is in
  // `entry()`.
  bool OnNotModified(const ResourceRequest& request,
                     const net::HttpResponseHeaders& response);
  // The response that goes to the requester, as it came from the network:
  // decides whether it is kept (and, for an unsafe method, drops what the
  // URL had).
  void OnResponseStarting(const ResourceRequest& request,
                          const net::HttpRequestHeaders& sent,
                          const net::HttpResponseHeaders& response);
  // Bytes of the response's body as the requester gets them.
  void OnBody(const char* data, size_t size);
  // The load ended; only a whole body is kept.
  void OnComplete(bool succeeded);

  const net::HttpCache::Entry& entry() const { return *entry_; }
  // `entry()`'s head as the decision to serve it read it, once; null when
  // it was not read as it stands (or was taken).
  scoped_refptr<net::HttpResponseHeaders> TakeEntryHeaders();

 private:
  bool active() const { return cache_ && enabled_; }

  const scoped_refptr<net::HttpCache> cache_;
  const bool enabled_;
  std::string key_;
  base::Time request_time_;
  // The stored response found for the attempt.
  std::optional<net::HttpCache::Entry> entry_;
  scoped_refptr<net::HttpResponseHeaders> entry_headers_;
  bool validating_ = false;
  // The response being kept, while it is.
  std::optional<net::HttpCache::Entry> writing_;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_SERVICES_HTTP_CACHE_TRANSACTION_H_
