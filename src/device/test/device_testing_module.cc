// Test controls of devices, for script-level tests: they play the device
// service (the HID interfaces it reports, a held first list, a lost
// connection) and the page (its HID requests and forgets), and read what
// pages received. Test builds only.

#if defined(VIREO_TESTING)

#include <node.h>
#include <v8.h>

#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/bluetooth_service.h"
#include "platform/content/public/browser/hid_service.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/serial_service.h"
#include "platform/content/public/browser/usb_service.h"
#include "platform/device/device_service.h"
#include "platform/gin/converter.h"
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

// A missing key and a value of another type both give 0, so a test can leave out what it doesn't
// care about. Callers cast the result to the field's width, which keeps the low bits: 65537 as a
// 16-bit id becomes 1.
int IntOf(const base::Value::Dict& dict, const char* key) {
  return dict.FindInt(key).value_or(0);
}

bool BoolOf(const base::Value::Dict& dict, const char* key) {
  return dict.FindBool(key).value_or(false);
}

// Gives an empty string for a missing or non-string member. Where absent and empty must differ, as
// in a port's display name, OptionalString is used instead.
std::string StringOf(const base::Value::Dict& dict, const char* key) {
  const std::string* value = dict.FindString(key);
  return value ? *value : std::string();
}

// Builds a vector by calling `read` on each dictionary in the list under `key`, in list order.
// Entries that aren't dictionaries are dropped, so [{...}, 5, {...}] gives two elements and the
// later ones move up. A missing key or a value that isn't a list gives an empty vector. The caller
// has to name T, as it can't be deduced from the arguments.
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
  // The order matters here: usage first, then page. {usage: 6, usagePage: 1} gives {6, 1}, and a
  // missing member gives 0.
  return {static_cast<uint16_t>(IntOf(dict, "usage")),
          static_cast<uint16_t>(IntOf(dict, "usagePage"))};
}

// Flags left out are false and numbers left out are 0, so a test names just the members it wants
// to differ.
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
  // The two bounds are set only when given as {usage, usagePage} objects; otherwise they keep the
  // item's defaults. They are read whether or not isRange is true.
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
  // Read as a signed int and then cast, so -1 is stored as 4294967295.
  item.unit_exponent = static_cast<uint32_t>(IntOf(dict, "unitExponent"));
  // Read as a double because a 32-bit unsigned value can exceed what an int holds: 4294967295
  // comes from script as a double, and IntOf would turn it into 0.
  item.unit = static_cast<uint32_t>(dict.FindDouble("unit").value_or(0));
  item.report_size = static_cast<uint32_t>(IntOf(dict, "reportSize"));
  item.report_count = static_cast<uint32_t>(IntOf(dict, "reportCount"));
  return item;
}

HidReportDescription ReportOf(const base::Value::Dict& dict) {
  return {static_cast<uint8_t>(IntOf(dict, "reportId")),
          ListOf<HidReportItem>(dict, "items", &ItemOf)};
}

// Builds a collection and, through `children`, the tree below it: ListOf calls this function again
// for each child, and the recursion ends where `children` is missing or empty. The collection's
// own usage sits beside its other members, so UsageOf gets the same dictionary and not a nested
// one.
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
  // The script sets the blocklist verdict directly through `blocked`; no list is consulted here.
  device.is_excluded_by_blocklist = BoolOf(dict, "blocked");
  device.collections =
      ListOf<HidCollectionInfo>(dict, "collections", &CollectionOf);
  return device;
}

// Looks for each member instead of using IntOf, so that a filter for vendor 0 differs from one
// that names no vendor. A member left out keeps the field's initial state.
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

// ListOf reads from a dictionary, so the bare array is wrapped under a "filters" key of a
// throwaway one. A value that isn't an array leaves the holder empty and gives no filters.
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

