// Test controls of devices, for script-level tests: they play the device
// service (the HID interfaces it reports, a held first list, a lost
// connection) and the page (its HID requests and forgets), and read what
// pages received. Test builds only.

#if defined(VIREO_TESTING)

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/base/values.h"
#include "platform/content/public/browser/hid_service.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/device/device_service.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/module_binding.h"
#include "src/device/device_module.h"

namespace vireo {
namespace {

using device::mojom::HidCollectionInfo;
using device::mojom::HidDeviceFilter;
using device::mojom::HidDeviceInfo;
using device::mojom::HidReportDescription;
using device::mojom::HidReportItem;
using device::mojom::HidUsageAndPage;

int IntOf(const base::Value::Dict& dict, const char* key) {
  return dict.FindInt(key).value_or(0);
}

bool BoolOf(const base::Value::Dict& dict, const char* key) {
  return dict.FindBool(key).value_or(false);
}

std::string StringOf(const base::Value::Dict& dict, const char* key) {
  const std::string* value = dict.FindString(key);
  return value ? *value : std::string();
}

template <typename T, typename Read>
std::vector<T> ListOf(const base::Value::Dict& dict,
                      const char* key,
                      Read read) {
  std::vector<T> list;
  if (const base::Value::List* items = dict.FindList(key)) {
    for (const base::Value& item : *items) {
      if (item.is_dict()) {
        list.push_back(read(item.GetDict()));
      }
    }
  }
  return list;
}

// A usage as {usage, usagePage}.
HidUsageAndPage UsageOf(const base::Value::Dict& dict) {
  return {static_cast<uint16_t>(IntOf(dict, "usage")),
          static_cast<uint16_t>(IntOf(dict, "usagePage"))};
}

HidReportItem ItemOf(const base::Value::Dict& dict) {
  HidReportItem item;
  item.is_range = BoolOf(dict, "isRange");
  item.is_constant = BoolOf(dict, "isConstant");
  item.is_variable = BoolOf(dict, "isVariable");
  item.is_relative = BoolOf(dict, "isRelative");
  item.wrap = BoolOf(dict, "wrap");
  item.is_non_linear = BoolOf(dict, "isNonLinear");
  item.no_preferred_state = BoolOf(dict, "noPreferredState");
  item.has_null_position = BoolOf(dict, "hasNullPosition");
  item.is_volatile = BoolOf(dict, "isVolatile");
  item.is_buffered_bytes = BoolOf(dict, "isBufferedBytes");
  item.usages = ListOf<HidUsageAndPage>(dict, "usages", &UsageOf);
  if (const base::Value::Dict* min = dict.FindDict("usageMinimum")) {
    item.usage_minimum = UsageOf(*min);
  }
  if (const base::Value::Dict* max = dict.FindDict("usageMaximum")) {
    item.usage_maximum = UsageOf(*max);
  }
  item.logical_minimum = IntOf(dict, "logicalMinimum");
  item.logical_maximum = IntOf(dict, "logicalMaximum");
  item.physical_minimum = IntOf(dict, "physicalMinimum");
  item.physical_maximum = IntOf(dict, "physicalMaximum");
  item.unit_exponent = static_cast<uint32_t>(IntOf(dict, "unitExponent"));
  item.unit = static_cast<uint32_t>(dict.FindDouble("unit").value_or(0));
  item.report_size = static_cast<uint32_t>(IntOf(dict, "reportSize"));
  item.report_count = static_cast<uint32_t>(IntOf(dict, "reportCount"));
  return item;
}

HidReportDescription ReportOf(const base::Value::Dict& dict) {
  return {static_cast<uint8_t>(IntOf(dict, "reportId")),
          ListOf<HidReportItem>(dict, "items", &ItemOf)};
}

HidCollectionInfo CollectionOf(const base::Value::Dict& dict) {
  HidCollectionInfo collection;
  collection.usage = UsageOf(dict);
  collection.collection_type = static_cast<uint32_t>(IntOf(dict, "type"));
  collection.input_reports =
      ListOf<HidReportDescription>(dict, "inputReports", &ReportOf);
  collection.output_reports =
      ListOf<HidReportDescription>(dict, "outputReports", &ReportOf);
  collection.feature_reports =
      ListOf<HidReportDescription>(dict, "featureReports", &ReportOf);
  collection.children =
      ListOf<HidCollectionInfo>(dict, "children", &CollectionOf);
  return collection;
}

// An interface as {guid, physicalDeviceId, vendorId, productId,
// productName, serialNumber, blocked, collections}.
HidDeviceInfo DeviceOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  base::Value::Dict dict;
  ConvertV8ToDictionaryValue(isolate, value, &dict);
  HidDeviceInfo device;
  device.guid = StringOf(dict, "guid");
  device.physical_device_id = StringOf(dict, "physicalDeviceId");
  device.vendor_id = static_cast<uint16_t>(IntOf(dict, "vendorId"));
  device.product_id = static_cast<uint16_t>(IntOf(dict, "productId"));
  device.product_name = StringOf(dict, "productName");
  device.serial_number = StringOf(dict, "serialNumber");
  device.is_excluded_by_blocklist = BoolOf(dict, "blocked");
  device.collections =
      ListOf<HidCollectionInfo>(dict, "collections", &CollectionOf);
  return device;
}

HidDeviceFilter FilterOf(const base::Value::Dict& dict) {
  HidDeviceFilter filter;
  if (std::optional<int> id = dict.FindInt("vendorId")) {
    filter.vendor_id = static_cast<uint16_t>(*id);
  }
  if (std::optional<int> id = dict.FindInt("productId")) {
    filter.product_id = static_cast<uint16_t>(*id);
  }
  if (std::optional<int> page = dict.FindInt("usagePage")) {
    filter.usage_page = static_cast<uint16_t>(*page);
  }
  if (std::optional<int> usage = dict.FindInt("usage")) {
    filter.usage = static_cast<uint16_t>(*usage);
  }
  return filter;
}

std::vector<HidDeviceFilter> FiltersOf(v8::Isolate* isolate,
                                       v8::Local<v8::Value> value) {
  base::Value::Dict holder;
  base::Value list;
  if (ConvertV8ToBaseValueInto(isolate, value, &list) && list.is_list()) {
    holder.Set("filters", std::move(list));
  }
  return ListOf<HidDeviceFilter>(holder, "filters", &FilterOf);
}

device::HidManager& Manager() {
  return content::GetDeviceService().GetHidManager();
}

void AddHidDevice(v8::Isolate* isolate, v8::Local<v8::Value> device) {
  Manager().AddDeviceForTesting(DeviceOf(isolate, device));
}

void RemoveHidDevice(const std::string& guid) {
  Manager().RemoveDeviceForTesting(guid);
}

void ChangeHidDevice(v8::Isolate* isolate, v8::Local<v8::Value> device) {
  Manager().ChangeDeviceForTesting(DeviceOf(isolate, device));
}

void HoldHidLists(bool hold) {
  Manager().HoldFirstListsForTesting(hold);
}

void DropHidConnection() {
  Manager().DropConnectionsForTesting();
}

// What the page's navigator.hid.requestDevice({filters, exclusionFilters})
// asks; false when no such frame lives.
bool RequestHidDevice(v8::Isolate* isolate,
                      int32_t process_id,
                      int32_t routing_id,
                      v8::Local<v8::Value> filters,
                      v8::Local<v8::Value> exclusion_filters) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  if (!frame) {
    return false;
  }
  content::RequestHidDevices(frame, FiltersOf(isolate, filters),
                             FiltersOf(isolate, exclusion_filters));
  return true;
}

