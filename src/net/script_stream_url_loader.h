#ifndef SRC_NET_SCRIPT_STREAM_URL_LOADER_H_
#define SRC_NET_SCRIPT_STREAM_URL_LOADER_H_

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/url_loader.h"

namespace vireo {

// Serves a load whose body is a readable stream of the main script: sends
// the head, then moves one chunk at a time from the stream into the body
// pipe until the stream ends or fails. Owns itself; deleting it removes its
// listeners and destroys a stream that has not ended. On the isolate's
// thread.
class ScriptStreamUrlLoader : public network::mojom::URLLoader {
 public:
  // Starts at once; the loader owns itself from here.
  static void Start(mojo::PendingReceiver<network::mojom::URLLoader> loader,
                    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
                    v8::Isolate* isolate,
                    v8::Local<v8::Object> stream,
                    network::mojom::URLResponseHeadPtr head);

  ScriptStreamUrlLoader(const ScriptStreamUrlLoader&) = delete;
  ScriptStreamUrlLoader& operator=(const ScriptStreamUrlLoader&) = delete;

  // network::mojom::URLLoader: a stream has no redirect, and one read at a
  // time leaves no priority to change.
  void FollowRedirect(const std::vector<std::string>& /*removed_headers*/,
                      const net::HttpRequestHeaders& /*modified_headers*/,
                      const net::HttpRequestHeaders& /*modified_cors_exempt*/,
                      const std::optional<GURL>& /*new_url*/) override {}
  void SetPriority(int32_t /*priority*/, int32_t /*intra_priority*/) override {}

 private:
  ScriptStreamUrlLoader(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      v8::Isolate* isolate,
      v8::Local<v8::Object> stream);
  ~ScriptStreamUrlLoader() override;

  void StartResponse(network::mojom::URLResponseHeadPtr head);
  void AddStreamListener(const char* event, base::RepeatingClosure handler);
  void HandleStreamEnd();
  void HandleStreamError();
  void HandleReadable();
  void ReadMore();
  void HandleChunkWritten(bool written);
  void NotifyComplete(int error);

  mojo::Receiver<network::mojom::URLLoader> receiver_;
  mojo::Remote<network::mojom::URLLoaderClient> client_;
  v8::Isolate* const isolate_;
  v8::Global<v8::Object> stream_;
  // Holds the chunk being written.
  v8::Global<v8::Value> current_chunk_;
  mojo::ScopedDataPipeProducerHandle producer_;
  bool write_in_progress_ = false;
  bool reading_ = false;
  uint64_t bytes_read_ = 0;
  bool completion_pending_ = false;
  int pending_error_ = 0;
  bool ended_ = false;
  bool readable_pending_ = false;
  bool read_again_ = false;
  std::map<std::string, v8::Global<v8::Function>> listeners_;
  base::WeakPtrFactory<ScriptStreamUrlLoader> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_NET_SCRIPT_STREAM_URL_LOADER_H_