// DeviceOf builds the whole record anew, so the script must pass every member it wants to keep,
// not just the changed ones. A member left out goes in as empty, 0 or false.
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
  // The ids may name a frame that is gone by now, so the lookup comes before any conversion, and a
  // miss makes no request.
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id, routing_id);
  if (!frame) {
    return false;
  }
  content::RequestHidDevices(frame, FiltersOf(isolate, filters),
                             FiltersOf(isolate, exclusion_filters));
  // True says that the request was passed on, not that a device was picked.
  return true;
}

// False means that the frame wasn't found. The permitted devices are not handed back to the
// calling script, so true says nothing about how many there are.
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
  // The guid is passed on as it is, so the result is true even for one that no device has.
  content::ForgetHidDevice(frame, guid);
  return true;
}

std::vector<std::string> HidJournal() {
  return content::HidJournalForTesting();
}

// Serial ports and USB devices.

std::optional<uint16_t> OptionalId(const base::Value::Dict& dict,
                                   const char* key) {
  // Keeps absent apart from 0: {vendorId: 0} gives 0, while {} gives nullopt. A value that isn't
  // an int counts as absent, and larger ones keep their low 16 bits.
  if (std::optional<int> id = dict.FindInt(key)) {
    return static_cast<uint16_t>(*id);
  }
  return std::nullopt;
}

