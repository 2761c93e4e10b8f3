/*
 * Keeps the list of HID devices connected for one browser context in step with the device service,
 * and decides which origins may use them. The first observer or GetDevices call makes the registry
 * a client of the HID manager. Requests made before the first list arrives wait in a queue; later
 * additions, removals and changes update the map before observers hear of them. Grants live in two
 * places: those for persistable devices go to the permission manager, the others stay in memory
 * under the device's guid. A lost connection empties the map and resets both connection flags, so
 * the next use starts over.
 */
#include "src/device/hid_device_registry.h"

#include <memory>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/hid_delegate.h"
#include "platform/device/device_service.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/browser_context_names.h"
#include "src/common/url_constants.h"
#include "src/device/device_names.h"
#include "src/device/hid_device_record.h"
#include "src/device/session_device_event.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace {

// The permission kind of HID devices.
constexpr int32_t kHidPermission = 47;

// The key of the registry among its context's services.
const char kRegistryKey = 0;

// One switch opens two gates: it lifts the blocklist in HasDevicePermission and makes
// IsFidoAllowedForOrigin true for every origin.
bool HasBlocklistOverride() {
  return base::CommandLine::ForCurrentProcess()->HasSwitch(
      content::kDisableHidBlocklistSwitch);
}

AppPermissionManager* PermissionManagerOf(
    content::BrowserContext* browser_context) {
  // The cast is unchecked, so a context handed to the registry must be an AppBrowserContext.
  return static_cast<AppBrowserContext*>(browser_context)
      ->GetPermissionManager();
}

// A record the application must never be offered: logged once, dropped.
bool Accept(const device::mojom::HidDeviceInfo& device) {
  if (IsWellFormedHidDevice(device)) {
    return true;
  }
  LOG(WARNING) << "Dropping a malformed HID device record ('" << device.guid
               << "')";
  return false;
}

}  // namespace

HidDeviceRegistry::HidDeviceRegistry(content::BrowserContext* browser_context)
    : browser_context_(browser_context) {}

HidDeviceRegistry::~HidDeviceRegistry() {
  // Does nothing if Shutdown has already run, so the observers are told once whichever of the two
  // comes first.
  NotifyShutdown();
  // Takes back the registration made in EnsureConnected. The flag is false before the first use
  // and after ConnectionLost, when there is none to take back.
  if (connected_) {
    content::GetDeviceService().GetHidManager().RemoveClient(this);
  }
}

void HidDeviceRegistry::Shutdown() {
  NotifyShutdown();
}

void HidDeviceRegistry::NotifyShutdown() {
  if (shut_down_) {
    return;
  }
  // Set before the walk, so an observer that causes another shutdown call starts no second round.
  shut_down_ = true;
  // The list's walk skips observers that leave while it runs.
  for (DeviceObserver& observer : observers_) {
    observer.OnRegistryShutdown();
  }
}

bool HidDeviceRegistry::HasDevicePermission(
    const url::Origin& origin,
    const device::mojom::HidDeviceInfo& device) {
  // The blocklist is asked before either kind of grant, so a grant made earlier does not bring
  // back a device that is excluded now.
  if (device.is_excluded_by_blocklist && !HasBlocklistOverride()) {
    return false;
  }
  // Uses find rather than operator[], so merely asking adds no empty entry for the origin.
  auto grants = ephemeral_grants_.find(origin.Serialize());
  if (grants != ephemeral_grants_.end() &&
      grants->second.contains(device.guid)) {
    return true;
  }
  return PermissionManagerOf(browser_context_)
      ->QueryDeviceAccess(kHidPermission, origin.Serialize(),
                          HidDeviceRecordToValue(device));
}

void HidDeviceRegistry::GrantDevicePermission(
    const url::Origin& origin,
    const device::mojom::HidDeviceInfo& device) {
  // HasDevicePermission looks in both stores, but RevokeDevicePermission makes this same choice to
  // find the one to clear. The two tests must stay alike, or a revoked grant would live on in the
  // other store.
  if (IsPersistableHidDevice(device)) {
    PermissionManagerOf(browser_context_)
        ->RecordDeviceGrant(kHidPermission, origin.Serialize(),
                            HidDeviceRecordToValue(device));
    return;
  }
  ephemeral_grants_[origin.Serialize()].insert(device.guid);
}

void HidDeviceRegistry::RevokeDevicePermission(
    const url::Origin& origin,
    const device::mojom::HidDeviceInfo& device) {
  if (IsPersistableHidDevice(device)) {
    PermissionManagerOf(browser_context_)
        ->ForgetDeviceGrant(kHidPermission, origin.Serialize(),
                            HidDeviceRecordToValue(device));
  } else if (auto grants = ephemeral_grants_.find(origin.Serialize());
             grants != ephemeral_grants_.end()) {
    grants->second.erase(device.guid);
    // Drops the origin with its last guid, so the map does not gather empty sets.
    if (grants->second.empty()) {
      ephemeral_grants_.erase(grants);
    }
  }
  SessionWrapper* session =
      SessionWrapper::FromBrowserContext(browser_context_);
  // The grant is already gone here; without a session there is just nobody to tell.
  if (!session) {
    return;
  }
  device::mojom::HidDeviceInfo copy = device;
  std::string serialized = origin.Serialize();
  // Sent whether or not a grant was found above. The lambda holds references to locals of this
  // call, so it must not be kept beyond it.
  EmitSessionEventWithDetails(
      session, device_names::kHidDeviceRevokedEvent,
      [&](v8::Isolate* isolate, v8::Local<v8::Object> details) {
        SetDetail(isolate, details, browser_context_names::kDeviceKey,
                  HidDeviceToScriptObject(isolate, copy));
        SetDetail(isolate, details, browser_context_names::kDeviceOriginKey,
                  gin::StringToV8(isolate, serialized));
        return std::vector<v8::Local<v8::Value>>();
      });
}

