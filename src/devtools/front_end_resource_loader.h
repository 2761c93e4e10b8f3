#ifndef SRC_DEVTOOLS_FRONT_END_RESOURCE_LOADER_H_
#define SRC_DEVTOOLS_FRONT_END_RESOURCE_LOADER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/time/time.h"
#include "platform/base/values.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/public/mojom/url_loader.h"

namespace net {
class HttpResponseHeaders;
}

namespace vireo {

// The hash of a traffic annotation's id: 31 times the hash plus each
// further character, modulo 138,003,713.
int32_t ComputeTrafficAnnotationHash(std::string_view id);

// The front end's loads' annotation.
int32_t FrontEndLoadAnnotation();

// The wait before the next try of a load that ran out of resources: 250 ms
// after the first try, then the old wait times a fixed factor.
base::TimeDelta NextFrontEndLoadRetryDelay(base::TimeDelta delay);
// Whether a load that failed with `net_error` after waiting `delay` is
// tried again.
bool ShouldRetryFrontEndLoad(int net_error, base::TimeDelta delay);

// The front end's request headers: "Name: value" lines; lines without a
// name are skipped.
void AddFrontEndRequestHeaders(std::string_view lines,
                               network::ResourceRequest* request);

// The answer of a load: its status and header lines (a later line of the
// same name replaces an earlier one). Without a response: 404 with the
// network error, so a failed load never reads as an empty success.
base::Value::Dict FrontEndLoadAnswer(const net::HttpResponseHeaders* headers,
                                     bool responded,
                                     int net_error);

// The factory one load reads through: its own, or the context's shared
// one (which outlives the load's owner).
struct FrontEndLoadFactory {
  FrontEndLoadFactory();
  FrontEndLoadFactory(FrontEndLoadFactory&&);
  FrontEndLoadFactory& operator=(FrontEndLoadFactory&&);
  ~FrontEndLoadFactory();

  network::mojom::URLLoaderFactory* get() const {
    return owned ? owned->get() : shared;
  }
  void Own(mojo::PendingRemote<network::mojom::URLLoaderFactory> factory);

  std::unique_ptr<mojo::Remote<network::mojom::URLLoaderFactory>> owned;
  network::mojom::URLLoaderFactory* shared = nullptr;
};

// One load the front end asked for: the body goes to the front end in
// pieces under the front end's stream id, then the answer to the reply.
// A load that ran out of resources is handed back to the owner for another
// try after a growing wait. UI thread.
class FrontEndResourceLoader : public network::SimpleURLLoaderStreamConsumer {
 public:
  using Reply = base::OnceCallback<void(base::Value)>;

  class Owner {
   public:
    // One piece of the body: text when it is UTF-8, else Base64.
    virtual void WriteFrontEndStream(int32_t stream_id,
                                     std::string_view piece,
                                     bool base64) = 0;
    // Starts the next try of the same load.
    virtual void RetryFrontEndLoad(int32_t stream_id,
                                   const network::ResourceRequest& request,
                                   int32_t annotation,
                                   FrontEndLoadFactory factory,
                                   Reply reply,
                                   base::TimeDelta delay) = 0;
    // The load ended; the owner destroys it.
    virtual void FrontEndLoadDone(FrontEndResourceLoader* loader) = 0;

   protected:
    virtual ~Owner() = default;
  };

  FrontEndResourceLoader(int32_t stream_id,
                         Owner* owner,
                         const network::ResourceRequest& request,
                         int32_t annotation,
                         FrontEndLoadFactory factory,
                         Reply reply,
                         base::TimeDelta retry_delay);
  FrontEndResourceLoader(const FrontEndResourceLoader&) = delete;
  FrontEndResourceLoader& operator=(const FrontEndResourceLoader&) = delete;
  ~FrontEndResourceLoader() override;

  int32_t stream_id() const { return stream_id_; }
  base::TimeDelta retry_delay() const { return retry_delay_; }

  // network::SimpleURLLoaderStreamConsumer:
  void OnDataReceived(std::string_view data, base::OnceClosure resume) override;
  void OnComplete(bool success) override;
  void OnRetry(base::OnceClosure start_retry) override;

 private:
  void Start();
  void OnResponseStarted(const GURL& final_url,
                         const network::mojom::URLResponseHead& head);

  const int32_t stream_id_;
  Owner* const owner_;
  network::ResourceRequest request_;
  const int32_t annotation_;
  std::unique_ptr<network::SimpleURLLoader> loader_;
  FrontEndLoadFactory factory_;
  Reply reply_;
  scoped_refptr<net::HttpResponseHeaders> response_headers_;
  bool responded_ = false;
  const base::TimeDelta retry_delay_;
  base::WeakPtrFactory<FrontEndResourceLoader> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_FRONT_END_RESOURCE_LOADER_H_