bool GetHidDevices(int32_t process_id, int32_t routing_id) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  if (!frame) {
    return false;
  }
  content::GetPermittedHidDevices(frame);
  return true;
}

bool ForgetHidDevice(int32_t process_id,
                     int32_t routing_id,
                     const std::string& guid) {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  if (!frame) {
    return false;
  }
  content::ForgetHidDevice(frame, guid);
  return true;
}

std::vector<std::string> HidJournal() {
  return content::HidJournalForTesting();
}

void FillDeviceTestingExports(v8::Isolate* isolate,
                              v8::Local<v8::Context> /*context*/,
                              v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "addHidDevice", &AddHidDevice);
  SetExportMethod(isolate, exports, "removeHidDevice", &RemoveHidDevice);
  SetExportMethod(isolate, exports, "changeHidDevice", &ChangeHidDevice);
  SetExportMethod(isolate, exports, "holdHidLists", &HoldHidLists);
  SetExportMethod(isolate, exports, "dropHidConnection", &DropHidConnection);
  SetExportMethod(isolate, exports, "requestHidDevice", &RequestHidDevice);
  SetExportMethod(isolate, exports, "getHidDevices", &GetHidDevices);
  SetExportMethod(isolate, exports, "forgetHidDevice", &ForgetHidDevice);
  SetExportMethod(isolate, exports, "hidJournal", &HidJournal);
}

node::node_module g_device_testing_module = VIREO_MODULE_BINDING_RECORD(
    "device_test",
    InitializeModuleBinding<&FillDeviceTestingExports>);

}  // namespace

void RegisterDeviceTestingModule() {
  RegisterModuleBinding(&g_device_testing_module);
}

}  // namespace vireo

#endif  // defined(VIREO_TESTING)