bool HidDeviceRegistry::IsFidoAllowedForOrigin(const url::Origin& origin) {
  // No extension is trusted with security keys yet.
  static constexpr const char* kPrivilegedExtensionIds[] = {
#if defined(VIREO_TESTING)
    "fidotestextension",
#endif
    nullptr
  };
  // The host is compared with extension ids only under the runtime scheme, so a web page whose
  // host happens to equal an id gains nothing. The closing null keeps the array from being empty
  // in builds without the test id, and the loop skips it.
  if (origin.scheme() == kRuntimeScheme) {
    for (const char* id : kPrivilegedExtensionIds) {
      if (id && origin.host() == id) {
        return true;
      }
    }
  }
  return HasBlocklistOverride();
}

void HidDeviceRegistry::AddDeviceObserver(DeviceObserver* observer) {
  EnsureConnected();
  observers_.AddObserver(observer);
}

void HidDeviceRegistry::RemoveDeviceObserver(DeviceObserver* observer) {
  observers_.RemoveObserver(observer);
}

void HidDeviceRegistry::EnsureConnected() {
  if (connected_) {
    return;
  }
  // Set before the call, so a second observer or request arriving ahead of the answer does not
  // register the client again. The weak pointer drops an answer that comes after the registry is
  // destroyed.
  connected_ = true;
  content::GetDeviceService().GetHidManager().GetDevicesAndSetClient(
      this, base::BindOnce(&HidDeviceRegistry::SetInitialDevices,
                           weak_factory_.GetWeakPtr()));
}

std::vector<device::mojom::HidDeviceInfo> HidDeviceRegistry::DeviceList()
    const {
  std::vector<device::mojom::HidDeviceInfo> list;
  for (const auto& [guid, device] : devices_) {
    list.push_back(device);
  }
  return list;
}

void HidDeviceRegistry::GetDevices(DevicesCallback callback) {
  EnsureConnected();
  if (!initialised_) {
    queued_requests_.push_back(std::move(callback));
    return;
  }
  // The list is copied now and not when the task runs: a device added in between is missing from
  // it and reaches the caller only through OnDeviceAdded.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), DeviceList()));
}

void HidDeviceRegistry::SetInitialDevices(
    std::vector<device::mojom::HidDeviceInfo> devices) {
  for (device::mojom::HidDeviceInfo& device : devices) {
    if (Accept(device)) {
      // emplace keeps a record that DeviceAdded or DeviceChanged has already stored under the
      // guid, and of two entries with one guid in the list the first stays.
      devices_.emplace(device.guid, std::move(device));
    }
  }
  // Set before the queue is drained, so a callback that calls GetDevices again gets a posted
  // answer instead of joining this queue.
  initialised_ = true;
  while (!queued_requests_.empty()) {
    DevicesCallback request = std::move(queued_requests_.front());
    queued_requests_.pop_front();
    std::move(request).Run(DeviceList());
  }
}

void HidDeviceRegistry::DeviceAdded(
    const device::mojom::HidDeviceInfo& device) {
  if (!Accept(device)) {
    return;
  }
  devices_[device.guid] = device;
  for (DeviceObserver& observer : observers_) {
    observer.OnDeviceAdded(device);
  }
}

void HidDeviceRegistry::DeviceRemoved(
    const device::mojom::HidDeviceInfo& device) {
  // A removal for an unknown guid ends here, so observers hear nothing of the departure of a
  // record that Accept turned away.
  if (!devices_.erase(device.guid)) {
    return;
  }
  // A connection's grants go with it.
  for (auto& [origin, guids] : ephemeral_grants_) {
    guids.erase(device.guid);
  }
  for (DeviceObserver& observer : observers_) {
    observer.OnDeviceRemoved(device);
  }
}

void HidDeviceRegistry::DeviceChanged(
    const device::mojom::HidDeviceInfo& device) {
  if (!Accept(device)) {
    return;
  }
  devices_[device.guid] = device;
  for (DeviceObserver& observer : observers_) {
    observer.OnDeviceChanged(device);
  }
}

void HidDeviceRegistry::ConnectionLost() {
  connected_ = false;
  initialised_ = false;
  devices_.clear();
  // Moved to a local first: with the flags reset, a callback that calls GetDevices again
  // reconnects and queues for the new list, without touching the queue being walked.
  std::deque<DevicesCallback> queued = std::move(queued_requests_);
  queued_requests_.clear();
  for (DevicesCallback& request : queued) {
    std::move(request).Run({});
  }
  for (DeviceObserver& observer : observers_) {
    observer.OnHidManagerConnectionError();
  }
  // Reconnects with the next observer.
}

// static
HidDeviceRegistry* HidDeviceRegistryFactory::GetForBrowserContext(
    content::BrowserContext* browser_context) {
  if (!browser_context) {
    return nullptr;
  }
  // The address of the key identifies the service, not its content. The downcast relies on nothing
  // else being stored under that address.
  return static_cast<HidDeviceRegistry*>(browser_context->GetKeyedService(
      &kRegistryKey, base::BindOnce(
                         [](content::BrowserContext* browser_context)
                             -> std::unique_ptr<content::KeyedService> {
                           return std::make_unique<HidDeviceRegistry>(
                               browser_context);
                         },
                         browser_context)));
}

}  // namespace vireo
