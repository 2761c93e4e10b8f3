/*
 * Keeps the USB state of one browser context and answers for it. The first list request, open or
 * observer registration connects to the device manager, whose enumeration fills the device map;
 * later notices keep that map current and go on to the observers. Lists asked for before the
 * enumeration arrives wait in a queue. Grants live in one of two places, chosen by whether the
 * device has a serial number. A lost connection empties the map and the queue but leaves grants
 * and observers in place.
 */
#include "src/device/usb_device_context.h"

#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/usb_delegate.h"
#include "platform/device/device_service.h"
#include "src/bridge/converters/value_converters.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/browser_context_names.h"
#include "src/device/session_device_event.h"
#include "src/device/usb_names.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace {

// The key of the context among its context's services.
const char kContextKey = 0;

// The cast is unchecked, so every browser context that reaches this code must be an
// AppBrowserContext.
AppPermissionManager* PermissionManagerOf(
    content::BrowserContext* browser_context) {
  return static_cast<AppBrowserContext*>(browser_context)
      ->GetPermissionManager();
}

// An empty serial number counts as none. GrantDevice and UsbDeviceToDictionary share this test, so
// a device granted by guid also lacks the serial key that RevokeDevice looks for.
bool HasSerialNumber(const device::mojom::UsbDeviceInfo& device) {
  return device.serial_number && !device.serial_number->empty();
}

}  // namespace

// Holds the same 15 keys that UsbDeviceToDictionary can set, so a key added there needs an entry
// here and a new length in the header too. A device lacking both manufacturer and serial number
// fills 13.
const char* const kUsbDeviceMemberOrder[15] = {
    usb_names::kProductNameKey,
    browser_context_names::kVendorIdKey,
    browser_context_names::kProductIdKey,
    usb_names::kManufacturerNameKey,
    browser_context_names::kSerialNumberKey,
    browser_context_names::kDeviceIdKey,
    usb_names::kUsbVersionMajorKey,
    usb_names::kUsbVersionMinorKey,
    usb_names::kUsbVersionSubminorKey,
    usb_names::kDeviceClassKey,
    usb_names::kDeviceSubclassKey,
    usb_names::kDeviceProtocolKey,
    usb_names::kDeviceVersionMajorKey,
    usb_names::kDeviceVersionMinorKey,
    usb_names::kDeviceVersionSubminorKey,
};

base::Value::Dict UsbDeviceToDictionary(
    const device::mojom::UsbDeviceInfo& device) {
  namespace names = browser_context_names;
  base::Value::Dict dict;
  dict.Set(usb_names::kProductNameKey,
           device.product_name ? base::UTF16ToUTF8(*device.product_name)
                               : std::string());
  dict.Set(names::kVendorIdKey, device.vendor_id);
  dict.Set(names::kProductIdKey, device.product_id);
  if (device.manufacturer_name) {
    dict.Set(usb_names::kManufacturerNameKey,
             base::UTF16ToUTF8(*device.manufacturer_name));
  }
  if (HasSerialNumber(device)) {
    dict.Set(names::kSerialNumberKey, base::UTF16ToUTF8(*device.serial_number));
  }
  dict.Set(names::kDeviceIdKey, device.guid);
  dict.Set(usb_names::kUsbVersionMajorKey, device.usb_version_major);
  dict.Set(usb_names::kUsbVersionMinorKey, device.usb_version_minor);
  dict.Set(usb_names::kUsbVersionSubminorKey, device.usb_version_subminor);
  dict.Set(usb_names::kDeviceClassKey, device.class_code);
  dict.Set(usb_names::kDeviceSubclassKey, device.subclass_code);
  dict.Set(usb_names::kDeviceProtocolKey, device.protocol_code);
  dict.Set(usb_names::kDeviceVersionMajorKey, device.device_version_major);
  dict.Set(usb_names::kDeviceVersionMinorKey, device.device_version_minor);
  dict.Set(usb_names::kDeviceVersionSubminorKey,
           device.device_version_subminor);
  return dict;
}

bool UsbDeviceCounts(const device::mojom::UsbDeviceInfo& device) {
  for (const device::mojom::UsbConfigurationInfo& configuration :
       device.configurations) {
    if (configuration.interfaces.empty()) {
      return true;
    }
    for (const device::mojom::UsbInterfaceInfo& interface :
         configuration.interfaces) {
      // One mass-storage alternate marks the whole interface. With a storage interface followed by
      // one of another class, the first leaves the flag true and the loop goes on, the second
      // leaves it false and the device counts.
      bool mass_storage = false;
      for (const device::mojom::UsbAlternateInterfaceInfo& alternate :
           interface.alternates) {
        mass_storage = mass_storage ||
                       alternate.class_code == usb_names::kMassStorageClass;
      }
      if (!mass_storage) {
        return true;
      }
    }
  }
  return false;
}

