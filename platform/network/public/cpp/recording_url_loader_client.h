#ifndef PLATFORM_NETWORK_PUBLIC_CPP_RECORDING_URL_LOADER_CLIENT_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_RECORDING_URL_LOADER_CLIENT_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/public/mojom/url_loader.h"

namespace network {

// The requester's side of one load, for tests: starts it on a factory and
// records every call the loader makes, draining the body as it comes. It
// can follow a redirect and can drop the load. Lives on one sequence.
class RecordingURLLoaderClient : public mojom::URLLoaderClient {
 public:
  RecordingURLLoaderClient();
  RecordingURLLoaderClient(const RecordingURLLoaderClient&) = delete;
  RecordingURLLoaderClient& operator=(const RecordingURLLoaderClient&) = delete;
  ~RecordingURLLoaderClient() override;

  // Runs once the load is over: completed with its body read, or its pipes
  // closed without a completion.
  void set_on_done(base::OnceClosure on_done) { on_done_ = std::move(on_done); }
  // With `follow_redirects`, every redirect is followed at once.
  void Start(mojom::URLLoaderFactory* factory,
             const ResourceRequest& request,
             uint32_t options = 0,
             int32_t request_id = 0,
             bool follow_redirects = true);
  void FollowRedirect();
  // Closes both pipes of the load.
  void Close();

  // "response", "redirect <url>", "complete <error>", "closed": in order.
  const std::vector<std::string>& journal() const { return journal_; }
  const mojom::URLResponseHead* head() const { return head_.get(); }
  const std::string& body() const { return body_; }
  const std::optional<mojom::URLLoaderCompletionStatus>& status() const {
    return status_;
  }
  bool done() const { return done_; }
  // Whether the loader's pipe closed before a completion.
  bool closed_without_completion() const { return closed_; }

  // mojom::URLLoaderClient:
  void OnReceiveResponse(mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override;
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                         mojom::URLResponseHeadPtr head) override;
  void OnComplete(const mojom::URLLoaderCompletionStatus& status) override;

 private:
  void Drain();
  void MaybeDone();

  mojo::Remote<mojom::URLLoader> loader_;
  mojo::Receiver<mojom::URLLoaderClient> receiver_{this};
  mojom::URLResponseHeadPtr head_;
  mojo::ScopedDataPipeConsumerHandle body_pipe_;
  std::unique_ptr<mojo::SimpleWatcher> watcher_;
  std::string body_;
  std::optional<mojom::URLLoaderCompletionStatus> status_;
  std::vector<std::string> journal_;
  base::OnceClosure on_done_;
  bool follow_redirects_ = true;
  bool body_open_ = false;
  bool closed_ = false;
  bool done_ = false;
  base::WeakPtrFactory<RecordingURLLoaderClient> weak_factory_{this};
};

}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_RECORDING_URL_LOADER_CLIENT_H_
