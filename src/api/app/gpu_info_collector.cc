/*
 * Turns GPU information records into script objects and settles promises with them. The builder
 * receives a record as a run of Begin, Add and End calls; current_ is the dictionary being filled
 * and stack_ holds its unfinished parents. A complete request passes through two posted tasks: one
 * queues the promise and asks for the collection, the other, posted at an update of the record,
 * builds one dictionary and answers the whole queue from it. A basic request skips the queue and
 * collects on the spot.
 */
#include "src/api/app/gpu_info_collector.h"

#include <v8.h>

#include <limits>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/content/public/browser/gpu_data_manager.h"
#include "platform/content/public/gpu/gpu_info.h"
#include "platform/gin/converter.h"
#include "src/api/app/app_names.h"
#include "src/bridge/converters/value_converters.h"

namespace vireo {
namespace {

// Resolves `promise` with a copy of `info` as a script object (binary
// values as ArrayBuffers, infinite intervals as infinities).
void ResolveWithDictionary(PendingPromise promise,
                           const base::Value::Dict& info) {
  PromiseResolutionScope scope(promise);
  v8::Local<v8::Value> value =
      ConvertBaseValueToV8(promise.isolate(), base::Value(info.Clone()));
  if (value.IsEmpty()) {
    return;
  }
  std::ignore = promise.ResolverHandle()->Resolve(scope.context(), value);
}

}  // namespace

GpuInfoDictionaryBuilder::GpuInfoDictionaryBuilder()
    : device_key_(app_names::kGpuDeviceKey),
      video_decode_key_(app_names::kVideoDecodeProfileKey),
      video_encode_key_(app_names::kVideoEncodeProfileKey),
      image_decode_key_(app_names::kImageDecodeProfileKey),
      overlay_key_(app_names::kOverlayInfoKey),
      aux_key_(app_names::kAuxAttributesKey) {}

GpuInfoDictionaryBuilder::~GpuInfoDictionaryBuilder() = default;

// A double holds whole numbers exactly up to 2^53, so 6442450944 is kept as it is, where an int
// would overflow; beyond 2^53 the value is rounded.
void GpuInfoDictionaryBuilder::AddInt64(std::string_view name, int64_t value) {
  current_.Set(name, static_cast<double>(value));
}

void GpuInfoDictionaryBuilder::AddInt(std::string_view name, int value) {
  current_.Set(name, value);
}

void GpuInfoDictionaryBuilder::AddString(std::string_view name,
                                         std::string_view value) {
  if (!value.empty()) {
    current_.Set(name, value);
  }
}

void GpuInfoDictionaryBuilder::AddBool(std::string_view name, bool value) {
  current_.Set(name, value);
}

void GpuInfoDictionaryBuilder::AddTimeDeltaInSecondsF(std::string_view name,
                                                      base::TimeDelta value) {
  // The two extreme values stand for unbounded intervals and are tested before the conversion; a
  // finite interval of 1500 ms becomes 1.5.
  if (value.is_max()) {
    current_.Set(name, std::numeric_limits<double>::infinity());
  } else if (value.is_min()) {
    current_.Set(name, -std::numeric_limits<double>::infinity());
  } else {
    current_.Set(name, value.InSecondsF());
  }
}

void GpuInfoDictionaryBuilder::AddBinary(std::string_view name,
                                         const std::vector<uint8_t>& value) {
  current_.Set(name, base::Value::BlobStorage(value));
}

void GpuInfoDictionaryBuilder::Begin() {
  stack_.push_back(std::move(current_));
  current_ = base::Value::Dict();
}

// Each End must match one earlier Begin; an End without one stops the process at the CHECK instead
// of popping an empty stack. The finished record is moved out before the parent takes its place in
// current_, or it would be overwritten.
void GpuInfoDictionaryBuilder::End(const char* key) {
  CHECK(!stack_.empty());
  base::Value::Dict record = std::move(current_);
  current_ = std::move(stack_.back());
  stack_.pop_back();
  // This compares pointers, not text, so only the device_key_ member itself selects the list. The
  // first adapter creates the list and the second is appended to it, giving two elements in one
  // list.
  if (key == device_key_) {
    base::Value::List* list = current_.FindList(key);
    if (!list) {
      list = &current_.Set(key, base::Value::List())->GetList();
    }
    list->Append(std::move(record));
    return;
  }
  current_.Set(key, std::move(record));
}

void GpuInfoDictionaryBuilder::EndGPUDevice() {
  End(device_key_);
}
void GpuInfoDictionaryBuilder::EndVideoDecodeAcceleratorProfile() {
  End(video_decode_key_);
}
void GpuInfoDictionaryBuilder::EndVideoEncodeAcceleratorProfile() {
  End(video_encode_key_);
}
void GpuInfoDictionaryBuilder::EndImageDecodeAcceleratorProfile() {
  End(image_decode_key_);
}
void GpuInfoDictionaryBuilder::EndOverlayInfo() {
  End(overlay_key_);
}
void GpuInfoDictionaryBuilder::EndAuxAttributes() {
  End(aux_key_);
}

base::Value::Dict BuildGpuInfoDictionary(const gpu::GPUInfo& info) {
  GpuInfoDictionaryBuilder builder;
  // The dictionary may be taken only after the enumeration has closed its nested records, because
  // current_ is the root only when stack_ is empty.
  info.EnumerateFields(&builder);
  return builder.TakeDictionary();
}

// static
GpuInfoCollector* GpuInfoCollector::GetInstance() {
  static GpuInfoCollector* instance = new GpuInfoCollector;
  return instance;
}

GpuInfoCollector::GpuInfoCollector()
    : gpu_data_manager_(content::GpuDataManager::GetInstance()) {
  gpu_data_manager_->AddObserver(this);
}

GpuInfoCollector::~GpuInfoCollector() {
  gpu_data_manager_->RemoveObserver(this);
}

void GpuInfoCollector::RequestCompleteInfo(PendingPromise promise) {
  // The collector lives until exit cleanup, after every task of the loop.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&GpuInfoCollector::QueueCompleteRequest,
                                base::Unretained(this), std::move(promise)));
}

