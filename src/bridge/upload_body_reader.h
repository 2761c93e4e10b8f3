#ifndef SRC_BRIDGE_UPLOAD_BODY_READER_H_
#define SRC_BRIDGE_UPLOAD_BODY_READER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-promise.h>
#include <v8-typed-array.h>

#include <cstdint>
#include <optional>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/public/mojom/chunked_data_pipe_getter.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// Lets a script pull the bytes of a chunked upload body: its one method
// reads into a buffer and gives a promise of the count read, 0 at the end.
// On first use it takes the body's getter (the element becomes empty
// bytes), learns the size and opens a data pipe; reads then wait on the
// pipe's watcher. Once failed, every read rejects with the net error's
// text; once complete, every read gives 0. One read may wait at a time: a
// second is rejected. Owned by its wrapper. Lives on the isolate's thread.
class UploadBodyReader : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The script object of a new reader of `element`, which lies in `body`
  // (kept alive by the reader). Empty when no wrapper could be made.
  static v8::Local<v8::Object> Create(
      v8::Isolate* isolate,
      scoped_refptr<network::ResourceRequestBody> body,
      network::DataElementChunkedDataPipe* element);

  UploadBodyReader(const UploadBodyReader&) = delete;
  UploadBodyReader& operator=(const UploadBodyReader&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  UploadBodyReader(v8::Isolate* isolate,
                   scoped_refptr<network::ResourceRequestBody> body,
                   network::DataElementChunkedDataPipe* element);
  ~UploadBodyReader() override;

  v8::Local<v8::Promise> Read(v8::Local<v8::ArrayBufferView> view);
  // A count (0: the end), -1 (wait) or a negative net error.
  int32_t TryRead(v8::Local<v8::ArrayBufferView> view);
  // Takes the getter, asks for the size and opens the pipe; the status.
  int32_t Start();
  void OnPipeReadable(mojo::MojoResult result, mojo::MojoHandleSignals signals);
  void OnBodySize(int32_t error, uint64_t size);
  void OnGetterDisconnected();
  // Ends the waiting read with `result` after closing the pipe.
  void FinishPendingRead(int32_t result);
  void SettlePendingRead(int32_t result);
  bool HasPendingRead() const { return pending_promise_.has_value(); }

  v8::Isolate* const isolate_;  // Owns the wrapper; outlives this object.
  int32_t status_ = 0;
  scoped_refptr<network::ResourceRequestBody> body_;
  // Inside `body_`; null once its getter was taken.
  network::DataElementChunkedDataPipe* element_;
  mojo::Remote<network::mojom::ChunkedDataPipeGetter> getter_;
  mojo::ScopedDataPipeConsumerHandle consumer_;
  mojo::SimpleWatcher watcher_{mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  uint64_t total_size_ = 0;
  bool size_known_ = false;
  uint64_t bytes_read_ = 0;
  bool complete_ = false;
  // Set by the first read: the set-up never runs twice.
  bool started_ = false;
  v8::Global<v8::ArrayBufferView> pending_buffer_;
  std::optional<PendingPromise> pending_promise_;
  base::WeakPtrFactory<UploadBodyReader> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_BRIDGE_UPLOAD_BODY_READER_H_