// An empty string stays a present value, where StringOf would make both look the same. A test can
// so give a port an empty display name, which CanRememberSerialPort treats like none.
std::optional<std::string> OptionalString(const base::Value::Dict& dict,
                                          const char* key) {
  const std::string* value = dict.FindString(key);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

// Null when the ids name no live frame; the callers below turn that into a false result for the
// script.
content::RenderFrameHost* FrameOf(int32_t process_id, int32_t routing_id) {
  return content::RenderFrameHost::FromID(process_id, routing_id);
}

// A port as {path, deviceInstanceId, vendorId, productId,
// bluetoothServiceClassId, displayName, serialNumber}; answers its token.
std::string AddSerialPort(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  base::Value::Dict dict;
  ConvertV8ToDictionaryValue(isolate, value, &dict);
  // No token is set here; the script gets the one that AddPortForTesting answers and passes it to
  // removeSerialPort and forgetSerialPort. The members given decide how a grant lasts: displayName
  // with deviceInstanceId, or displayName with bluetoothServiceClassId and path, makes a port
  // whose grant SerialPortContext also records, while a path alone leaves it in memory.
  device::mojom::SerialPortInfo port;
  port.path = StringOf(dict, "path");
  port.device_instance_id = StringOf(dict, "deviceInstanceId");
  port.vendor_id = OptionalId(dict, "vendorId");
  port.product_id = OptionalId(dict, "productId");
  port.bluetooth_service_class_id =
      OptionalString(dict, "bluetoothServiceClassId");
  port.display_name = OptionalString(dict, "displayName");
  port.serial_number = OptionalString(dict, "serialNumber");
  return content::GetDeviceService().GetSerialPortManager().AddPortForTesting(
      std::move(port));
}

void RemoveSerialPort(const std::string& token) {
  content::GetDeviceService().GetSerialPortManager().RemovePortForTesting(
      token);
}

void DropSerialConnection() {
  content::GetDeviceService()
      .GetSerialPortManager()
      .DropConnectionsForTesting();
}

// {vendorId, productId} or {bluetoothServiceClassId}.
void BlockSerialPort(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // This is the blocklist that SerialPortContext::HasPortPermission asks, so a port that matches
  // the new entry is refused from then on, earlier grants included, unless the override switch is
  // set.
  base::Value::Dict dict;
  ConvertV8ToDictionaryValue(isolate, value, &dict);
  // The Bluetooth id wins: a vendorId and productId given beside it are ignored.
  if (const std::string* id = dict.FindString("bluetoothServiceClassId")) {
    device::SerialBlocklist::Get().AddBluetoothEntryForTesting(*id);
    return;
  }
  device::SerialBlocklist::Get().AddUsbEntryForTesting(
      static_cast<uint16_t>(IntOf(dict, "vendorId")),
      static_cast<uint16_t>(IntOf(dict, "productId")));
}

void SetBluetoothPowered(bool powered) {
  content::GetDeviceService().GetBluetoothAdapter().SetPoweredForTesting(
      powered);
}

int32_t BluetoothAdapterRequests() {
  return device::BluetoothAdapter::RequestsForTesting();
}

// Where both listings read the device tree; rescans.
void SetSysfsRoot(const std::string& root) {
  // Serial and USB get the same root, so one fake tree in a test describes both kinds of device.
  content::GetDeviceService().GetSerialPortManager().SetSysfsRoot(root);
  content::GetDeviceService().GetUsbDeviceManager().SetSysfsRoot(root);
}

// Asks both managers, so that after a test changes the tree neither listing is left behind the
// other.
void RescanDevices() {
  content::GetDeviceService().GetSerialPortManager().Rescan();
  content::GetDeviceService().GetUsbDeviceManager().Rescan();
}

// What the page's navigator.serial.requestPort({filters,
// allowedBluetoothServiceClassIds}) asks; false when no such frame lives.
bool RequestSerialPort(v8::Isolate* isolate,
                       int32_t process_id,
                       int32_t routing_id,
                       v8::Local<v8::Value> filters,
                       v8::Local<v8::Value> allowed_ids) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  if (!frame) {
    return false;
  }
  // The array is wrapped for ListOf as in FiltersOf, but the member names differ from those of
  // addSerialPort: a filter says usbVendorId and usbProductId, as the page's own API does, where a
  // port says vendorId and productId.
  base::Value::Dict holder;
  base::Value list;
  if (ConvertV8ToBaseValueInto(isolate, filters, &list) && list.is_list()) {
    holder.Set("filters", std::move(list));
  }
  std::vector<blink::mojom::SerialPortFilter> port_filters =
      ListOf<blink::mojom::SerialPortFilter>(
          holder, "filters", [](const base::Value::Dict& dict) {
            blink::mojom::SerialPortFilter filter;
            filter.vendor_id = OptionalId(dict, "usbVendorId");
            filter.product_id = OptionalId(dict, "usbProductId");
            filter.bluetooth_service_class_id =
                OptionalString(dict, "bluetoothServiceClassId");
            return filter;
          });
  // The ids are plain strings, which ListOf would drop because they aren't dictionaries, so they
  // are read by hand. Entries of other types are skipped: ["a", 1, "b"] gives "a" and "b".
  std::vector<std::string> allowed;
  base::Value ids;
  if (ConvertV8ToBaseValueInto(isolate, allowed_ids, &ids) && ids.is_list()) {
    for (const base::Value& id : ids.GetList()) {
      if (id.is_string()) {
        allowed.push_back(id.GetString());
      }
    }
  }
  content::RequestSerialPort(frame, std::move(port_filters),
                             std::move(allowed));
  return true;
}

bool GetSerialPorts(int32_t process_id, int32_t routing_id) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  if (!frame) {
    return false;
  }
  content::GetPermittedSerialPorts(frame);
  return true;
}

bool ForgetSerialPort(int32_t process_id,
                      int32_t routing_id,
                      const std::string& token) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  if (!frame) {
    return false;
  }
  // The token is the text that addSerialPort answered. It is not checked here, so the result is
  // true even when no port has it.
  content::ForgetSerialPort(frame, token);
  return true;
}

std::vector<std::string> SerialJournal() {
  return content::SerialJournalForTesting();
}

