#include "platform/content/public/gpu/gpu_info.h"

namespace gpu {

void GPUInfo::EnumerateFields(Enumerator* enumerator) const {
  enumerator->AddTimeDeltaInSecondsF("initializationTime", initialization_time);
  enumerator->AddBool("softwareRendering", software_rendering);
  enumerator->BeginGPUDevice();
  enumerator->AddInt("vendorId", static_cast<int>(gpu.vendor_id));
  enumerator->AddInt("deviceId", static_cast<int>(gpu.device_id));
  enumerator->AddBool("active", gpu.active);
  enumerator->AddString("vendorString", gpu.vendor_string);
  enumerator->AddString("deviceString", gpu.device_string);
  enumerator->AddString("driverVendor", gpu.driver_vendor);
  enumerator->AddString("driverVersion", gpu.driver_version);
  enumerator->EndGPUDevice();
  enumerator->AddString("glVendor", gl_vendor);
  enumerator->AddString("glRenderer", gl_renderer);
  enumerator->AddString("glVersion", gl_version);
}

void CollectBasicGraphicsInfo(GPUInfo* info) {
  info->gpu.vendor_id = 0xffff;
  info->gpu.device_id = 0xffff;
  info->gpu.active = true;
  info->gpu.vendor_string = "Software";
  info->gpu.device_string = "Software Renderer";
  info->software_rendering = true;
}

}  // namespace gpu
