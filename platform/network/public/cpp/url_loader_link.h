#ifndef PLATFORM_NETWORK_PUBLIC_CPP_URL_LOADER_LINK_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_URL_LOADER_LINK_H_

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/network/public/mojom/url_loader.h"

namespace network {

// Joins a requester to a load that runs on another sequence. Client calls
// made on the load's side arrive at the client as tasks of their own on the
// requester's sequence, in order, and stop once the requester dropped its
// loader; the load hears of that drop through its disconnect handler, on
// its own sequence. Thread-safe.
class URLLoaderLink : public base::RefCountedThreadSafe<URLLoaderLink> {
 public:
  // On the requester's sequence; `client` must outlive the loader that
  // `MakeLoader` gives.
  explicit URLLoaderLink(mojom::URLLoaderClient* client);
  URLLoaderLink(const URLLoaderLink&) = delete;
  URLLoaderLink& operator=(const URLLoaderLink&) = delete;

  // The requester's loader: destroying it drops the load. Once per link,
  // on the requester's sequence.
  std::unique_ptr<mojom::URLLoader> MakeLoader();

  // On the load's sequence: `handler` runs there once the requester
  // dropped its loader (posted at once when it did already).
  void SetDisconnectHandler(base::OnceClosure handler);
  bool is_requester_connected() const { return connected_.load(); }

  // Any sequence.
  void OnReceiveResponse(mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body);
  void OnComplete(const mojom::URLLoaderCompletionStatus& status);

 private:
  friend class base::RefCountedThreadSafe<URLLoaderLink>;
  class RequesterLoader;
  ~URLLoaderLink();

  void RequesterGone();
  void DeliverResponse(mojom::URLResponseHeadPtr head,
                       mojo::ScopedDataPipeConsumerHandle body);
  void DeliverCompletion(mojom::URLLoaderCompletionStatus status);

  const scoped_refptr<base::SequencedTaskRunner> requester_runner_;
  mojom::URLLoaderClient* const client_;
  std::atomic<bool> connected_{true};

  std::mutex lock_;
  // Guarded by `lock_`.
  scoped_refptr<base::SequencedTaskRunner> handler_runner_;
  base::OnceClosure disconnect_handler_;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_URL_LOADER_LINK_H_