// A device as {guid, vendorId, productId, productName, manufacturerName,
// serialNumber, deviceClass, usbVersion: [major, minor, subminor],
// deviceVersion: [...], interfaceClasses: [class, ...]}: one configuration
// with one interface of one setting per class.
void AddUsbDevice(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  base::Value::Dict dict;
  ConvertV8ToDictionaryValue(isolate, value, &dict);
  device::mojom::UsbDeviceInfo device;
  device.guid = StringOf(dict, "guid");
  device.vendor_id = static_cast<uint16_t>(IntOf(dict, "vendorId"));
  device.product_id = static_cast<uint16_t>(IntOf(dict, "productId"));
  device.class_code = static_cast<uint8_t>(IntOf(dict, "deviceClass"));
  // Keeps a missing string apart from an empty one and widens it to UTF-16, which the USB record
  // holds where the HID and serial records hold std::string.
  auto text = [&](const char* key) -> std::optional<std::u16string> {
    const std::string* value = dict.FindString(key);
    return value ? std::optional<std::u16string>(base::UTF8ToUTF16(*value))
                 : std::nullopt;
  };
  device.product_name = text("productName");
  device.manufacturer_name = text("manufacturerName");
  device.serial_number = text("serialNumber");
  // Writes the three parts for a list of exactly three, so [2, 1, 0] gives 2, 1 and 0, while [2,
  // 1] leaves the record's defaults alone. A part that isn't an int becomes 0.
  auto triple = [&](const char* key, uint8_t* a, uint8_t* b, uint8_t* c) {
    if (const base::Value::List* parts = dict.FindList(key);
        parts && parts->size() == 3) {
      *a = static_cast<uint8_t>((*parts)[0].GetIfInt().value_or(0));
      *b = static_cast<uint8_t>((*parts)[1].GetIfInt().value_or(0));
      *c = static_cast<uint8_t>((*parts)[2].GetIfInt().value_or(0));
    }
  };
  triple("usbVersion", &device.usb_version_major, &device.usb_version_minor,
         &device.usb_version_subminor);
  triple("deviceVersion", &device.device_version_major,
         &device.device_version_minor, &device.device_version_subminor);
  // Without this member the device gets no configuration at all; an empty list gives it one
  // configuration with no interfaces.
  if (const base::Value::List* classes = dict.FindList("interfaceClasses")) {
    device::mojom::UsbConfigurationInfo configuration;
    configuration.configuration_value = 1;
    for (const base::Value& code : *classes) {
      device::mojom::UsbInterfaceInfo interface;
      // The size before the push is the next free number, so interfaces count up from 0: [3, 8]
      // gives interface 0 of class 3 and interface 1 of class 8.
      interface.interface_number =
          static_cast<uint8_t>(configuration.interfaces.size());
      device::mojom::UsbAlternateInterfaceInfo alternate;
      alternate.class_code = static_cast<uint8_t>(code.GetIfInt().value_or(0));
      interface.alternates.push_back(alternate);
      configuration.interfaces.push_back(std::move(interface));
    }
    // Must equal the configuration_value set above, since that number is what ties the active
    // configuration to its entry in the list.
    device.active_configuration = 1;
    device.configurations.push_back(std::move(configuration));
  }
  content::GetDeviceService().GetUsbDeviceManager().AddDeviceForTesting(device);
}

void RemoveUsbDevice(const std::string& guid) {
  content::GetDeviceService().GetUsbDeviceManager().RemoveDeviceForTesting(
      guid);
}

// Nothing else in this module changes the hold, so a test that passes true has to call again with
// false to end it.
void HoldUsbEnumerations(bool hold) {
  content::GetDeviceService().GetUsbDeviceManager().HoldEnumerationsForTesting(
      hold);
}

void DropUsbConnection() {
  content::GetDeviceService().GetUsbDeviceManager().DropConnectionsForTesting();
}

void BlockUsbDevice(int32_t vendor_id, int32_t product_id) {
  // Takes the two ids as plain numbers, unlike blockSerialPort with its object, and keeps their
  // low 16 bits. The module exports no way to take an entry out, so one can outlast the test that
  // made it.
  device::UsbBlocklist::Get().AddEntryForTesting(
      static_cast<uint16_t>(vendor_id), static_cast<uint16_t>(product_id));
}

