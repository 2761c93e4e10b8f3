#ifndef PLATFORM_NETWORK_SERVICES_UPLOAD_BODY_H_
#define PLATFORM_NETWORK_SERVICES_UPLOAD_BODY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/network/public/mojom/chunked_data_pipe_getter.h"
#include "platform/network/public/mojom/data_pipe_getter.h"

namespace network {

// One element of a request body, free of the thread that made the body:
// getters as pending remotes.
struct UploadElement {
  enum class Kind { kBytes, kFile, kDataPipe, kChunkedDataPipe };

  UploadElement();
  UploadElement(UploadElement&&);
  UploadElement& operator=(UploadElement&&);
  ~UploadElement();

  Kind kind = Kind::kBytes;
  std::vector<uint8_t> bytes;
  base::FilePath path;
  uint64_t offset = 0;
  uint64_t length = 0;
  mojo::PendingRemote<mojom::DataPipeGetter> getter;
  mojo::PendingRemote<mojom::ChunkedDataPipeGetter> chunked_getter;
};

// On the thread the body's getters are bound on: clones the data-pipe
// getters and takes the chunked one.
std::vector<UploadElement> TakeUploadElements(const ResourceRequestBody& body);

// The bytes of one request body as libcurl reads them, on the network
// thread: bytes and file ranges at once, getters' pipes as they fill. A
// chunked getter's body has no size until the getter says, so it goes
// chunked. Can be read again from the start (after a redirect that keeps
// the body).
class UploadBody {
 public:
  // What `Read` gives when nothing is there yet; `on_readable` then says
  // when to read again.
  static constexpr size_t kPause = static_cast<size_t>(-1) - 1;
  static constexpr size_t kAbort = static_cast<size_t>(-1);

  // `on_readable` runs (as a task) when a paused read can go on.
  UploadBody(std::vector<UploadElement> elements,
             base::RepeatingClosure on_readable);
  UploadBody(const UploadBody&) = delete;
  UploadBody& operator=(const UploadBody&) = delete;
  ~UploadBody();

  // Starts (again) from the first byte; `ready` gets OK once the size is
  // known (or, chunked, unknown for now), else the error that ends the
  // load.
  void Start(base::OnceCallback<void(int net_error)> ready);
  // Unset for a chunked body; the sum of the elements otherwise.
  std::optional<uint64_t> size() const { return size_; }
  bool is_chunked() const { return chunked_ != nullptr; }
  bool empty() const { return sources_.empty(); }
  uint64_t position() const { return position_; }
  // The error behind a `kAbort`.
  int error() const { return error_; }

  // Fills `buffer` with up to `capacity` bytes: the count, 0 at the end,
  // `kPause` or `kAbort`.
  size_t Read(char* buffer, size_t capacity);

 private:
  struct Source;

  void OnDataPipeRead(size_t index, int32_t status, uint64_t size);
  void OnChunkedSize(int32_t status, uint64_t size);
  void MaybeReady();
  void Watch(const mojo::ScopedDataPipeConsumerHandle& pipe);
  void OnPipeReady(mojo::MojoResult result, mojo::MojoHandleSignals signals);
  // Reads one element; 0 when it is done.
  size_t ReadSource(Source& source, char* buffer, size_t capacity);
  size_t Fail(int error);

  std::vector<std::unique_ptr<Source>> sources_;
  std::unique_ptr<mojo::Remote<mojom::ChunkedDataPipeGetter>> chunked_;
  base::RepeatingClosure on_readable_;
  base::OnceCallback<void(int)> ready_;
  size_t pending_sizes_ = 0;
  std::optional<uint64_t> size_;
  // The chunked getter's answer.
  std::optional<uint64_t> chunked_size_;
  size_t current_ = 0;
  uint64_t position_ = 0;
  int error_ = 0;
  bool waiting_ = false;
  mojo::SimpleWatcher watcher_{mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  // Bumped with every start, so that an earlier start's answers drop.
  uint64_t generation_ = 0;
  base::WeakPtrFactory<UploadBody> weak_factory_{this};
};

}  // namespace network

#endif  // PLATFORM_NETWORK_SERVICES_UPLOAD_BODY_H_
