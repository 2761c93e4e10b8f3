#ifndef PLATFORM_BLINK_RENDERER_PAGE_UPLOAD_STREAM_H_
#define PLATFORM_BLINK_RENDERER_PAGE_UPLOAD_STREAM_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/public/mojom/chunked_data_pipe_getter.h"

namespace blink {

// A request body the page's ReadableStream gives as it goes: each chunk
// goes to the network once the one before was taken, and the next is
// asked of the page (`pull`) only then, so what waits stays one chunk and
// the pipe's worth. The stream's end tells the network the size; its error
// fails the request. Read once: a redirect that keeps the body fails.
// Main thread.
class PageUploadStream : public network::mojom::ChunkedDataPipeGetter {
 public:
  explicit PageUploadStream(base::RepeatingClosure pull);
  PageUploadStream(const PageUploadStream&) = delete;
  PageUploadStream& operator=(const PageUploadStream&) = delete;
  ~PageUploadStream() override;

  mojo::PendingRemote<network::mojom::ChunkedDataPipeGetter> Bind();

  // The page's next chunk, its stream's end, or its failure.
  void Push(std::string chunk);
  void End();
  void Fail();

  // network::mojom::ChunkedDataPipeGetter:
  void GetSize(GetSizeCallback callback) override;
  void StartReading(mojo::ScopedDataPipeProducerHandle pipe) override;

 private:
  void Pump();
  void OnWritable(mojo::MojoResult result, mojo::MojoHandleSignals signals);
  void MaybeAnswerSize();

  const base::RepeatingClosure pull_;
  mojo::ScopedDataPipeProducerHandle pipe_;
  mojo::SimpleWatcher watcher_{mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  // The chunk being written, from `offset_` on.
  std::string pending_;
  size_t offset_ = 0;
  uint64_t total_ = 0;
  bool asked_ = false;
  bool started_ = false;
  // The result once the stream ended (OK) or failed.
  std::optional<int32_t> status_;
  GetSizeCallback size_callback_;
  mojo::Receiver<network::mojom::ChunkedDataPipeGetter> receiver_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_UPLOAD_STREAM_H_