std::vector<std::string> UsbOpenJournal() {
  // This journal comes from the device manager, while UsbJournal reads the one on the page's side,
  // so the two are separate records.
  return content::GetDeviceService()
      .GetUsbDeviceManager()
      .OpenJournalForTesting();
}

std::vector<device::mojom::UsbDeviceFilter> UsbFiltersOf(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value) {
  base::Value::Dict holder;
  base::Value list;
  if (ConvertV8ToBaseValueInto(isolate, value, &list) && list.is_list()) {
    holder.Set("filters", std::move(list));
  }
  return ListOf<device::mojom::UsbDeviceFilter>(
      holder, "filters", [](const base::Value::Dict& dict) {
        // Each field is set only when the script gives it, so classCode 0 is a real value and
        // differs from no classCode. The three codes are cut to 8 bits: 259 becomes 3. The serial
        // number is widened to UTF-16, as in the device record that AddUsbDevice builds.
        device::mojom::UsbDeviceFilter filter;
        filter.vendor_id = OptionalId(dict, "vendorId");
        filter.product_id = OptionalId(dict, "productId");
        if (std::optional<int> code = dict.FindInt("classCode")) {
          filter.class_code = static_cast<uint8_t>(*code);
        }
        if (std::optional<int> code = dict.FindInt("subclassCode")) {
          filter.subclass_code = static_cast<uint8_t>(*code);
        }
        if (std::optional<int> code = dict.FindInt("protocolCode")) {
          filter.protocol_code = static_cast<uint8_t>(*code);
        }
        if (const std::string* serial = dict.FindString("serialNumber")) {
          filter.serial_number = base::UTF8ToUTF16(*serial);
        }
        return filter;
      });
}

// What the page's navigator.usb.requestDevice({filters,
// exclusionFilters}) asks; false when no such frame lives.
bool RequestUsbDevice(v8::Isolate* isolate,
                      int32_t process_id,
                      int32_t routing_id,
                      v8::Local<v8::Value> filters,
                      v8::Local<v8::Value> exclusion_filters) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  if (!frame) {
    return false;
  }
  content::UsbPickerOptions options;
  // Both arrays go through the same reader, so an exclusion filter takes the same members as a
  // filter, and a value that isn't an array gives an empty list.
  options.filters = UsbFiltersOf(isolate, filters);
  options.exclusion_filters = UsbFiltersOf(isolate, exclusion_filters);
  content::RequestUsbDevice(frame, std::move(options));
  return true;
}

bool GetUsbDevices(int32_t process_id, int32_t routing_id) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  if (!frame) {
    return false;
  }
  content::GetPermittedUsbDevices(frame);
  return true;
}

bool OpenUsbDevice(int32_t process_id,
                   int32_t routing_id,
                   const std::string& guid) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  if (!frame) {
    return false;
  }
  // Whether the device did open isn't told by the result, which reports just that the frame was
  // found.
  content::OpenUsbDevice(frame, guid);
  return true;
}

bool ForgetUsbDevice(int32_t process_id,
                     int32_t routing_id,
                     const std::string& guid) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  if (!frame) {
    return false;
  }
  content::ForgetUsbDevice(frame, guid);
  return true;
}

std::vector<std::string> UsbJournal() {
  return content::UsbJournalForTesting();
}

// Bluetooth: the page's request, what discovery would feed its chooser,
// and pairing prompts.

bool RequestBluetoothDevice(int32_t process_id, int32_t routing_id) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  if (!frame) {
    return false;
  }
  // Opens the request whose chooser the functions below feed; they find it by the same pair of
  // frame ids.
  content::RequestBluetoothDevice(frame);
  return true;
}

bool SetBluetoothAdapterPresence(int32_t process_id,
                                 int32_t routing_id,
                                 int32_t presence) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  // The range check runs before the cast, so a number outside 0 to 3 never becomes an
  // AdapterPresence. False can mean no frame, a number out of range, or that the engine's call
  // itself answered false.
  return frame && presence >= 0 && presence <= 3 &&
         content::SetBluetoothAdapterPresence(
             frame,
             static_cast<content::BluetoothChooser::AdapterPresence>(presence));
}

