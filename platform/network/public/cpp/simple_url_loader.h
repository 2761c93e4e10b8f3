#ifndef PLATFORM_NETWORK_PUBLIC_CPP_SIMPLE_URL_LOADER_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_SIMPLE_URL_LOADER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/public/mojom/url_loader.h"

namespace network {

// Takes a body piece by piece: the next piece comes only after `resume`
// runs.
class SimpleURLLoaderStreamConsumer {
 public:
  virtual ~SimpleURLLoaderStreamConsumer() = default;
  virtual void OnDataReceived(std::string_view data,
                              base::OnceClosure resume) = 0;
  // Once, after the last piece or on failure; the loader may be deleted
  // here.
  virtual void OnComplete(bool success) = 0;
  virtual void OnRetry(base::OnceClosure start_retry) = 0;
};

// Loads one request over any factory and hands back its body: whole, or
// piece by piece to a consumer. Follows redirects. An HTTP error status is
// a response like any other: the body is delivered and the load succeeds.
// Lives on the sequence that made it; deleting it cancels the load.
class SimpleURLLoader : public mojom::URLLoaderClient {
 public:
  using ResponseStartedCallback =
      base::OnceCallback<void(const GURL& final_url,
                              const mojom::URLResponseHead& head)>;
  using BodyAsStringCallback =
      base::OnceCallback<void(std::unique_ptr<std::string> body)>;

  static std::unique_ptr<SimpleURLLoader> Create(
      std::unique_ptr<ResourceRequest> request,
      int32_t traffic_annotation);

  SimpleURLLoader(const SimpleURLLoader&) = delete;
  SimpleURLLoader& operator=(const SimpleURLLoader&) = delete;
  ~SimpleURLLoader() override;

  void SetOnResponseStartedCallback(ResponseStartedCallback callback);
  void AttachStringForUpload(std::string_view body,
                             std::string_view content_type);
  // `factory` need only live through the call.
  void DownloadToString(mojom::URLLoaderFactory* factory,
                        BodyAsStringCallback callback);
  void DownloadAsStream(mojom::URLLoaderFactory* factory,
                        SimpleURLLoaderStreamConsumer* consumer);

  // The load's network error: 0 after success, -1 while it runs.
  int NetError() const { return net_error_; }
  // The head of the final response, or null before one.
  const mojom::URLResponseHead* ResponseInfo() const { return head_.get(); }
  const GURL& GetFinalURL() const { return request_->url; }

  // mojom::URLLoaderClient:
  void OnReceiveResponse(mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override;
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                         mojom::URLResponseHeadPtr head) override;
  void OnComplete(const mojom::URLLoaderCompletionStatus& status) override;

 private:
  SimpleURLLoader(std::unique_ptr<ResourceRequest> request,
                  int32_t traffic_annotation);

  void Start(mojom::URLLoaderFactory* factory);
  void OnBodyReadable();
  void OnPieceTaken();
  void MaybeFinish();
  void Finish(int error);

  std::unique_ptr<ResourceRequest> request_;
  const int32_t traffic_annotation_;
  ResponseStartedCallback on_response_started_;
  BodyAsStringCallback on_string_;
  SimpleURLLoaderStreamConsumer* consumer_ = nullptr;  // Outlives the load.
  std::string body_;
  mojom::URLResponseHeadPtr head_;
  mojo::Remote<mojom::URLLoader> loader_;
  mojo::Receiver<mojom::URLLoaderClient> client_receiver_{this};
  mojo::ScopedDataPipeConsumerHandle body_pipe_;
  std::unique_ptr<mojo::SimpleWatcher> body_watcher_;
  bool body_done_ = false;
  bool piece_in_consumer_ = false;
  bool completed_ = false;
  int completion_error_ = 0;
  int net_error_ = -1;
  base::WeakPtrFactory<SimpleURLLoader> weak_factory_{this};
};

}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_SIMPLE_URL_LOADER_H_
