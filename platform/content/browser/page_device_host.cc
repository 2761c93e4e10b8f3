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
  if (!value) {
    return true;
  }
  std::optional<int> number = value->GetIfInt();
  if (!number || *number < 0 || *number > 0xffff) {
    return false;
  }
  *id = static_cast<uint16_t>(*number);
  return true;
}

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
      if (const std::string* id = dict.FindString("bluetoothServiceClassId")) {
        filter.bluetooth_service_class_id = *id;
      }
      filters->push_back(std::move(filter));
    }
  }
  if (const base::Value::List* ids =
          options.FindList("allowedBluetoothServiceClassIds")) {
    for (const base::Value& id : *ids) {
      if (id.is_string()) {
        allowed->push_back(id.GetString());
      }
    }
  }
  return true;
}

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

}  // namespace

PageDeviceHost::PageDeviceHost(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::PageDeviceService> receiver)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  receiver_.Bind(std::move(receiver));
  receiver_.set_disconnect_handler(base::BindOnce(
      [](PageDeviceHost* self) {
        // Answers still on their way reach nobody.
        self->receiver_.reset();
        self->weak_factory_.InvalidateWeakPtrs();
      },
      base::Unretained(this)));
}

PageDeviceHost::~PageDeviceHost() = default;

void PageDeviceHost::Call(uint32_t kind,
                          const std::string& options,
                          CallCallback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  std::optional<base::Value> parsed = base::JSONReader::Read(options);
  if (!frame || !parsed || !parsed->is_dict()) {
    std::move(callback).Run(Service::kBadOptions, std::string());
    return;
  }
  const base::Value::Dict& dict = parsed->GetDict();
  // The answer reaches the page only while this host serves its document.
  auto answer = [&](auto make) {
    return base::BindOnce(make, weak_factory_.GetWeakPtr(),
                          std::move(callback));
  };
  switch (kind) {
    case Service::kRequestSerialPort: {
      std::vector<blink::mojom::SerialPortFilter> filters;
      std::vector<std::string> allowed;
      if (!SerialFiltersOf(dict, &filters, &allowed)) {
        std::move(callback).Run(Service::kBadOptions, std::string());
        return;
      }
      RequestSerialPort(
          frame, std::move(filters), std::move(allowed),
          answer([](base::WeakPtr<PageDeviceHost> self, CallCallback callback,
                    bool refused, device::mojom::SerialPortInfoPtr port) {
            if (!self) {
              return;
            }
            if (!port) {
              std::move(callback).Run(
                  refused ? Service::kRefused : Service::kNotFound,
                  std::string());
              return;
            }
            std::move(callback).Run(Service::kFound,
                                    Json(base::Value(SerialPortOf(*port))));
          }));
      return;
    }
    case Service::kGetSerialPorts:
      GetPermittedSerialPorts(
          frame,
          answer([](base::WeakPtr<PageDeviceHost> self, CallCallback callback,
                    std::vector<device::mojom::SerialPortInfo> ports) {
            if (!self) {
              return;
            }
            base::Value::List list;
            for (const device::mojom::SerialPortInfo& port : ports) {
              list.Append(base::Value(SerialPortOf(port)));
            }
            std::move(callback).Run(Service::kFound,
                                    Json(base::Value(std::move(list))));
          }));
      return;
    case Service::kRequestUsbDevice: {
      UsbPickerOptions picker;
      if (!UsbFiltersOf(dict.FindList("filters"), &picker.filters) ||
          !UsbFiltersOf(dict.FindList("exclusionFilters"),
                        &picker.exclusion_filters)) {
        std::move(callback).Run(Service::kBadOptions, std::string());
        return;
      }
      RequestUsbDevice(
          frame, std::move(picker),
          answer([](base::WeakPtr<PageDeviceHost> self, CallCallback callback,
                    bool refused, device::mojom::UsbDeviceInfoPtr device) {
            if (!self) {
              return;
            }
            if (!device) {
              std::move(callback).Run(
                  refused ? Service::kRefused : Service::kNotFound,
                  std::string());
              return;
            }
            std::move(callback).Run(Service::kFound,
                                    Json(base::Value(UsbDeviceOf(*device))));
          }));
      return;
    }
    case Service::kGetUsbDevices:
      GetPermittedUsbDevices(
          frame,
          answer([](base::WeakPtr<PageDeviceHost> self, CallCallback callback,
                    std::vector<device::mojom::UsbDeviceInfo> devices) {
            if (!self) {
              return;
            }
            base::Value::List list;
            for (const device::mojom::UsbDeviceInfo& device : devices) {
              list.Append(base::Value(UsbDeviceOf(device)));
            }
            std::move(callback).Run(Service::kFound,
                                    Json(base::Value(std::move(list))));
          }));
      return;
    case Service::kRequestBluetoothDevice:
      RequestBluetoothDevice(
          frame,
          answer([](base::WeakPtr<PageDeviceHost> self, CallCallback callback,
                    const std::string& id, const std::u16string& name) {
            if (!self) {
              return;
            }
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
  std::move(callback).Run(Service::kBadOptions, std::string());
}

}  // namespace content