void GpuInfoCollector::QueueCompleteRequest(PendingPromise promise) {
  // The promise is queued before the request is made, so an update that follows from the request
  // finds it waiting.
  pending_.push_back(std::move(promise));
  // All four kinds of extra information, at once.
  gpu_data_manager_->RequestCompleteGpuInfoIfNeeded(15, false);
}

// Promises are settled in a later task, not inside the manager's notification. Several updates in
// a row post several tasks; the first empties the queue and the others return at once.
void GpuInfoCollector::OnGpuInfoUpdate() {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&GpuInfoCollector::ResolvePendingPromises,
                                base::Unretained(this)));
}

void GpuInfoCollector::ResolvePendingPromises() {
  if (pending_.empty()) {
    return;
  }
  base::Value::Dict info =
      BuildGpuInfoDictionary(gpu_data_manager_->GetGPUInfo());
  // The loop works on a local list, so a promise queued meanwhile would go to pending_ and wait
  // for the next update without disturbing the iteration. The clear() gives the moved-from vector
  // a known empty state.
  std::vector<PendingPromise> pending = std::move(pending_);
  pending_.clear();
  for (PendingPromise& promise : pending) {
    ResolveWithDictionary(std::move(promise), info);
  }
}

void GpuInfoCollector::ResolveWithInfo(PendingPromise promise) {
  // The collection runs on the calling thread and may block it, which this scope permits until the
  // method returns.
  base::ScopedAllowBlocking allow_blocking;
  gpu::GPUInfo info;
  gpu::CollectBasicGraphicsInfo(&info);
  ResolveWithDictionary(std::move(promise), BuildGpuInfoDictionary(info));
}

}  // namespace vireo
