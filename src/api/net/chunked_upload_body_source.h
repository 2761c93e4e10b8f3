#ifndef SRC_API_NET_CHUNKED_UPLOAD_BODY_SOURCE_H_
#define SRC_API_NET_CHUNKED_UPLOAD_BODY_SOURCE_H_

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/core/data_pipe_producer.h"
#include "platform/network/public/mojom/chunked_data_pipe_getter.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// The bytes of one write of a chunked upload, owned by the copy.
class UploadChunkSource : public mojo::DataSource {
 public:
  explicit UploadChunkSource(std::vector<uint8_t> bytes);
  ~UploadChunkSource() override;

  // mojo::DataSource:
  uint64_t GetLength() const override;
  ReadResult Read(uint64_t offset, char* buffer, size_t size) override;

 private:
  std::vector<uint8_t> bytes_;
};

// A request body that a script function supplies piece by piece: the
// network asks for it, the function gets this object and calls `write`
// with each chunk (one at a time, each a promise) and `done` at the end,
// which tells the network the size. Owned by its script object, which the
// URL loader keeps alive while its request runs. Lives on the script's
// thread.
class ChunkedUploadBodySource : public WrappedObjectBase,
                                public network::mojom::ChunkedDataPipeGetter {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // A source over `body_function` whose getter the returned remote
  // reaches; `*object` gets its script object (empty on failure, the
  // source then being gone).
  static mojo::PendingRemote<network::mojom::ChunkedDataPipeGetter> Create(
      v8::Isolate* isolate,
      v8::Local<v8::Function> body_function,
      v8::Local<v8::Object>* object);

  ChunkedUploadBodySource(const ChunkedUploadBodySource&) = delete;
  ChunkedUploadBodySource& operator=(const ChunkedUploadBodySource&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // network::mojom::ChunkedDataPipeGetter:
  void GetSize(GetSizeCallback callback) override;
  void StartReading(mojo::ScopedDataPipeProducerHandle pipe) override;

 private:
  ChunkedUploadBodySource(v8::Isolate* isolate,
                          v8::Local<v8::Function> body_function);
  ~ChunkedUploadBodySource() override;

  // Script methods.
  v8::Local<v8::Promise> Write(gin::Arguments* args);
  void Done();

  void OnWriteDone(PendingPromise promise, mojo::MojoResult result);
  // After a failed write: nothing more is read or reported.
  void Close();

  mojo::Receiver<network::mojom::ChunkedDataPipeGetter> receiver_{this};
  GetSizeCallback size_callback_;
  std::unique_ptr<mojo::DataPipeProducer> producer_;
  bool writing_ = false;
  // Set by `done`: the producer goes once no write is pending, and the
  // size is told when asked for (or at once, when asked before).
  bool done_ = false;
  // Set by a failed write: nothing more is written or told.
  bool closed_ = false;
  uint64_t bytes_written_ = 0;
  v8::Isolate* const isolate_;
  v8::Global<v8::Function> body_function_;
  base::WeakPtrFactory<ChunkedUploadBodySource> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_API_NET_CHUNKED_UPLOAD_BODY_SOURCE_H_