bool ShowBluetoothDiscoveryState(int32_t process_id,
                                 int32_t routing_id,
                                 int32_t state) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  // Here the accepted numbers are 0 to 2, one fewer than for the adapter's presence; 3 gives false
  // without reaching the engine.
  return frame && state >= 0 && state <= 2 &&
         content::ShowBluetoothDiscoveryState(
             frame,
             static_cast<content::BluetoothChooser::DiscoveryState>(state));
}

bool FindBluetoothDevice(int32_t process_id,
                         int32_t routing_id,
                         const std::string& device_id,
                         bool update_name,
                         const std::string& name) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  return frame && content::AddOrUpdateBluetoothDevice(
                      frame, device_id, update_name, base::UTF8ToUTF16(name));
}

// Found with what it advertises: {uuids: [...], manufacturerData: {<company
// id>: [bytes]}}.
bool FindAdvertisingBluetoothDevice(v8::Isolate* isolate,
                                    int32_t process_id,
                                    int32_t routing_id,
                                    const std::string& device_id,
                                    const std::string& name,
                                    v8::Local<v8::Value> value) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  if (!frame) {
    return false;
  }
  content::BluetoothAdvertisement advertisement;
  base::Value::Dict dict;
  // When the conversion fails the device is still passed on, with an empty advertisement.
  if (ConvertV8ToDictionaryValue(isolate, value, &dict)) {
    if (const base::Value::List* uuids = dict.FindList("uuids")) {
      for (const base::Value& uuid : *uuids) {
        if (uuid.is_string()) {
          advertisement.service_uuids.push_back(uuid.GetString());
        }
      }
    }
    if (const base::Value::Dict* data = dict.FindDict("manufacturerData")) {
      for (auto [company, bytes] : *data) {
        // Script object keys are text, so "258" is parsed to 258 and cut to 16 bits; keys must be
        // decimal numbers. The entry is made before the value is looked at, so {"258": 5} still
        // advertises that id, with no bytes.
        std::vector<uint8_t>& entry =
            advertisement
                .manufacturer_data[static_cast<uint16_t>(std::stoi(company))];
        if (bytes.is_list()) {
          for (const base::Value& byte : bytes.GetList()) {
            // A value that isn't an int becomes 0 and is not skipped, which keeps the other bytes
            // in their places: [1, "x", 3] gives 1, 0, 3.
            entry.push_back(static_cast<uint8_t>(byte.GetIfInt().value_or(0)));
          }
        }
      }
    }
  }
  // The update flag is fixed at false here; findBluetoothDevice lets the test choose it.
  return content::AddOrUpdateBluetoothDevice(
      frame, device_id, false, base::UTF8ToUTF16(name), advertisement);
}

// `kind` is the engine's pairing kind; `pin` a string or undefined.
bool PairBluetoothDevice(v8::Isolate* isolate,
                         int32_t process_id,
                         int32_t routing_id,
                         const std::string& device_id,
                         int32_t kind,
                         v8::Local<v8::Value> pin) {
  content::RenderFrameHost* frame = FrameOf(process_id, routing_id);
  if (!frame) {
    return false;
  }
  std::optional<std::u16string> shown_pin;
  std::string text;
  // Only a string counts as a pin. With undefined, shown_pin stays unset, while "" gives a pin
  // that is present but empty.
  if (pin->IsString() && gin::ConvertFromV8(isolate, pin, &text)) {
    shown_pin = base::UTF8ToUTF16(text);
  }
  // This call takes the device id as UTF-16, where the find functions pass it on as the script
  // gave it.
  content::PairBluetoothDevice(
      frame, base::UTF8ToUTF16(device_id),
      static_cast<content::BluetoothDelegate::PairingKind>(kind), shown_pin);
  return true;
}

