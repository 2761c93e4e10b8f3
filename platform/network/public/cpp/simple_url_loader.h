#ifndef PLATFORM_NETWORK_PUBLIC_CPP_SIMPLE_URL_LOADER_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_SIMPLE_URL_LOADER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/time/time.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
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
  // The same piece handed over: a consumer that keeps the bytes takes them
  // here without a copy.
  virtual void OnDataPieceReceived(std::vector<uint8_t> piece,
                                   base::OnceClosure resume) {
    OnDataReceived(std::string_view(reinterpret_cast<const char*>(piece.data()),
                                    piece.size()),
                   std::move(resume));
  }
  // Once, after the last piece or on failure; the loader may be deleted
  // here.
  virtual void OnComplete(bool success) = 0;
  virtual void OnRetry(base::OnceClosure start_retry) = 0;
};

// Loads one request over any factory and hands back its body: whole, or
// piece by piece to a consumer. Follows redirects. An HTTP error status
// fails the load with ERR_HTTP_RESPONSE_CODE_FAILURE unless error results
// are allowed; then it is a response like any other. Lives on the sequence
// that made it; deleting it cancels the load, also from inside any of its
// callbacks, after which it says nothing more.
class SimpleURLLoader : public mojom::URLLoaderClient {
 public:
  using ResponseStartedCallback =
      base::OnceCallback<void(const GURL& final_url,
                              const mojom::URLResponseHead& head)>;
  // Before each redirect is followed; the callback may add names of
  // request headers to drop.
  using OnRedirectCallback =
      base::RepeatingCallback<void(const GURL& url_before_redirect,
                                   const net::RedirectInfo& redirect_info,
                                   const mojom::URLResponseHead& head,
                                   std::vector<std::string>* removed_headers)>;
  using UploadProgressCallback =
      base::RepeatingCallback<void(uint64_t position, uint64_t total)>;
  // The body bytes received so far, after each piece.
  using DownloadProgressCallback =
      base::RepeatingCallback<void(uint64_t current)>;
  using BodyAsStringCallback =
      base::OnceCallback<void(std::unique_ptr<std::string> body)>;

  static std::unique_ptr<SimpleURLLoader> Create(
      std::unique_ptr<ResourceRequest> request,
      int32_t traffic_annotation);

  SimpleURLLoader(const SimpleURLLoader&) = delete;
  SimpleURLLoader& operator=(const SimpleURLLoader&) = delete;
  ~SimpleURLLoader() override;

  void SetOnResponseStartedCallback(ResponseStartedCallback callback);
  void SetOnRedirectCallback(OnRedirectCallback callback);
  // Asks the loader for upload progress.
  void SetOnUploadProgressCallback(UploadProgressCallback callback);
  void SetOnDownloadProgressCallback(DownloadProgressCallback callback);
  void SetAllowHttpErrorResults(bool allow) { allow_http_errors_ = allow; }
  // The options handed to the factory with the request.
  void SetURLLoaderFactoryOptions(uint32_t options) {
    factory_options_ = options;
  }
  void AttachStringForUpload(std::string_view body,
                             std::string_view content_type);
  // `factory` need only live through the call.
  void DownloadToString(mojom::URLLoaderFactory* factory,
                        BodyAsStringCallback callback);
  void DownloadAsStream(mojom::URLLoaderFactory* factory,
                        SimpleURLLoaderStreamConsumer* consumer);

  // Asks the loader to stop (and start again) taking the body off the
  // connection: what it took still comes.
  void PauseReadingBodyFromNet();
  void ResumeReadingBodyFromNet();

  // The load's network error: 0 after success, -1 while it runs.
  int NetError() const { return net_error_; }
  // The head of the final response, or null before one.
  const mojom::URLResponseHead* ResponseInfo() const { return head_.get(); }
  const GURL& GetFinalURL() const { return request_->url; }

  // When the load's steps happened, and its sizes, as the page's timeline
  // shows them; a step that did not happen is null.
  struct Timing {
    GURL initial_url;
    base::TimeTicks start;
    base::TimeTicks last_redirect;
    base::TimeTicks response_start;
    base::TimeTicks end;
    int redirects = 0;
    // Each redirect's URL and the Timing-Allow-Origin its response gave
    // (empty: none), in order: who may see the load's detail asks every
    // response.
    struct Redirect {
      GURL url;
      std::string timing_allow_origin;
    };
    std::vector<Redirect> redirected_from;
    int64_t encoded_data_length = 0;
    int64_t encoded_body_length = 0;
    int64_t decoded_body_length = 0;
  };
  const Timing& timing() const { return timing_; }

  // mojom::URLLoaderClient:
  void OnReceiveResponse(mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override;
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                         mojom::URLResponseHeadPtr head) override;
  void OnUploadProgress(int64_t position,
                        int64_t total,
                        OnUploadProgressCallback ack) override;
  void OnComplete(const mojom::URLLoaderCompletionStatus& status) override;

 private:
  // The most bytes one piece hands a stream consumer: what a full body
  // pipe holds.
  static constexpr size_t kMaxStreamPieceBytes = mojo::kDefaultDataPipeCapacity;

  SimpleURLLoader(std::unique_ptr<ResourceRequest> request,
                  int32_t traffic_annotation);

  void Start(mojom::URLLoaderFactory* factory);
  void OnBodyReadable();
  void OnPieceTaken();
  void MaybeFinish();
  void Finish(int error);

  std::unique_ptr<ResourceRequest> request_;
  Timing timing_;
  const int32_t traffic_annotation_;
  ResponseStartedCallback on_response_started_;
  OnRedirectCallback on_redirect_;
  UploadProgressCallback on_upload_progress_;
  DownloadProgressCallback on_download_progress_;
  bool allow_http_errors_ = false;
  uint32_t factory_options_ = 0;
  uint64_t body_received_ = 0;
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