UsbDeviceContext::UsbDeviceContext(content::BrowserContext* browser_context)
    : browser_context_(browser_context) {}

// Observers are told first, while weak_factory_ and the other members still exist, so they can
// unregister through weak pointers. RemoveClient then keeps the manager from holding a pointer to
// a destroyed client.
UsbDeviceContext::~UsbDeviceContext() {
  NotifyShutdown();
  if (connected_) {
    content::GetDeviceService().GetUsbDeviceManager().RemoveClient(this);
  }
}

void UsbDeviceContext::Shutdown() {
  NotifyShutdown();
}

// Both Shutdown and the destructor come here; the flag, set before the loop, lets observers hear
// of it once.
void UsbDeviceContext::NotifyShutdown() {
  if (shut_down_) {
    return;
  }
  shut_down_ = true;
  for (ContextObserver& observer : observers_) {
    observer.OnContextShutdown();
  }
}

// Does nothing while connected, so callers need no check. The reply is bound to a weak pointer and
// is dropped if this object is destroyed first.
void UsbDeviceContext::ConnectDeviceManager() {
  if (connected_) {
    return;
  }
  connected_ = true;
  content::GetDeviceService()
      .GetUsbDeviceManager()
      .EnumerateDevicesAndSetClient(
          this, base::BindOnce(&UsbDeviceContext::StoreInitialDevices,
                               weak_factory_.GetWeakPtr()));
}

std::vector<device::mojom::UsbDeviceInfo> UsbDeviceContext::DeviceList() const {
  std::vector<device::mojom::UsbDeviceInfo> list;
  for (const auto& [guid, device] : devices_) {
    list.push_back(*device);
  }
  return list;
}

void UsbDeviceContext::ListDevices(DevicesCallback callback) {
  if (!initialised_) {
    ConnectDeviceManager();
    waiting_.push_back(std::move(callback));
    return;
  }
  // DeviceList runs now, so the callback gets the devices as they stood at the call, even if one
  // is removed before the task runs.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), DeviceList()));
}

void UsbDeviceContext::OpenDevice(const std::string& guid,
                                  const std::vector<uint8_t>& blocked_classes) {
  ConnectDeviceManager();
  content::GetDeviceService().GetUsbDeviceManager().GetDevice(guid,
                                                              blocked_classes);
}

void UsbDeviceContext::AddContextObserver(ContextObserver* observer) {
  ConnectDeviceManager();
  observers_.AddObserver(observer);
}

void UsbDeviceContext::RemoveContextObserver(ContextObserver* observer) {
  observers_.RemoveObserver(observer);
}

void UsbDeviceContext::StoreInitialDevices(
    std::vector<device::mojom::UsbDeviceInfo> devices) {
  for (device::mojom::UsbDeviceInfo& device : devices) {
    // An added notice may come before this reply, so a guid already in the map keeps its entry.
    if (UsbDeviceCounts(device) && !devices_.contains(device.guid)) {
      // The guid is copied first because the move into the new object would leave device.guid
      // unspecified before emplace reads it.
      std::string guid = device.guid;
      devices_.emplace(guid, std::make_unique<device::mojom::UsbDeviceInfo>(
                                 std::move(device)));
    }
  }
  // Set before the callbacks run, so a callback that calls ListDevices gets a posted answer
  // instead of growing the queue being drained.
  initialised_ = true;
  while (!waiting_.empty()) {
    DevicesCallback request = std::move(waiting_.front());
    waiting_.pop_front();
    std::move(request).Run(DeviceList());
  }
}

void UsbDeviceContext::OnDeviceAdded(
    const device::mojom::UsbDeviceInfo& device) {
  if (!UsbDeviceCounts(device)) {
    return;
  }
  if (!devices_.contains(device.guid)) {
    devices_.emplace(device.guid,
                     std::make_unique<device::mojom::UsbDeviceInfo>(device));
  }
  for (ContextObserver& observer : observers_) {
    observer.OnDeviceAdded(device);
  }
}

void UsbDeviceContext::OnDeviceRemoved(
    const device::mojom::UsbDeviceInfo& device) {
  // erase returns 0 for a guid that was never stored, such as a mass-storage device filtered out
  // on arrival, and observers then hear nothing.
  if (!devices_.erase(device.guid)) {
    return;
  }
  for (ContextObserver& observer : observers_) {
    observer.OnDeviceRemoved(device);
  }
}

