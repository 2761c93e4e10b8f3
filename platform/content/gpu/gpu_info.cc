/*
 * Finds display adapters by scanning a directory of PCI devices and reports a filled GPUInfo to an
 * enumerator. CollectBasicGraphicsInfo reads each entry's class, vendor and device files through
 * ReadHex, then splits the matches into one primary adapter and the secondary ones.
 * EnumerateFields walks the structure and frames devices, codec profiles and attribute groups with
 * begin and end calls. The scan root is process-wide and read at each collection, so an override
 * must be set beforehand.
 */
#include "platform/content/public/gpu/gpu_info.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/base/no_destructor.h"

namespace gpu {
namespace {

// An empty root means no override; the collector then scans the sysfs default.
std::string& PciRoot() {
  static base::NoDestructor<std::string> root;
  return *root;
}

void EnumerateDevice(const GPUDevice& device, GPUInfo::Enumerator* enumerator) {
  enumerator->BeginGPUDevice();
  enumerator->AddInt("vendorId", static_cast<int>(device.vendor_id));
  enumerator->AddInt("deviceId", static_cast<int>(device.device_id));
  enumerator->AddBool("active", device.active);
  enumerator->AddString("vendorString", device.vendor_string);
  enumerator->AddString("deviceString", device.device_string);
  enumerator->AddString("driverVendor", device.driver_vendor);
  enumerator->AddString("driverVersion", device.driver_version);
  enumerator->EndGPUDevice();
}

// The caller makes the begin and end calls, because decode and encode profiles share these fields
// but not their framing.
void EnumerateProfile(const VideoAcceleratorProfile& profile,
                      GPUInfo::Enumerator* enumerator) {
  enumerator->AddInt("profile", profile.profile);
  enumerator->AddInt("maxResolutionWidth", profile.max_width);
  enumerator->AddInt("maxResolutionHeight", profile.max_height);
  enumerator->AddInt("minResolutionWidth", profile.min_width);
  enumerator->AddInt("minResolutionHeight", profile.min_height);
}

// A sysfs attribute of hex digits ("0x030000"); none when unreadable.
std::optional<uint32_t> ReadHex(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  // Extraction stops at whitespace, so the newline after a sysfs value is dropped. Ten characters
  // are enough for "0x" and eight digits, the longest 32-bit value.
  if (!(in >> text) || text.size() > 10) {
    return std::nullopt;
  }
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 16);
  // An `end` still at the start means no digits were read, and a leftover character, as in
  // "0x10zz", also rejects the text. Ten digits without a prefix, such as "ffffffffff", pass the
  // length check but not the range check where unsigned long has 64 bits.
  if (end == text.c_str() || *end != '\0' || value > 0xffffffffUL) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

void GPUInfo::EnumerateFields(Enumerator* enumerator) const {
  enumerator->AddTimeDeltaInSecondsF("initializationTime", initialization_time);
  enumerator->AddBool("softwareRendering", software_rendering);
  // The primary adapter goes out before the secondary ones under the same keys, so only the order
  // tells them apart.
  EnumerateDevice(gpu, enumerator);
  for (const GPUDevice& device : secondary_gpus) {
    EnumerateDevice(device, enumerator);
  }
  enumerator->AddInt64("videoMemorySize", video_memory_size);
  enumerator->AddString("glVendor", gl_vendor);
  enumerator->AddString("glRenderer", gl_renderer);
  enumerator->AddString("glVersion", gl_version);
  for (const VideoAcceleratorProfile& profile : video_decode_profiles) {
    enumerator->BeginVideoDecodeAcceleratorProfile();
    EnumerateProfile(profile, enumerator);
    enumerator->EndVideoDecodeAcceleratorProfile();
  }
  for (const VideoAcceleratorProfile& profile : video_encode_profiles) {
    enumerator->BeginVideoEncodeAcceleratorProfile();
    EnumerateProfile(profile, enumerator);
    enumerator->EndVideoEncodeAcceleratorProfile();
  }
  enumerator->BeginOverlayInfo();
  enumerator->AddBool("supportsOverlays", supports_overlays);
  enumerator->EndOverlayInfo();
  enumerator->BeginAuxAttributes();
  enumerator->AddBool("inProcessGpu", in_process_gpu);
  enumerator->EndAuxAttributes();
  if (!pipeline_cache_key.empty()) {
    enumerator->AddBinary("pipelineCacheKey", pipeline_cache_key);
  }
}

void CollectBasicGraphicsInfo(GPUInfo* info) {
  const std::filesystem::path root =
      PciRoot().empty() ? "/sys/bus/pci/devices" : PciRoot();
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  // A root that cannot be opened sets `error` and yields an end iterator, so the list stays empty
  // and the software fallback below applies.
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    entries.push_back(entry.path());
  }
  // The bus order: 0000:00:02.0 before 0000:01:00.0.
  std::sort(entries.begin(), entries.end());
  std::vector<GPUDevice> found;
  for (const std::filesystem::path& entry : entries) {
    const std::optional<uint32_t> device_class = ReadHex(entry / "class");
    // The top byte of the 24-bit PCI class is the base class, 0x03 for display controllers:
    // 0x030000 >> 16 is 0x03 and is kept, while 0x020000 gives 0x02 and is skipped.
    if (!device_class || (*device_class >> 16) != 0x03) {
      continue;
    }
    const std::optional<uint32_t> vendor = ReadHex(entry / "vendor");
    const std::optional<uint32_t> device = ReadHex(entry / "device");
    // PCI vendor and device ids are 16 bits wide; an entry with an unreadable or wider id is
    // dropped whole.
    if (!vendor || !device || *vendor > 0xffff || *device > 0xffff) {
      continue;
    }
    GPUDevice adapter;
    adapter.vendor_id = *vendor;
    adapter.device_id = *device;
    found.push_back(std::move(adapter));
  }
  if (found.empty()) {
    info->gpu.vendor_id = 0xffff;
    info->gpu.device_id = 0xffff;
    info->gpu.active = true;
    info->gpu.vendor_string = "Software";
    info->gpu.device_string = "Software Renderer";
    info->software_rendering = true;
    return;
  }
  // Nothing draws on the adapters here: rendering stays in software.
  info->software_rendering = true;
  // Must come before the copy, so that `info->gpu` carries the flag too. `found` is not empty
  // here, and its first element is the lowest in bus order: with 0000:00:02.0 and 0000:01:00.0,
  // the former becomes primary and the latter the one secondary adapter.
  found.front().active = true;
  info->gpu = found.front();
  info->secondary_gpus.assign(found.begin() + 1, found.end());
}

void SetPciDevicesRootForTesting(const std::string& root) {
  PciRoot() = root;
}

}  // namespace gpu
