#ifndef PLATFORM_CONTENT_PUBLIC_GPU_GPU_INFO_H_
#define PLATFORM_CONTENT_PUBLIC_GPU_GPU_INFO_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/time/time.h"

namespace gpu {

// One graphics adapter.
struct GPUDevice {
  uint32_t vendor_id = 0;
  uint32_t device_id = 0;
  bool active = false;
  std::string vendor_string;
  std::string device_string;
  std::string driver_vendor;
  std::string driver_version;
};

// A video codec profile an accelerator supports, with its size range.
struct VideoAcceleratorProfile {
  int profile = 0;
  int max_width = 0;
  int max_height = 0;
  int min_width = 0;
  int min_height = 0;
};

// What the engine knows of the machine's graphics. Basic collection fills
// the adapters; complete collection, which the GPU process does, adds the
// GL strings.
struct GPUInfo {
  // Receives the fields in order; a nested record's fields stand between
  // its begin and end, and records nest.
  class Enumerator {
   public:
    virtual void AddInt64(std::string_view name, int64_t value) = 0;
    virtual void AddInt(std::string_view name, int value) = 0;
    virtual void AddString(std::string_view name, std::string_view value) = 0;
    virtual void AddBool(std::string_view name, bool value) = 0;
    virtual void AddTimeDeltaInSecondsF(std::string_view name,
                                        base::TimeDelta value) = 0;
    virtual void AddBinary(std::string_view name,
                           const std::vector<uint8_t>& value) = 0;
    virtual void BeginGPUDevice() = 0;
    virtual void EndGPUDevice() = 0;
    virtual void BeginVideoDecodeAcceleratorProfile() = 0;
    virtual void EndVideoDecodeAcceleratorProfile() = 0;
    virtual void BeginVideoEncodeAcceleratorProfile() = 0;
    virtual void EndVideoEncodeAcceleratorProfile() = 0;
    virtual void BeginImageDecodeAcceleratorProfile() = 0;
    virtual void EndImageDecodeAcceleratorProfile() = 0;
    virtual void BeginOverlayInfo() = 0;
    virtual void EndOverlayInfo() = 0;
    virtual void BeginAuxAttributes() = 0;
    virtual void EndAuxAttributes() = 0;

   protected:
    virtual ~Enumerator() = default;
  };

  void EnumerateFields(Enumerator* enumerator) const;

  GPUDevice gpu;
  std::vector<GPUDevice> secondary_gpus;
  base::TimeDelta initialization_time;
  bool software_rendering = false;
  std::string gl_vendor;
  std::string gl_renderer;
  std::string gl_version;
  // The video memory the adapters report, in bytes (0 when unknown).
  int64_t video_memory_size = 0;
  std::vector<VideoAcceleratorProfile> video_decode_profiles;
  std::vector<VideoAcceleratorProfile> video_encode_profiles;
  bool supports_overlays = false;
  bool in_process_gpu = false;
  // The shader cache's key, when the GPU process made one.
  std::vector<uint8_t> pipeline_cache_key;
};

// Fills the adapters of `info` as the browser process can see them: the
// display controllers (PCI class 0x03) under the PCI device folder, else a
// software adapter; blocks.
void CollectBasicGraphicsInfo(GPUInfo* info);
// The PCI device folder basic collection reads ("/sys/bus/pci/devices"
// unless set; "" restores it).
void SetPciDevicesRootForTesting(const std::string& root);

}  // namespace gpu

#endif  // PLATFORM_CONTENT_PUBLIC_GPU_GPU_INFO_H_
