/*
 * Gives script an object that stands for a request body held behind a data pipe, and reads that
 * body into a Node buffer on demand. `Create` wraps the element and files the object under a
 * numeric id, `LookupById` finds it again, and `ReadWhole` hands the pipe getter to a
 * `BlobPipeReader`. The reader learns the size, fills one buffer piece by piece, settles the
 * promise and deletes itself. The registry holds its objects weakly, so an id lasts only as long
 * as the script object does.
 */
#include "src/bridge/blob_pipe_holder.h"

#include <stdlib.h>
#include <v8-persistent-handle.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <tuple>
#include <unordered_map>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/no_destructor.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/public/cpp/data_element.h"
#include "src/bridge/blob_pipe_names.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/pending_promise.h"

namespace vireo {
namespace {

// Source of the ids: it only goes up, so the first holder is "1" and a collected holder's id is
// not handed out again. It is a plain integer, so holders must be created on one thread.
int32_t g_holder_count = 0;

struct RegistryEntry;
using Registry =
    std::unordered_map<std::string, std::unique_ptr<RegistryEntry>>;

// The entry's address is the weak callback's parameter. Holding entries by unique_ptr keeps that
// address fixed when the map rehashes.
struct RegistryEntry {
  Registry* registry;
  std::string id;
  v8::Global<v8::Object> object;
};

Registry& GetRegistry() {
  // Not destroyed at exit, so the handles inside are not released after their isolate has gone.
  static base::NoDestructor<Registry> registry([] {
    Registry made;
    made.max_load_factor(1.0f);
    return made;
  }());
  return *registry;
}

// The holder's script object was collected: its id reads as unknown.
void OnHolderCollected(const v8::WeakCallbackInfo<RegistryEntry>& data) {
  RegistryEntry* entry = data.GetParameter();
  auto found = entry->registry->find(entry->id);
  CHECK(found != entry->registry->end());
  // Ownership leaves the map first; erasing directly would destroy the entry while its handle
  // still has to be reset below. V8 requires that reset in this callback.
  std::unique_ptr<RegistryEntry> owned = std::move(found->second);
  entry->registry->erase(found);
  owned->object.ClearWeak();
  owned->object.Reset();
}

struct FreeDeleter {
  void operator()(uint8_t* bytes) const { free(bytes); }
};

// Reads one body through a new data pipe and settles its promise, then
// deletes itself. Lives on the UI thread.
class BlobPipeReader {
 public:
  // With manual arming the watcher reports once per arming, so each path that waits for more data
  // must arm it again.
  BlobPipeReader(PendingPromise promise,
                 mojo::PendingRemote<network::mojom::DataPipeGetter> getter)
      : promise_(std::move(promise)),
        getter_(std::move(getter)),
        watcher_(mojo::SimpleWatcher::ArmingPolicy::MANUAL) {}

  BlobPipeReader(const BlobPipeReader&) = delete;
  BlobPipeReader& operator=(const BlobPipeReader&) = delete;

  void Start() {
    mojo::ScopedDataPipeProducerHandle producer;
    CHECK_EQ(mojo::CreateDataPipe(nullptr, producer, consumer_),
             mojo::MOJO_RESULT_OK);
    // The weak pointers drop replies and signals that arrive after the reader has deleted itself.
    getter_->Read(std::move(producer),
                  base::BindOnce(&BlobPipeReader::OnSizeKnown,
                                 weak_factory_.GetWeakPtr()));
    // The peer's close too: a producer that goes before writing the whole
    // body must end the read, not leave it waiting.
    watcher_.Watch(consumer_.pipe(),
                   mojo::MOJO_HANDLE_SIGNAL_READABLE |
                       mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
                   base::BindRepeating(&BlobPipeReader::OnPipeReadable,
                                       weak_factory_.GetWeakPtr()));
  }

 private:
  ~BlobPipeReader() = default;

  void OnSizeKnown(int32_t status, uint64_t size) {
    // The limit is checked before the size is used for an allocation.
    if (status != 0 || size > blob_pipe_names::kMaxBodyBytes) {
      Fail();
      return;
    }
    if (size == 0) {
      // Nothing will be written: there is no readable signal to wait for.
      Resolve();
      return;
    }
    // malloc() reports failure as null, which becomes a rejected promise here; `FreeDeleter` pairs
    // it with free().
    buffer_.reset(static_cast<uint8_t*>(malloc(size)));
    if (!buffer_) {
      Fail();
      return;
    }
    size_ = size;
    offset_ = 0;
    remaining_ = size;
    // First arming: `OnPipeReadable` cannot run before the buffer and counters are set. Data
    // already in the pipe is reported too.
    watcher_.ArmOrNotify();
  }

