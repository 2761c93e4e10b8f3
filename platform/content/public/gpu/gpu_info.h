#ifndef PLATFORM_CONTENT_PUBLIC_GPU_GPU_INFO_H_
#define PLATFORM_CONTENT_PUBLIC_GPU_GPU_INFO_H_

#include <cstdint>
#include <string>
#include <string_view>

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

// What the engine knows of the machine's graphics. Basic collection fills
// the adapter; complete collection, which the GPU process does, adds the
// GL strings.
struct GPUInfo {
  // Receives the fields in order; a device's fields stand between its
  // begin and end.
  class Enumerator {
   public:
    virtual void AddInt(std::string_view name, int value) = 0;
    virtual void AddBool(std::string_view name, bool value) = 0;
    virtual void AddString(std::string_view name, std::string_view value) = 0;
    virtual void AddTimeDeltaInSecondsF(std::string_view name,
                                        base::TimeDelta value) = 0;
    virtual void BeginGPUDevice() = 0;
    virtual void EndGPUDevice() = 0;

   protected:
    virtual ~Enumerator() = default;
  };

  void EnumerateFields(Enumerator* enumerator) const;

  GPUDevice gpu;
  base::TimeDelta initialization_time;
  bool software_rendering = false;
  std::string gl_vendor;
  std::string gl_renderer;
  std::string gl_version;
};

// Fills the adapter of `info` as the browser process can see it; blocks.
// This build has no graphics adapter of its own: a software one.
void CollectBasicGraphicsInfo(GPUInfo* info);

}  // namespace gpu

#endif  // PLATFORM_CONTENT_PUBLIC_GPU_GPU_INFO_H_
