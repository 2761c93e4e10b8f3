#ifndef PLATFORM_DEVICE_HID_MANAGER_H_
#define PLATFORM_DEVICE_HID_MANAGER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"

namespace device::mojom {

struct HidUsageAndPage {
  uint16_t usage = 0;
  uint16_t usage_page = 0;
};

struct HidReportItem {
  bool is_range = false;
  bool is_constant = false;
  bool is_variable = false;
  bool is_relative = false;
  bool wrap = false;
  bool is_non_linear = false;
  bool no_preferred_state = false;
  bool has_null_position = false;
  bool is_volatile = false;
  bool is_buffered_bytes = false;
  std::vector<HidUsageAndPage> usages;
  HidUsageAndPage usage_minimum;
  HidUsageAndPage usage_maximum;
  int32_t logical_minimum = 0;
  int32_t logical_maximum = 0;
  int32_t physical_minimum = 0;
  int32_t physical_maximum = 0;
  uint32_t unit_exponent = 0;
  uint32_t unit = 0;
  uint32_t report_size = 0;
  uint32_t report_count = 0;
};

struct HidReportDescription {
  uint8_t report_id = 0;
  std::vector<HidReportItem> items;
};

struct HidCollectionInfo {
  HidCollectionInfo();
  HidCollectionInfo(const HidCollectionInfo&);
  HidCollectionInfo& operator=(const HidCollectionInfo&);
  ~HidCollectionInfo();

  HidUsageAndPage usage;
  uint32_t collection_type = 0;
  std::vector<HidReportDescription> input_reports;
  std::vector<HidReportDescription> output_reports;
  std::vector<HidReportDescription> feature_reports;
  std::vector<HidCollectionInfo> children;
};

// One interface of a device, as the device service reports it.
struct HidDeviceInfo {
  HidDeviceInfo();
  HidDeviceInfo(const HidDeviceInfo&);
  HidDeviceInfo& operator=(const HidDeviceInfo&);
  ~HidDeviceInfo();

  // Unique per connection.
  std::string guid;
  // Shared by the interfaces of one physical device; may be empty.
  std::string physical_device_id;
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  std::string product_name;
  std::string serial_number;
  std::vector<HidCollectionInfo> collections;
  bool is_excluded_by_blocklist = false;
};

using HidDeviceInfoPtr = std::unique_ptr<HidDeviceInfo>;

// What the manager tells its client after the first list.
class HidManagerClient {
 public:
  virtual ~HidManagerClient() = default;
  virtual void DeviceAdded(const HidDeviceInfo& device) = 0;
  virtual void DeviceRemoved(const HidDeviceInfo& device) = 0;
  virtual void DeviceChanged(const HidDeviceInfo& device) = 0;
  virtual void ConnectionLost() = 0;
};

}  // namespace device::mojom

namespace device {

// The process's human-interface devices. No device node is read here: the
// list is what test controls set. Every answer and notice is posted to the
// UI thread. UI thread only.
class HidManager {
 public:
  using DevicesCallback =
      base::OnceCallback<void(std::vector<mojom::HidDeviceInfo>)>;

  HidManager();
  HidManager(const HidManager&) = delete;
  HidManager& operator=(const HidManager&) = delete;
  ~HidManager();

  // Makes `client` hear later changes and answers the current list. The
  // client stays until it removes itself or the connection is lost.
  void GetDevicesAndSetClient(mojom::HidManagerClient* client,
                              DevicesCallback callback);
  void RemoveClient(mojom::HidManagerClient* client);
  // The connected interfaces, in the order they came.
  const std::vector<mojom::HidDeviceInfo>& devices() const { return devices_; }

#if defined(VIREO_TESTING)
  void AddDeviceForTesting(const mojom::HidDeviceInfo& device);
  void RemoveDeviceForTesting(const std::string& guid);
  void ChangeDeviceForTesting(const mojom::HidDeviceInfo& device);
  // While held, first lists wait; releasing answers them.
  void HoldFirstListsForTesting(bool hold);
  // Every client hears the connection go and is dropped.
  void DropConnectionsForTesting();
  void ResetForTesting();
#endif

 private:
  template <typename Notice>
  void PostToClients(Notice notice);
  void AnswerHeld();

  std::vector<mojom::HidDeviceInfo> devices_;
  std::vector<mojom::HidManagerClient*> clients_;
  // Dropped clients that are still to hear the connection go.
  std::set<mojom::HidManagerClient*> lost_clients_;
  bool hold_first_lists_ = false;
  std::vector<DevicesCallback> held_;
  base::WeakPtrFactory<HidManager> weak_factory_{this};
};

}  // namespace device

#endif  // PLATFORM_DEVICE_HID_MANAGER_H_
