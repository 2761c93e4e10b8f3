/*
 * Answers a page's calls for serial, USB, Bluetooth and HID devices. Call parses the JSON options,
 * turns them into typed filters, refuses malformed ones, and passes the rest to the matching
 * device service. Results come back as a status code and JSON text, built by the record helpers.
 * Replies that arrive later are bound to a weak pointer, which the disconnect handler invalidates.
 * HID also has an event stream: a watch feeds OnHidDevice, which queues events, and each
 * kNextHidEvent call waits for one of them. The set of known HID guids decides which disconnects
 * the page hears of.
 */
#include "platform/content/browser/page_device_host.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/bluetooth_service.h"
#include "platform/content/public/browser/hid_service.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/serial_service.h"
#include "platform/content/public/browser/usb_service.h"

namespace content {
namespace {

using Service = blink::mojom::PageDeviceService;
using CallCallback = Service::CallCallback;

std::string Json(const base::Value& value) {
  std::string json;
  base::JSONWriter::Write(value, &json);
  return json;
}

// A 16-bit id, or nullopt when absent; false for one out of range.
bool ReadId(const base::Value::Dict& dict,
            const char* key,
            std::optional<uint16_t>* id) {
  const base::Value* value = dict.Find(key);
  // An absent key leaves *id untouched and still succeeds, so a caller that needs the id must test
  // for it as well.
  if (!value) {
    return true;
  }
  // GetIfInt gives nothing for a value of another type, so the string "5" fails just as -1 and
  // 65536 do.
  std::optional<int> number = value->GetIfInt();
  if (!number || *number < 0 || *number > 0xffff) {
    return false;
  }
  *id = static_cast<uint16_t>(*number);
  return true;
}

// Ids the port does not have are left out of the record instead of being written as null.
base::Value::Dict SerialPortOf(const device::mojom::SerialPortInfo& port) {
  base::Value::Dict dict;
  dict.Set("token", port.token.ToString());
  if (port.vendor_id) {
    dict.Set("usbVendorId", *port.vendor_id);
  }
  if (port.product_id) {
    dict.Set("usbProductId", *port.product_id);
  }
  if (port.bluetooth_service_class_id) {
    dict.Set("bluetoothServiceClassId", *port.bluetooth_service_class_id);
  }
  return dict;
}

base::Value::Dict UsbDeviceOf(const device::mojom::UsbDeviceInfo& device) {
  base::Value::Dict dict;
  dict.Set("guid", device.guid);
  dict.Set("vendorId", device.vendor_id);
  dict.Set("productId", device.product_id);
  // Device strings are UTF-16 and JSON text is UTF-8, so each is converted; an absent one adds no
  // key.
  auto text = [&](const char* key, const std::optional<std::u16string>& value) {
    if (value) {
      dict.Set(key, base::UTF16ToUTF8(*value));
    }
  };
  text("productName", device.product_name);
  text("manufacturerName", device.manufacturer_name);
  text("serialNumber", device.serial_number);
  return dict;
}

// On false the output vectors may hold the entries read before the bad one, so the caller must
// discard them. A missing list is no error and leaves its vector empty.
bool SerialFiltersOf(const base::Value::Dict& options,
                     std::vector<blink::mojom::SerialPortFilter>* filters,
                     std::vector<std::string>* allowed) {
  if (const base::Value::List* list = options.FindList("filters")) {
    for (const base::Value& item : *list) {
      if (!item.is_dict()) {
        return false;
      }
      const base::Value::Dict& dict = item.GetDict();
      blink::mojom::SerialPortFilter filter;
      if (!ReadId(dict, "usbVendorId", &filter.vendor_id) ||
          !ReadId(dict, "usbProductId", &filter.product_id)) {
        return false;
      }
      // FindString gives null for a value that is not a string, so such a class id is ignored and
      // the filter is kept without it.
      if (const std::string* id = dict.FindString("bluetoothServiceClassId")) {
        filter.bluetooth_service_class_id = *id;
      }
      filters->push_back(std::move(filter));
    }
  }
  if (const base::Value::List* ids =
          options.FindList("allowedBluetoothServiceClassIds")) {
    for (const base::Value& id : *ids) {
      // Unlike a bad filter, an entry that is not a string is skipped here and does not fail the
      // call.
      if (id.is_string()) {
        allowed->push_back(id.GetString());
      }
    }
  }
  return true;
}

// Serves both the filters and the exclusion filters, so a missing list has to pass. On false the
// vector may be partly filled.
bool UsbFiltersOf(const base::Value::List* list,
                  std::vector<device::mojom::UsbDeviceFilter>* filters) {
  if (!list) {
    return true;
  }
  for (const base::Value& item : *list) {
    if (!item.is_dict()) {
      return false;
    }
    const base::Value::Dict& dict = item.GetDict();
    device::mojom::UsbDeviceFilter filter;
    if (!ReadId(dict, "vendorId", &filter.vendor_id) ||
        !ReadId(dict, "productId", &filter.product_id)) {
      return false;
    }
    // These three codes hold 8 bits while ReadId admits 16, hence the second bound: 255 passes and
    // 256 fails. Each pair carries a pointer into the filter, so the loop writes straight to its
    // fields.
    for (auto [key, code] :
         {std::pair{"classCode", &filter.class_code},
          std::pair{"subclassCode", &filter.subclass_code},
          std::pair{"protocolCode", &filter.protocol_code}}) {
      std::optional<uint16_t> value;
      if (!ReadId(dict, key, &value) || (value && *value > 0xff)) {
        return false;
      }
      if (value) {
        *code = static_cast<uint8_t>(*value);
      }
    }
    if (const std::string* serial = dict.FindString("serialNumber")) {
      filter.serial_number = base::UTF8ToUTF16(*serial);
    }
    filters->push_back(std::move(filter));
  }
  return true;
}

// A usage as the page reads it: page high, usage low.
int PackedUsage(const device::mojom::HidUsageAndPage& usage) {
  // Page 1 with usage 6 gives 0x00010006, or 65542. The shift is done unsigned because a page of
  // 0x8000 or more reaches the sign bit, and the result is then a negative int: page 0xFF00 with
  // usage 1 gives 0xFF000001, stored as -16777215.
  return static_cast<int32_t>((static_cast<uint32_t>(usage.usage_page) << 16) |
                              usage.usage);
}

// Reads the low four bits as two's complement: 5 stays 5, 8 becomes -8 and 15 becomes -1. Higher
// bits are ignored.
int SignedNibble(uint32_t bits) {
  int nibble = static_cast<int>(bits & 0xF);
  return nibble > 7 ? nibble - 16 : nibble;
}

base::Value::Dict HidItemOf(const device::mojom::HidReportItem& item) {
  base::Value::Dict dict;
  // Several flags are turned round on the way out, because the record names the opposite property:
  // a relative item has isAbsolute false, and a variable one has isArray false. Check the
  // direction before adding or renaming one.
  dict.Set("isAbsolute", !item.is_relative);
  dict.Set("isArray", !item.is_variable);
  dict.Set("isBufferedBytes", item.is_buffered_bytes);
  dict.Set("isConstant", item.is_constant);
  dict.Set("isLinear", !item.is_non_linear);
  dict.Set("isRange", item.is_range);
  dict.Set("isVolatile", item.is_volatile);
  dict.Set("hasNull", item.has_null_position);
  dict.Set("hasPreferredState", !item.no_preferred_state);
  dict.Set("wrap", item.wrap);
  // An item carries either the two ends of its range or a list of single usages, never both, so a
  // reader has to look at isRange first.
  if (item.is_range) {
    dict.Set("usageMinimum", PackedUsage(item.usage_minimum));
    dict.Set("usageMaximum", PackedUsage(item.usage_maximum));
  } else {
    base::Value::List usages;
    for (const device::mojom::HidUsageAndPage& usage : item.usages) {
      usages.Append(PackedUsage(usage));
    }
    dict.Set("usages", std::move(usages));
  }
  // A base::Value integer is a signed int, so the size and count are cast to fit.
  dict.Set("reportSize", static_cast<int>(item.report_size));
  dict.Set("reportCount", static_cast<int>(item.report_count));
  // The unit exponent is a signed four-bit value, so passing it on unchanged would show -1 as 15.
  dict.Set("unitExponent", SignedNibble(item.unit_exponent));
  dict.Set("logicalMinimum", item.logical_minimum);
  dict.Set("logicalMaximum", item.logical_maximum);
  dict.Set("physicalMinimum", item.physical_minimum);
  dict.Set("physicalMaximum", item.physical_maximum);
  return dict;
}

base::Value::List HidReportsOf(
    const std::vector<device::mojom::HidReportDescription>& reports) {
  base::Value::List list;
  for (const device::mojom::HidReportDescription& report : reports) {
    base::Value::Dict dict;
    dict.Set("reportId", report.report_id);
    base::Value::List items;
    for (const device::mojom::HidReportItem& item : report.items) {
      // Items keep the order in which the device lists them.
      items.Append(HidItemOf(item));
    }
    dict.Set("items", std::move(items));
    list.Append(std::move(dict));
  }
  return list;
}

// Calls itself for nested collections, so the record mirrors the device's own tree and the
// recursion goes as deep as that tree does. A leaf still gets an empty children list.
base::Value::Dict HidCollectionOf(
    const device::mojom::HidCollectionInfo& collection) {
  base::Value::Dict dict;
  dict.Set("usagePage", collection.usage.usage_page);
  dict.Set("usage", collection.usage.usage);
  dict.Set("type", static_cast<int>(collection.collection_type));
  base::Value::List children;
  for (const device::mojom::HidCollectionInfo& child : collection.children) {
    children.Append(HidCollectionOf(child));
  }
  dict.Set("children", std::move(children));
  dict.Set("inputReports", HidReportsOf(collection.input_reports));
  dict.Set("outputReports", HidReportsOf(collection.output_reports));
  dict.Set("featureReports", HidReportsOf(collection.feature_reports));
  return dict;
}

base::Value::Dict HidDeviceOf(const device::mojom::HidDeviceInfo& device) {
  base::Value::Dict dict;
  dict.Set("guid", device.guid);
  dict.Set("vendorId", device.vendor_id);
  dict.Set("productId", device.product_id);
  dict.Set("productName", device.product_name);
  base::Value::List collections;
  for (const device::mojom::HidCollectionInfo& collection :
       device.collections) {
    collections.Append(HidCollectionOf(collection));
  }
  dict.Set("collections", std::move(collections));
  return dict;
}

// Shared by the request and the listing of HID devices, so both answer in the same shape. No
// devices gives an empty JSON list.
std::string HidDeviceListJson(
    const std::vector<device::mojom::HidDeviceInfo>& devices) {
  base::Value::List list;
  for (const device::mojom::HidDeviceInfo& device : devices) {
    list.Append(HidDeviceOf(device));
  }
  return Json(base::Value(std::move(list)));
}

// The page's HID filters, checked again: a product only with a vendor, a
// usage only with a usage page, and none empty.
bool HidFiltersOf(const base::Value::List* list,
                  std::vector<device::mojom::HidDeviceFilter>* filters) {
  if (!list) {
    return true;
  }
  for (const base::Value& item : *list) {
    if (!item.is_dict()) {
      return false;
    }
    const base::Value::Dict& dict = item.GetDict();
    device::mojom::HidDeviceFilter filter;
    // ReadId checks each id alone, and the last three tests check how they combine. A usage page
    // of 1 with usage 6 passes; usage 6 alone, a product alone or an empty entry fails.
    if (!ReadId(dict, "vendorId", &filter.vendor_id) ||
        !ReadId(dict, "productId", &filter.product_id) ||
        !ReadId(dict, "usagePage", &filter.usage_page) ||
        !ReadId(dict, "usage", &filter.usage) ||
        (filter.product_id && !filter.vendor_id) ||
        (filter.usage && !filter.usage_page) ||
        (!filter.vendor_id && !filter.usage_page)) {
      return false;
    }
    filters->push_back(std::move(filter));
  }
  return true;
}

// A canonical service id: 36 lowercase hex digits and dashes.
bool IsCanonicalUuid(const std::string& uuid) {
  if (uuid.size() != 36) {
    return false;
  }
  for (size_t i = 0; i < uuid.size(); ++i) {
    const char c = uuid[i];
    // The dashes split the id into groups of 8, 4, 4, 4 and 12 digits. An uppercase digit fails,
    // so ids must arrive already in lowercase.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

// A missing list and an empty one both pass here; a caller that must refuse an empty list tests
// for that itself.
bool UuidsOf(const base::Value::List* list, std::vector<std::string>* uuids) {
  if (!list) {
    return true;
  }
  for (const base::Value& item : *list) {
    if (!item.is_string() || !IsCanonicalUuid(item.GetString())) {
      return false;
    }
    uuids->push_back(item.GetString());
  }
  return true;
}

// Takes whole numbers from 0 to 255. As with the other list readers, a missing list passes and a
// failure may leave the vector partly filled.
bool BytesOf(const base::Value::List* list, std::vector<uint8_t>* bytes) {
  if (!list) {
    return true;
  }
  for (const base::Value& item : *list) {
    std::optional<int> byte = item.GetIfInt();
    if (!byte || *byte < 0 || *byte > 0xff) {
      return false;
    }
    bytes->push_back(static_cast<uint8_t>(*byte));
  }
  return true;
}

// A device name is at most 248 bytes.
constexpr size_t kMaxBluetoothNameBytes = 248;

// The page's Bluetooth options, checked again: filters or all devices,
// never both; filters that each restrict, none empty.
bool BluetoothOptionsOf(const base::Value::Dict& dict,
                        BluetoothRequestOptions* options) {
  const base::Value::List* filters = dict.FindList("filters");
  options->accept_all_devices =
      dict.FindBool("acceptAllDevices").value_or(false);
  // The comparison refuses two cases at once: filters together with accept-all (true == true), and
  // neither of them (false == false). An acceptAllDevices that is not a boolean counts as false.
  // The optional services are checked in both modes.
  if (options->accept_all_devices == (filters != nullptr) ||
      (filters && filters->empty()) ||
      !UuidsOf(dict.FindList("optionalServices"),
               &options->optional_services)) {
    return false;
  }
  // Stands in for a missing list, so the loops below need no separate branch for null.
  const base::Value::List none;
  for (const base::Value& item : filters ? *filters : none) {
    if (!item.is_dict()) {
      return false;
    }
    const base::Value::Dict& entry = item.GetDict();
    BluetoothScanFilter filter;
    const base::Value::List* services = entry.FindList("services");
    const base::Value::List* data = entry.FindList("manufacturerData");
    // Leaving services or manufacturer data out is allowed, but giving an empty list is not, since
    // it would look like a restriction and hold none.
    if (!UuidsOf(services, &filter.services) ||
        (services && services->empty()) || (data && data->empty())) {
      return false;
    }
    if (const std::string* name = entry.FindString("name")) {
      if (name->size() > kMaxBluetoothNameBytes) {
        return false;
      }
      filter.name = *name;
    }
    if (const std::string* prefix = entry.FindString("namePrefix")) {
      // An empty prefix would fit every name, so it is refused, while an empty name above is let
      // through.
      if (prefix->empty() || prefix->size() > kMaxBluetoothNameBytes) {
        return false;
      }
      filter.name_prefix = *prefix;
    }
    for (const base::Value& wanted : data ? *data : none) {
      if (!wanted.is_dict()) {
        return false;
      }
      std::optional<uint16_t> company;
      BluetoothManufacturerFilter manufacturer;
      // ReadId accepts a missing id, so its presence is tested separately before it is
      // dereferenced below. A mask must be as long as the prefix: two mask bytes with a two-byte
      // prefix pass, and a mask with no prefix fails. A prefix without a mask is fine.
      if (!ReadId(wanted.GetDict(), "companyIdentifier", &company) ||
          !company ||
          !BytesOf(wanted.GetDict().FindList("dataPrefix"),
                   &manufacturer.data_prefix) ||
          !BytesOf(wanted.GetDict().FindList("mask"), &manufacturer.mask) ||
          (!manufacturer.mask.empty() &&
           manufacturer.mask.size() != manufacturer.data_prefix.size())) {
        return false;
      }
      manufacturer.company_identifier = *company;
      filter.manufacturer_data.push_back(std::move(manufacturer));
    }
    // Catches an entry with no criterion at all, including one whose keys hold values of the wrong
    // type, as those read as absent.
    if (!services && !filter.name && !filter.name_prefix && !data) {
      return false;
    }
    options->filters.push_back(std::move(filter));
  }
  return true;
}

// The answer to a request for one port or device: its record, else why
// there is none. Only while the host still serves its document.
template <typename Info>
void AnswerOneRecord(base::Value::Dict (*record)(const Info&),
                     base::WeakPtr<PageDeviceHost> self,
                     CallCallback callback,
                     bool refused,
                     std::unique_ptr<Info> info) {
  // The weak pointer is an ordinary argument here, not the object a method is called on, so
  // base::BindOnce does not cancel the call by itself and the check has to be made by hand.
  if (!self) {
    return;
  }
  // The refused flag matters just when there is no record; it separates a refusal from finding
  // nothing.
  if (!info) {
    std::move(callback).Run(refused ? Service::kRefused : Service::kNotFound,
                            std::string());
    return;
  }
  std::move(callback).Run(Service::kFound, Json(base::Value(record(*info))));
}

// The answer listing the ports or devices the origin may use.
template <typename Info>
void AnswerRecords(base::Value::Dict (*record)(const Info&),
                   base::WeakPtr<PageDeviceHost> self,
                   CallCallback callback,
                   std::vector<Info> infos) {
  // The same check by hand as for a single record. After it, an empty vector still answers kFound,
  // with an empty list, so having no devices is not reported as a failure.
  if (!self) {
    return;
  }
  base::Value::List list;
  for (const Info& info : infos) {
    list.Append(base::Value(record(info)));
  }
  std::move(callback).Run(Service::kFound, Json(base::Value(std::move(list))));
}

}  // namespace

PageDeviceHost::PageDeviceHost(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::PageDeviceService> receiver)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  receiver_.Bind(std::move(receiver));
  // The handler can hold a plain pointer because receiver_ is a member and does not outlive the
  // host.
  receiver_.set_disconnect_handler(base::BindOnce(
      [](PageDeviceHost* self) {
        // Answers still on their way reach nobody.
        self->receiver_.reset();
        // The HID watch is bound to a weak pointer as well, so this also stops OnHidDevice from
        // queueing further events.
        self->weak_factory_.InvalidateWeakPtrs();
      },
      base::Unretained(this)));
}

PageDeviceHost::~PageDeviceHost() = default;

// Each case either answers the callback itself or hands it on, and then returns. The callback can
// be used once, so a new case must not fall through to the answer at the end after moving it.
void PageDeviceHost::Call(uint32_t kind,
                          const std::string& options,
                          CallCallback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  std::optional<base::Value> parsed = base::JSONReader::Read(options);
  // The options must be a JSON object even for kinds that read nothing from them, so a plain
  // listing call has to send at least {}. A frame that has gone gives the same status, and the
  // cases below can rely on a valid frame.
  if (!frame || !parsed || !parsed->is_dict()) {
    std::move(callback).Run(Service::kBadOptions, std::string());
    return;
  }
  const base::Value::Dict& dict = parsed->GetDict();
  // The answer reaches the page only while this host serves its document.
  auto answer = [&](auto make) {
    // This moves the callback out of the enclosing call, so the helper can be used once and the
    // callback not at all afterwards. The bound function gets the weak pointer as its first
    // argument and must test it itself.
    return base::BindOnce(make, weak_factory_.GetWeakPtr(),
                          std::move(callback));
  };
  switch (kind) {
    case Service::kRequestSerialPort: {
      std::vector<blink::mojom::SerialPortFilter> filters;
      std::vector<std::string> allowed;
      // A failed parse may leave some filters behind; they are locals and go with the return.
      if (!SerialFiltersOf(dict, &filters, &allowed)) {
        std::move(callback).Run(Service::kBadOptions, std::string());
        return;
      }
      RequestSerialPort(
          frame, std::move(filters), std::move(allowed),
          base::BindOnce(&AnswerOneRecord<device::mojom::SerialPortInfo>,
                         &SerialPortOf, weak_factory_.GetWeakPtr(),
                         std::move(callback)));
      return;
    }
    case Service::kGetSerialPorts:
      // The service supplies just the list of ports; the record function, the weak pointer and the
      // callback are bound ahead of it.
      GetPermittedSerialPorts(
          frame, base::BindOnce(&AnswerRecords<device::mojom::SerialPortInfo>,
                                &SerialPortOf, weak_factory_.GetWeakPtr(),
                                std::move(callback)));
      return;
    case Service::kRequestUsbDevice: {
      UsbPickerOptions picker;
      // Both lists go through the same checks, and a fault in either refuses the whole request
      // before the service is called.
      if (!UsbFiltersOf(dict.FindList("filters"), &picker.filters) ||
          !UsbFiltersOf(dict.FindList("exclusionFilters"),
                        &picker.exclusion_filters)) {
        std::move(callback).Run(Service::kBadOptions, std::string());
        return;
      }
      RequestUsbDevice(
          frame, std::move(picker),
          base::BindOnce(&AnswerOneRecord<device::mojom::UsbDeviceInfo>,
                         &UsbDeviceOf, weak_factory_.GetWeakPtr(),
                         std::move(callback)));
      return;
    }
    case Service::kGetUsbDevices:
      GetPermittedUsbDevices(
          frame, base::BindOnce(&AnswerRecords<device::mojom::UsbDeviceInfo>,
                                &UsbDeviceOf, weak_factory_.GetWeakPtr(),
                                std::move(callback)));
      return;
    case Service::kRequestBluetoothDevice: {
      BluetoothRequestOptions bluetooth;
      if (!BluetoothOptionsOf(dict, &bluetooth)) {
        std::move(callback).Run(Service::kBadOptions, std::string());
        return;
      }
      RequestBluetoothDevice(
          frame, std::move(bluetooth),
          answer([](base::WeakPtr<PageDeviceHost> self, CallCallback callback,
                    const std::string& id, const std::u16string& name) {
            if (!self) {
              return;
            }
            // An empty id means that no device came of the request. This reply has no refused
            // flag, so kNotFound is the one failure it can report.
            if (id.empty()) {
              std::move(callback).Run(Service::kNotFound, std::string());
              return;
            }
            base::Value::Dict device;
            device.Set("id", id);
            device.Set("name", base::UTF16ToUTF8(name));
            std::move(callback).Run(Service::kFound,
                                    Json(base::Value(std::move(device))));
          }));
      return;
    }
    case Service::kRequestHidDevice: {
      std::vector<device::mojom::HidDeviceFilter> filters;
      std::vector<device::mojom::HidDeviceFilter> exclusion_filters;
      const base::Value::List* exclusions = dict.FindList("exclusionFilters");
      // The exclusion list may be left out but not given empty. The main filter list has no such
      // rule: missing or empty, it passes with no filters.
      if (!HidFiltersOf(dict.FindList("filters"), &filters) ||
          !HidFiltersOf(exclusions, &exclusion_filters) ||
          (exclusions && exclusions->empty())) {
        std::move(callback).Run(Service::kBadOptions, std::string());
        return;
      }
      RequestHidDevices(
          frame, std::move(filters), std::move(exclusion_filters),
          answer([](base::WeakPtr<PageDeviceHost> self, CallCallback callback,
                    bool refused,
                    std::vector<device::mojom::HidDeviceInfo> devices) {
            if (!self) {
              return;
            }
            // Refusal is the sole failure here. A request that was not refused but yields no
            // devices answers kFound with an empty list.
            if (refused) {
              std::move(callback).Run(Service::kRefused, std::string());
              return;
            }
            // Noted before answering, so that a later disconnect of a device the page has been
            // given is reported to it.
            self->NoteHidDevices(devices);
            std::move(callback).Run(Service::kFound,
                                    HidDeviceListJson(devices));
          }));
      return;
    }
    case Service::kGetHidDevices: {
      // This service returns its list directly, so the answer is given within the call and needs
      // no weak pointer.
      std::vector<device::mojom::HidDeviceInfo> devices =
          GetPermittedHidDevices(frame);
      NoteHidDevices(devices);
      std::move(callback).Run(Service::kFound, HidDeviceListJson(devices));
      return;
    }
    case Service::kForgetHidDevice: {
      const std::string* guid = dict.FindString("guid");
      if (!guid) {
        std::move(callback).Run(Service::kBadOptions, std::string());
        return;
      }
      // The page is told kFound with no text whatever the guid was; the answer does not say
      // whether such a device existed.
      ForgetHidDevice(frame, *guid);
      std::move(callback).Run(Service::kFound, std::string());
      return;
    }
    case Service::kNextHidEvent:
      // The watch starts with the first wait and is kept for later ones, so connections made
      // before that first call are not queued. If no watch can be had the call is refused, and the
      // next call tries again.
      if (!hid_watch_) {
        hid_watch_ = WatchHidDevices(
            frame, base::BindRepeating(&PageDeviceHost::OnHidDevice,
                                       weak_factory_.GetWeakPtr()));
      }
      if (!hid_watch_) {
        std::move(callback).Run(Service::kRefused, std::string());
        return;
      }
      // One wait at a time: a newer one takes the older's place.
      if (hid_event_waiter_) {
        // The displaced wait is answered with kNotFound, so its caller is not left hanging.
        std::move(hid_event_waiter_).Run(Service::kNotFound, std::string());
      }
      // Stored first and then matched against the queue: an event that is already there goes out
      // at once, and otherwise the callback stays until OnHidDevice brings one.
      hid_event_waiter_ = std::move(callback);
      AnswerHidEvent();
      return;
  }
  // Reached by a kind that no case handles; the callback has not been moved on this path.
  std::move(callback).Run(Service::kBadOptions, std::string());
}

// Fed by both the request and the listing, so the set covers each device handed to the page
// through either call.
void PageDeviceHost::NoteHidDevices(
    const std::vector<device::mojom::HidDeviceInfo>& devices) {
  for (const device::mojom::HidDeviceInfo& device : devices) {
    known_hid_devices_.insert(device.guid);
  }
}

void PageDeviceHost::OnHidDevice(bool connected,
                                 const device::mojom::HidDeviceInfo& device) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  if (!frame) {
    return;
  }
  if (connected) {
    // Only what the origin may already use; others wait for a request.
    if (!HasHidDevicePermission(frame, device)) {
      return;
    }
    // Remembered so that the matching disconnect gets through the check below.
    known_hid_devices_.insert(device.guid);
  } else if (!known_hid_devices_.erase(device.guid)) {
    // Disconnects are judged by the known set and not by permission. Erasing tells whether the
    // guid was there and removes it in one step, so a device that the page was not told of leaves
    // without an event.
    return;
  }
  base::Value::Dict event;
  event.Set("type", connected ? "connect" : "disconnect");
  event.Set("device", HidDeviceOf(device));
  // The event is turned into text now, so the queue keeps nothing that refers to the device record
  // passed in.
  hid_events_.push_back(Json(base::Value(std::move(event))));
  AnswerHidEvent();
}

void PageDeviceHost::AnswerHidEvent() {
  // Runs after either side changes, a new event or a new wait, and does nothing until both are
  // present.
  if (!hid_event_waiter_ || hid_events_.empty()) {
    return;
  }
  // The event is taken off the queue before the callback runs, so whatever the callback sets off
  // sees the queue without it. One event goes out per wait, oldest first, and the others stay for
  // later calls.
  std::string event = std::move(hid_events_.front());
  hid_events_.pop_front();
  std::move(hid_event_waiter_).Run(Service::kFound, event);
}

}  // namespace content