void UsbDeviceContext::OnDeviceManagerConnectionLost() {
  connected_ = false;
  initialised_ = false;
  devices_.clear();
  // The queue is moved aside after the flags are reset, so a callback that asks for the list again
  // reconnects and waits in the fresh queue. The clear gives the moved-from deque a known state.
  std::deque<DevicesCallback> waiting = std::move(waiting_);
  waiting_.clear();
  for (DevicesCallback& request : waiting) {
    std::move(request).Run({});
  }
  for (ContextObserver& observer : observers_) {
    observer.OnDeviceManagerConnectionError();
  }
  // Reconnects when next needed.
}

// The pointer belongs to devices_ and is valid until that device is removed or the connection is
// lost.
const device::mojom::UsbDeviceInfo* UsbDeviceContext::FindDevice(
    const std::string& guid) {
  auto found = devices_.find(guid);
  return found == devices_.end() ? nullptr : found->second.get();
}

void UsbDeviceContext::GrantDevice(const url::Origin& origin,
                                   const device::mojom::UsbDeviceInfo& device) {
  if (HasSerialNumber(device)) {
    PermissionManagerOf(browser_context_)
        ->RecordDeviceGrant(usb_names::kUsbPermission, origin.Serialize(),
                            UsbDeviceToDictionary(device));
    return;
  }
  ephemeral_grants_[origin.Serialize()].insert(device.guid);
}

bool UsbDeviceContext::IsDevicePermitted(
    const url::Origin& origin,
    const device::mojom::UsbDeviceInfo& device) {
  // The blocklist comes first and overrides grants of both kinds, unless the switch turns it off.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(
          content::kDisableUsbBlocklistSwitch) &&
      device::UsbBlocklist::Get().IsExcluded(device)) {
    return false;
  }
  auto grants = ephemeral_grants_.find(origin.Serialize());
  if (grants != ephemeral_grants_.end() &&
      grants->second.contains(device.guid)) {
    return true;
  }
  return PermissionManagerOf(browser_context_)
      ->QueryDeviceAccess(usb_names::kUsbPermission, origin.Serialize(),
                          UsbDeviceToDictionary(device));
}

void UsbDeviceContext::RevokeDeviceRecord(
    const url::Origin& origin,
    const device::mojom::UsbDeviceInfo& device) {
  RevokeDevice(origin, UsbDeviceToDictionary(device));
}

void UsbDeviceContext::RevokeDevice(const url::Origin& origin,
                                    const base::Value::Dict& device) {
  // Follows the choice made in GrantDevice: a serial key means the permission manager holds the
  // grant, otherwise it is sought by guid. A record without a guid erases nothing.
  if (device.Find(browser_context_names::kSerialNumberKey)) {
    PermissionManagerOf(browser_context_)
        ->ForgetDeviceGrant(usb_names::kUsbPermission, origin.Serialize(),
                            device);
  } else if (auto grants = ephemeral_grants_.find(origin.Serialize());
             grants != ephemeral_grants_.end()) {
    if (const std::string* guid =
            device.FindString(browser_context_names::kDeviceIdKey)) {
      grants->second.erase(*guid);
    }
    if (grants->second.empty()) {
      ephemeral_grants_.erase(grants);
    }
  }
  SessionWrapper* session =
      SessionWrapper::FromBrowserContext(browser_context_);
  if (!session) {
    return;
  }
  base::Value::Dict copy = device.Clone();
  std::string serialized = origin.Serialize();
  EmitSessionEventWithDetails(
      session, usb_names::kUsbDeviceRevokedEvent,
      [&](v8::Isolate* isolate, v8::Local<v8::Object> details) {
        // The member order is passed along because a Dict sorts its keys and so cannot carry the
        // order scripts are meant to see.
        SetDetail(isolate, details, browser_context_names::kDeviceKey,
                  OrderedDictToV8(isolate, copy, kUsbDeviceMemberOrder));
        SetDetail(isolate, details, browser_context_names::kDeviceOriginKey,
                  gin::StringToV8(isolate, serialized));
        return std::vector<v8::Local<v8::Value>>();
      });
}

// static
UsbDeviceContext* UsbDeviceContextFactory::GetForBrowserContext(
    content::BrowserContext* browser_context) {
  if (!browser_context) {
    return nullptr;
  }
  // The address of kContextKey identifies the service, not its value. The cast holds because the
  // factory bound here builds a UsbDeviceContext under that key.
  return static_cast<UsbDeviceContext*>(browser_context->GetKeyedService(
      &kContextKey, base::BindOnce(
                        [](content::BrowserContext* browser_context)
                            -> std::unique_ptr<content::KeyedService> {
                          return std::make_unique<UsbDeviceContext>(
                              browser_context);
                        },
                        browser_context)));
}

}  // namespace vireo