  void OnPipeReadable(mojo::MojoResult result,
                      mojo::MojoHandleSignals /*signals*/) {
    if (result != mojo::MOJO_RESULT_OK) {
      Fail();
      return;
    }
    // `offset_` plus `remaining_` equals `size_` throughout. The test subtracts instead of adding,
    // so it cannot overflow.
    CHECK(offset_ <= size_ && remaining_ <= size_ - offset_);
    size_t asked = static_cast<size_t>(
        std::min<uint64_t>(remaining_, std::numeric_limits<uint32_t>::max()));
    // `asked` goes in as the room left and comes back as the bytes read. For a body of 100 bytes,
    // a first read of 60 leaves `offset_` at 60 and `remaining_` at 40, so the next read asks for
    // 40.
    mojo::MojoResult read = consumer_.ReadData(buffer_.get() + offset_, &asked);
    // An empty pipe is no failure while the producer may still write.
    if (read == mojo::MOJO_RESULT_SHOULD_WAIT) {
      watcher_.ArmOrNotify();
      return;
    }
    if (read != mojo::MOJO_RESULT_OK) {
      Fail();
      return;
    }
    offset_ += asked;
    remaining_ -= asked;
    if (remaining_ == 0) {
      Resolve();
      return;
    }
    watcher_.ArmOrNotify();
  }

  // Also serves the empty body: `buffer_` is null and `offset_` is 0, which makes an empty buffer.
  // The inner block ends the scope, which uses `promise_`, before the reader is deleted.
  void Resolve() {
    {
      PromiseResolutionScope scope(promise_);
      v8::Local<v8::Object> buffer;
      if (CopyToNodeBuffer(promise_.isolate(),
                           std::span<const uint8_t>(buffer_.get(), offset_))
              .ToLocal(&buffer)) {
        std::ignore =
            promise_.ResolverHandle()->Resolve(scope.context(), buffer);
      }
    }
    watcher_.Cancel();
    delete this;
  }

  void Fail() {
    std::ignore = promise_.RejectWithErrorText(blob_pipe_names::kReadError);
    watcher_.Cancel();
    // No member may be touched after this, so callers return straight after `Fail` or `Resolve`.
    delete this;
  }

  PendingPromise promise_;
  mojo::Remote<network::mojom::DataPipeGetter> getter_;
  mojo::ScopedDataPipeConsumerHandle consumer_;
  mojo::SimpleWatcher watcher_;
  std::unique_ptr<uint8_t, FreeDeleter> buffer_;
  uint64_t size_ = 0;
  uint64_t offset_ = 0;
  uint64_t remaining_ = 0;
  // Last member, so destroyed first: the weak pointers are invalid before the watcher and the
  // getter go.
  base::WeakPtrFactory<BlobPipeReader> weak_factory_{this};
};

}  // namespace

gin::WrapperInfo BlobPipeHolder::kWrapperInfo;

// static
BlobPipeHolder::Found BlobPipeHolder::Create(
    v8::Isolate* isolate,
    const network::DataElement& element) {
  CHECK(element.type() == network::DataElement::Tag::kDataPipe);
  auto* holder = new BlobPipeHolder(element);
  v8::Local<v8::Object> object = holder->EnsureWrapper(isolate, &kWrapperInfo);
  CHECK(!object.IsEmpty());
  Registry& registry = GetRegistry();
  auto entry = std::make_unique<RegistryEntry>();
  RegistryEntry* raw = entry.get();
  raw->registry = &registry;
  raw->id = holder->id();
  raw->object.Reset(isolate, object);
  // Weak, so that the registry does not itself keep the object alive.
  raw->object.SetWeak(raw, &OnHolderCollected,
                      v8::WeakCallbackType::kParameter);
  registry.emplace(holder->id(), std::move(entry));
  return {object, holder};
}

// static
BlobPipeHolder::Found BlobPipeHolder::LookupById(v8::Isolate* isolate,
                                                 const std::string& id) {
  Registry& registry = GetRegistry();
  auto found = registry.find(id);
  // An unknown id, a collected object and one that no longer unwraps to a holder all give the same
  // empty result.
  if (found == registry.end() || found->second->object.IsEmpty()) {
    return {};
  }
  v8::Local<v8::Object> object = found->second->object.Get(isolate);
  auto* holder = static_cast<BlobPipeHolder*>(
      UnwrapWrappedObject(isolate, object, &kWrapperInfo));
  if (!holder) {
    return {};
  }
  return {object, holder};
}

// static
v8::Local<v8::Promise> BlobPipeHolder::ReadWhole(BlobPipeHolder* holder,
                                                 v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  // `Unbind` below takes the getter out of the holder, so a body can be read once. A second call,
  // or a holder whose clone was invalid, ends here with a rejected promise.
  if (!holder->getter_.is_bound()) {
    std::ignore = promise.RejectWithErrorText(blob_pipe_names::kReadError);
    return result;
  }
  // Deletes itself once settled.
  (new BlobPipeReader(std::move(promise), holder->getter_.Unbind()))->Start();
  return result;
}

BlobPipeHolder::BlobPipeHolder(const network::DataElement& element)
    : id_(std::to_string(++g_holder_count)) {
  mojo::PendingRemote<network::mojom::DataPipeGetter> clone =
      element.CloneDataPipeGetter();
  // An invalid clone still leaves a holder with an id; the failure shows only when `ReadWhole` is
  // called.
  if (clone.is_valid()) {
    getter_.Bind(std::move(clone));
  }
}

BlobPipeHolder::~BlobPipeHolder() = default;

gin::ObjectTemplateBuilder BlobPipeHolder::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  return WrappedObjectBase::MakeTemplateBuilder(isolate);
}

const char* BlobPipeHolder::GetTypeName() {
  return blob_pipe_names::kTypeName;
}

}  // namespace vireo
