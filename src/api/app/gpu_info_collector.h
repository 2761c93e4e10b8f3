#ifndef SRC_API_APP_GPU_INFO_COLLECTOR_H_
#define SRC_API_APP_GPU_INFO_COLLECTOR_H_

#include <deque>
#include <vector>

#include "platform/base/values.h"
#include "platform/content/public/browser/gpu_data_manager_observer.h"
#include "platform/content/public/gpu/gpu_info.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "src/bridge/pending_promise.h"

namespace content {
class GpuDataManager;
}

namespace vireo {

// Turns the engine's enumeration of its GPU information into a tree of
// dictionaries: each field under its name, each nested record a
// dictionary under its kind's key (a later one replacing an earlier), the
// adapters a list under "gpuDevice" in the order enumerated.
class GpuInfoDictionaryBuilder : public gpu::GPUInfo::Enumerator {
 public:
  GpuInfoDictionaryBuilder();
  ~GpuInfoDictionaryBuilder() override;

  base::Value::Dict TakeDictionary() { return std::move(current_); }

  // Sizes above 2^31 stay whole: stored as a double.
  void AddInt64(std::string_view name, int64_t value) override;
  void AddInt(std::string_view name, int value) override;
  // An empty text leaves its key absent.
  void AddString(std::string_view name, std::string_view value) override;
  void AddBool(std::string_view name, bool value) override;
  // In seconds; the largest and smallest intervals are the infinities.
  void AddTimeDeltaInSecondsF(std::string_view name,
                              base::TimeDelta value) override;
  void AddBinary(std::string_view name,
                 const std::vector<uint8_t>& value) override;
  void BeginGPUDevice() override { Begin(); }
  void EndGPUDevice() override;
  void BeginVideoDecodeAcceleratorProfile() override { Begin(); }
  void EndVideoDecodeAcceleratorProfile() override;
  void BeginVideoEncodeAcceleratorProfile() override { Begin(); }
  void EndVideoEncodeAcceleratorProfile() override;
  void BeginImageDecodeAcceleratorProfile() override { Begin(); }
  void EndImageDecodeAcceleratorProfile() override;
  void BeginOverlayInfo() override { Begin(); }
  void EndOverlayInfo() override;
  void BeginAuxAttributes() override { Begin(); }
  void EndAuxAttributes() override;

 private:
  void Begin();
  // Back to the parent, which keeps the record under `key`.
  void End(const char* key);

  const char* const device_key_;
  const char* const video_decode_key_;
  const char* const video_encode_key_;
  const char* const image_decode_key_;
  const char* const overlay_key_;
  const char* const aux_key_;
  std::deque<base::Value::Dict> stack_;
  base::Value::Dict current_;
};

// The GPU information record as a dictionary (the builder's).
base::Value::Dict BuildGpuInfoDictionary(const gpu::GPUInfo& info);

// Answers the application's requests for GPU information: basic requests
// at once, complete ones with the next update of the GPU record. Made on
// first use; destroyed with the script environment, leaving waiting
// promises pending. Lives on the UI thread.
class GpuInfoCollector : public content::GpuDataManagerObserver,
                         public ExitCleanupRegistrant {
 public:
  static GpuInfoCollector* GetInstance();

  GpuInfoCollector(const GpuInfoCollector&) = delete;
  GpuInfoCollector& operator=(const GpuInfoCollector&) = delete;

  // Queues `promise` in a later task and asks for a complete collection.
  void RequestCompleteInfo(PendingPromise promise);
  // Collects the basic information and resolves `promise` before returning.
  void ResolveWithInfo(PendingPromise promise);

  // content::GpuDataManagerObserver:
  void OnGpuInfoUpdate() override;

 private:
  GpuInfoCollector();
  ~GpuInfoCollector() override;

  void QueueCompleteRequest(PendingPromise promise);
  void ResolvePendingPromises();

  content::GpuDataManager* const gpu_data_manager_;
  std::vector<PendingPromise> pending_;  // In the order asked.
};

}  // namespace vireo

#endif  // SRC_API_APP_GPU_INFO_COLLECTOR_H_