std::vector<std::string> BluetoothJournal() {
  return content::BluetoothJournalForTesting();
}

// Puts every control on the binding's exports under the name that scripts call. A new control has
// to be added here as well, since a function in this unnamed namespace can't be reached from
// script otherwise.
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
  SetExportMethod(isolate, exports, "addSerialPort", &AddSerialPort);
  SetExportMethod(isolate, exports, "removeSerialPort", &RemoveSerialPort);
  SetExportMethod(isolate, exports, "dropSerialConnection",
                  &DropSerialConnection);
  SetExportMethod(isolate, exports, "blockSerialPort", &BlockSerialPort);
  SetExportMethod(isolate, exports, "setBluetoothPowered",
                  &SetBluetoothPowered);
  SetExportMethod(isolate, exports, "bluetoothAdapterRequests",
                  &BluetoothAdapterRequests);
  SetExportMethod(isolate, exports, "setSysfsRoot", &SetSysfsRoot);
  SetExportMethod(isolate, exports, "rescanDevices", &RescanDevices);
  SetExportMethod(isolate, exports, "requestSerialPort", &RequestSerialPort);
  SetExportMethod(isolate, exports, "getSerialPorts", &GetSerialPorts);
  SetExportMethod(isolate, exports, "forgetSerialPort", &ForgetSerialPort);
  SetExportMethod(isolate, exports, "serialJournal", &SerialJournal);
  SetExportMethod(isolate, exports, "addUsbDevice", &AddUsbDevice);
  SetExportMethod(isolate, exports, "removeUsbDevice", &RemoveUsbDevice);
  SetExportMethod(isolate, exports, "holdUsbEnumerations",
                  &HoldUsbEnumerations);
  SetExportMethod(isolate, exports, "dropUsbConnection", &DropUsbConnection);
  SetExportMethod(isolate, exports, "blockUsbDevice", &BlockUsbDevice);
  SetExportMethod(isolate, exports, "usbOpenJournal", &UsbOpenJournal);
  SetExportMethod(isolate, exports, "requestUsbDevice", &RequestUsbDevice);
  SetExportMethod(isolate, exports, "getUsbDevices", &GetUsbDevices);
  SetExportMethod(isolate, exports, "openUsbDevice", &OpenUsbDevice);
  SetExportMethod(isolate, exports, "forgetUsbDevice", &ForgetUsbDevice);
  SetExportMethod(isolate, exports, "usbJournal", &UsbJournal);
  SetExportMethod(isolate, exports, "findAdvertisingBluetoothDevice",
                  &FindAdvertisingBluetoothDevice);
  SetExportMethod(isolate, exports, "requestBluetoothDevice",
                  &RequestBluetoothDevice);
  SetExportMethod(isolate, exports, "setBluetoothAdapterPresence",
                  &SetBluetoothAdapterPresence);
  SetExportMethod(isolate, exports, "showBluetoothDiscoveryState",
                  &ShowBluetoothDiscoveryState);
  SetExportMethod(isolate, exports, "findBluetoothDevice",
                  &FindBluetoothDevice);
  SetExportMethod(isolate, exports, "pairBluetoothDevice",
                  &PairBluetoothDevice);
  SetExportMethod(isolate, exports, "bluetoothJournal", &BluetoothJournal);
}

// The string is the name the module is registered under, and the template argument ties in the
// function that fills its exports. The record lives at namespace scope because registration passes
// on its address.
node::node_module g_device_testing_module = VIREO_MODULE_BINDING_RECORD(
    "device_test",
    InitializeModuleBinding<&FillDeviceTestingExports>);

}  // namespace

// Stands outside the unnamed namespace so that other code can link to it. It hands over the record
// and fills no exports itself.
void RegisterDeviceTestingModule() {
  RegisterModuleBinding(&g_device_testing_module);
}

}  // namespace vireo

#endif  // defined(VIREO_TESTING)
