#include "src/api/app/gpu_info_collector.h"

#include <v8.h>

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/content/public/browser/gpu_data_manager.h"
#include "platform/content/public/gpu/gpu_info.h"
#include "platform/gin/converter.h"

namespace vireo {
namespace {

// Collects the record's fields; a device's go into a dictionary of its own.
class DictionaryBuilder : public gpu::GPUInfo::Enumerator {
 public:
  base::Value::Dict Take() { return std::move(top_); }

  void AddInt(std::string_view name, int value) override {
    Current().Set(name, value);
  }
  void AddBool(std::string_view name, bool value) override {
    Current().Set(name, value);
  }
  void AddString(std::string_view name, std::string_view value) override {
    Current().Set(name, value);
  }
  void AddTimeDeltaInSecondsF(std::string_view name,
                              base::TimeDelta value) override {
    Current().Set(name, value.InSecondsF());
  }
  void BeginGPUDevice() override { in_device_ = true; }
  void EndGPUDevice() override {
    in_device_ = false;
    top_.Set("gpuDevice", std::move(device_));
    device_ = base::Value::Dict();
  }

 private:
  base::Value::Dict& Current() { return in_device_ ? device_ : top_; }

  base::Value::Dict top_;
  base::Value::Dict device_;
  bool in_device_ = false;
};

// Resolves `promise` with a copy of `info` as a script object.
void ResolveWithDictionary(PendingPromise promise,
                           const base::Value::Dict& info) {
  PromiseResolutionScope scope(promise);
  v8::Isolate* isolate = promise.isolate();
  std::string json;
  v8::Local<v8::Value> value;
  if (!base::JSONWriter::Write(base::Value(info.Clone()), &json) ||
      !v8::JSON::Parse(scope.context(), gin::StringToV8(isolate, json))
           .ToLocal(&value)) {
    return;
  }
  std::ignore = promise.ResolverHandle()->Resolve(scope.context(), value);
}

}  // namespace

base::Value::Dict BuildGpuInfoDictionary(const gpu::GPUInfo& info) {
  DictionaryBuilder builder;
  info.EnumerateFields(&builder);
  return builder.Take();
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
  pending_.push_back(std::move(promise));
  // All four kinds of extra information, at once.
  gpu_data_manager_->RequestCompleteGpuInfoIfNeeded(15, false);
}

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
  std::vector<PendingPromise> pending = std::move(pending_);
  pending_.clear();
  for (PendingPromise& promise : pending) {
    ResolveWithDictionary(std::move(promise), info);
  }
}

void GpuInfoCollector::ResolveWithInfo(PendingPromise promise) {
  base::ScopedAllowBlocking allow_blocking;
  gpu::GPUInfo info;
  gpu::CollectBasicGraphicsInfo(&info);
  ResolveWithDictionary(std::move(promise), BuildGpuInfoDictionary(info));
}

}  // namespace vireo
