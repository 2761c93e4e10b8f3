/*
 * Keeps, for one browser context, the serial ports it has heard of and the origins allowed to use
 * them. A grant lives in memory under the port's token, and one for a port that can be recognised
 * again is also recorded with the permission manager. Permission queries go through the blocklist,
 * then the in-memory grants, then the stored ones. Once bound as the port manager's client, the
 * object gets port news, updates its cache and grants, and passes the news on to its observers.
 */
#include "src/device/serial_port_context.h"

#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/serial_delegate.h"
#include "platform/device/device_service.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/browser_context_names.h"
#include "src/device/serial_names.h"

namespace vireo {

namespace {

// The key of the context among its context's services.
const char kContextKey = 0;

// With the switch present, HasPortPermission skips the blocklist for every port.
bool HasBlocklistOverride() {
  return base::CommandLine::ForCurrentProcess()->HasSwitch(
      content::kDisableSerialBlocklistSwitch);
}

bool HasText(const std::optional<std::string>& text) {
  return text && !text->empty();
}

AppPermissionManager* PermissionManagerOf(
    content::BrowserContext* browser_context) {
  return static_cast<AppBrowserContext*>(browser_context)
      ->GetPermissionManager();
}

}  // namespace

// A port named "GPS" that has just the path "/dev/ttyS0" gives false, so its grant stays in
// memory. The same port with a device instance id gives true.
bool CanRememberSerialPort(const device::mojom::SerialPortInfo& port) {
  if (!HasText(port.display_name)) {
    return false;
  }
  return (HasText(port.bluetooth_service_class_id) && !port.path.empty()) ||
         !port.device_instance_id.empty();
}

base::Value::Dict SerialPortToPermissionObject(
    const device::mojom::SerialPortInfo& port) {
  base::Value::Dict object;
  object.Set(serial_names::kPermissionNameKey,
             HasText(port.display_name) ? *port.display_name : port.path);
  if (!CanRememberSerialPort(port)) {
    // The token is the identity left for such a port, and it is good only until the port is
    // removed.
    object.Set(serial_names::kTokenKey, port.token.ToString());
  } else if (HasText(port.bluetooth_service_class_id)) {
    // A Bluetooth port's path names its remote device for good.
    object.Set(browser_context_names::kDeviceIdKey, port.path);
  } else {
    object.Set(browser_context_names::kDeviceIdKey, port.device_instance_id);
  }
  return object;
}

// static
SerialPortContext* SerialPortContext::FromBrowserContext(
    content::BrowserContext* browser_context) {
  if (!browser_context) {
    return nullptr;
  }
  // The address of kContextKey is the key, not its value, so it must stay a single object. The
  // callback builds the service when the context has none yet.
  return static_cast<SerialPortContext*>(browser_context->GetKeyedService(
      &kContextKey, base::BindOnce(
                        [](content::BrowserContext* browser_context)
                            -> std::unique_ptr<content::KeyedService> {
                          return std::make_unique<SerialPortContext>(
                              browser_context);
                        },
                        browser_context)));
}

SerialPortContext::SerialPortContext(content::BrowserContext* browser_context)
    : browser_context_(browser_context) {}

// Observers are told while the members are still alive. The manager is then left if bound, so that
// it keeps no pointer to a dead client.
SerialPortContext::~SerialPortContext() {
  NotifyShutdown();
  if (bound_) {
    content::GetDeviceService().GetSerialPortManager().RemoveClient(this);
  }
}

void SerialPortContext::Shutdown() {
  NotifyShutdown();
}

// Reached from both Shutdown and the destructor. The flag is set before the loop, so a second
// call, even one made by an observer, does nothing.
void SerialPortContext::NotifyShutdown() {
  if (shut_down_) {
    return;
  }
  shut_down_ = true;
  for (PortObserver& observer : observers_) {
    observer.OnContextShutdown();
  }
}

bool SerialPortContext::HasPortPermission(
    const url::Origin& origin,
    const device::mojom::SerialPortInfo& port,
    content::RenderFrameHost* /*frame*/) {
  // Checked ahead of the grants, so a blocked port is refused even to an origin that was granted
  // it earlier.
  if (!HasBlocklistOverride() &&
      device::SerialBlocklist::Get().IsExcluded(port)) {
    return false;
  }
  auto grants = ephemeral_grants_.find(origin.Serialize());
  if (grants != ephemeral_grants_.end() &&
      grants->second.contains(port.token)) {
    return true;
  }
  if (!CanRememberSerialPort(port)) {
    return false;
  }
  return PermissionManagerOf(browser_context_)
      ->QueryDeviceAccess(serial_names::kSerialPermission, origin.Serialize(),
                          SerialPortToPermissionObject(port));
}

void SerialPortContext::GrantPortPermission(
    const url::Origin& origin,
    const device::mojom::SerialPortInfo& port,
    content::RenderFrameHost* /*frame*/) {
  // Done for every port, which covers those that can't be remembered. The key is the origin, so
  // frames of one origin share the grant.
  ephemeral_grants_[origin.Serialize()].insert(port.token);
  if (CanRememberSerialPort(port)) {
    PermissionManagerOf(browser_context_)
        ->RecordDeviceGrant(serial_names::kSerialPermission, origin.Serialize(),
                            SerialPortToPermissionObject(port));
  }
}

void SerialPortContext::RevokePortPermissionWebInitiated(
    const url::Origin& origin,
    const base::UnguessableToken& token) {
  if (auto grants = ephemeral_grants_.find(origin.Serialize());
      grants != ephemeral_grants_.end()) {
    grants->second.erase(token);
    if (grants->second.empty()) {
      ephemeral_grants_.erase(grants);
    }
  }
  // The stored grant is named by the same object that GrantPortPermission recorded, so the port's
  // record is needed and not just its token.
  const device::mojom::SerialPortInfo* port = GetPortInfo(token);
  if (port && CanRememberSerialPort(*port)) {
    PermissionManagerOf(browser_context_)
        ->ForgetDeviceGrant(serial_names::kSerialPermission, origin.Serialize(),
                            SerialPortToPermissionObject(*port));
  }
}

const device::mojom::SerialPortInfo* SerialPortContext::GetPortInfo(
    const base::UnguessableToken& token) {
  auto found = ports_.find(token);
  if (found != ports_.end()) {
    return found->second.get();
  }
  // A port listed before this context heard of it.
  for (const device::mojom::SerialPortInfo& port :
       content::GetDeviceService().GetSerialPortManager().ports()) {
    if (port.token == token) {
      // The copy is owned by the map, so the returned pointer stays good until OnPortRemoved
      // erases the entry; adding other ports doesn't move it.
      return ports_.emplace(token, ClonePortRecord(port)).first->second.get();
    }
  }
  return nullptr;
}

device::SerialPortManager* SerialPortContext::GetPortManager() {
  EnsurePortManager();
  return &content::GetDeviceService().GetSerialPortManager();
}

void SerialPortContext::EnsurePortManager() {
  if (bound_) {
    return;
  }
  // Set before SetClient, so a call back into this method from there returns at once.
  bound_ = true;
  device::SerialPortManager& manager =
      content::GetDeviceService().GetSerialPortManager();
  manager.SetClient(this);
}

void SerialPortContext::CachePorts(
    std::vector<device::mojom::SerialPortInfo> ports) {
  for (device::mojom::SerialPortInfo& port : ports) {
    if (!ports_.contains(port.token)) {
      base::UnguessableToken token = port.token;
      ports_.emplace(token, ClonePortRecord(port));
    }
  }
  port_list_received_ = true;
}

void SerialPortContext::AddPortObserver(PortObserver* observer) {
  EnsurePortManager();
  observers_.AddObserver(observer);
}

void SerialPortContext::RemovePortObserver(PortObserver* observer) {
  observers_.RemoveObserver(observer);
}

// static
device::mojom::SerialPortInfoPtr SerialPortContext::ClonePortRecord(
    const device::mojom::SerialPortInfo& port) {
  return std::make_unique<device::mojom::SerialPortInfo>(port);
}

void SerialPortContext::OnPortAdded(const device::mojom::SerialPortInfo& port) {
  // GetPortInfo may have cached the port already; the observers are told either way.
  if (!ports_.contains(port.token)) {
    ports_.emplace(port.token, ClonePortRecord(port));
  }
  for (PortObserver& observer : observers_) {
    observer.OnPortAdded(port);
  }
}

void SerialPortContext::OnPortRemoved(
    const device::mojom::SerialPortInfo& port) {
  // The observers hear the record as it was; the token dies with it.
  device::mojom::SerialPortInfo removed = port;
  // If `port` refers to the cached record, this erase frees it, so the code below uses the copy.
  ports_.erase(port.token);
  // Drops the token for every origin. With A holding {t1} and B holding {t1, t2}, removing t1
  // deletes A's entry and leaves B with {t2}. Stored grants stay.
  for (auto grants = ephemeral_grants_.begin();
       grants != ephemeral_grants_.end();) {
    grants->second.erase(removed.token);
    grants = grants->second.empty() ? ephemeral_grants_.erase(grants)
                                    : std::next(grants);
  }
  for (PortObserver& observer : observers_) {
    observer.OnPortRemoved(removed);
  }
}

void SerialPortContext::OnPortManagerConnectionLost() {
  // Lets the next EnsurePortManager bind again. Cached ports and grants are kept.
  bound_ = false;
  port_list_received_ = false;
  for (PortObserver& observer : observers_) {
    observer.OnPortManagerConnectionError();
  }
}

}  // namespace vireo
