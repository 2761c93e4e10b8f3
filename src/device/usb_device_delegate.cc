/*
 * Carries the engine's USB requests to the right browser context and device notices back. Device
 * requests go through ContextFor to the UsbDeviceContext, while permission and class-filter
 * questions go to the browser context's permission manager. For notices, one watcher per browser
 * context sits between the device context and the engine's observers, made on first registration
 * and destroyed when the device context shuts down. Each frame has at most one picker, owned here.
 */
#include "src/device/usb_device_delegate.h"

#include <algorithm>
#include <functional>

#include "platform/base/observer_list.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/network/url/gurl.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/common/url_constants.h"
#include "src/contents/content_converter_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/device/usb_device_context.h"
#include "src/device/usb_device_picker.h"
#include "src/device/usb_names.h"

namespace vireo {

namespace {

UsbDeviceContext* ContextFor(content::BrowserContext* browser_context) {
  return browser_context
             ? UsbDeviceContextFactory::GetForBrowserContext(browser_context)
             : nullptr;
}

// One smart-card alternate in any configuration is enough, so a keyboard with a built-in reader
// passes as well.
bool HasSmartCardInterface(const device::mojom::UsbDeviceInfo& device) {
  for (const device::mojom::UsbConfigurationInfo& configuration :
       device.configurations) {
    for (const device::mojom::UsbInterfaceInfo& interface :
         configuration.interfaces) {
      for (const device::mojom::UsbAlternateInterfaceInfo& alternate :
           interface.alternates) {
        if (alternate.class_code == usb_names::kSmartCardClass) {
          return true;
        }
      }
    }
  }
  return false;
}

// The type name of a guest's contents; no guest-view types exist yet, so
// every guest is of the one type.
const char* GuestTypeOf(content::WebContents* contents) {
  WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(contents);
  return wrapper && wrapper->kind() == WebContentsWrapper::Kind::kGuest
             ? usb_names::kUsbDeniedGuestType
             : nullptr;
}

}  // namespace

// Relays one context's device notices to the engine's observers until the
// context shuts down.
class UsbDeviceDelegate::UsbContextWatcher
    : public UsbDeviceContext::ContextObserver {
 public:
  // Holds the context weakly because it can be destroyed before this watcher. With no context the
  // watcher still accepts observers but has nothing to relay.
  UsbContextWatcher(UsbDeviceDelegate* delegate,
                    content::BrowserContext* browser_context)
      : delegate_(delegate), browser_context_(browser_context) {
    if (UsbDeviceContext* context = ContextFor(browser_context)) {
      context_ = context->GetWeakReference();
      context->AddContextObserver(this);
    }
  }
  ~UsbContextWatcher() override { StopWatching(); }

  // Runs on shutdown and again from the destructor; clearing context_ makes the second call do
  // nothing.
  void StopWatching() {
    if (context_) {
      context_->RemoveContextObserver(this);
    }
    context_.reset();
  }

  base::ObserverList<content::UsbDelegate::Observer>& observers() {
    return observers_;
  }

  // UsbDeviceContext::ContextObserver:
  void OnDeviceAdded(const device::mojom::UsbDeviceInfo& device) override {
    for (auto& observer : observers_) {
      observer.OnDeviceAdded(device);
    }
  }
  void OnDeviceRemoved(const device::mojom::UsbDeviceInfo& device) override {
    for (auto& observer : observers_) {
      observer.OnDeviceRemoved(device);
    }
  }
  void OnDeviceManagerConnectionError() override {
    for (auto& observer : observers_) {
      observer.OnDeviceManagerConnectionError();
    }
  }
  // Called from inside the context's loop over its observers, and base::ObserverList allows
  // unregistering midway. OnWatcherGone must stay the last statement, since no member may be
  // touched once it returns.
  void OnContextShutdown() override {
    StopWatching();
    // Destroys this watcher.
    delegate_->OnWatcherGone(browser_context_);
  }

 private:
  const raw_ptr<UsbDeviceDelegate> delegate_;
  const raw_ptr<content::BrowserContext> browser_context_;
  base::WeakPtr<UsbDeviceContext> context_;
  base::ObserverList<content::UsbDelegate::Observer> observers_;
};

UsbDeviceDelegate::UsbDeviceDelegate() = default;

// Pickers are given weak pointers to this object, so those are cut first and a picker being
// destroyed cannot reach the delegate through them. Clearing the watchers here unregisters them
// while the other members still exist.
UsbDeviceDelegate::~UsbDeviceDelegate() {
  weak_factory_.InvalidateWeakPtrs();
  pickers_.clear();
  watchers_.clear();
}

void UsbDeviceDelegate::FilterProtectedClasses(
    content::BrowserContext* browser_context,
    const url::Origin& /*origin*/,
    content::RenderFrameHost* /*frame*/,
    std::vector<uint8_t>& classes) {
  if (!browser_context) {
    return;
  }
  classes = static_cast<AppBrowserContext*>(browser_context)
                ->GetPermissionManager()
                ->FilterProtectedUsbClasses(classes);
}

// The return value is null on both paths: the picker is kept in pickers_ and takes over the
// callback, while without contents the callback runs with null before the return.
std::unique_ptr<content::UsbChooser> UsbDeviceDelegate::StartPicker(
    content::RenderFrameHost* frame,
    content::UsbPickerOptions options,
    PickerCallback callback) {
  content::WebContents* contents =
      content::WebContents::FromRenderFrameHost(frame);
  if (!contents || !contents->GetBrowserContext()) {
    std::move(callback).Run(nullptr);
    return nullptr;
  }
  // The old picker must go before the new one is built; the assignment alone would construct the
  // new one while the old still exists.
  DropPicker(frame);
  pickers_[frame] = std::make_unique<UsbDevicePicker>(
      frame, std::move(options), std::move(callback), contents,
      weak_factory_.GetWeakPtr());
  return nullptr;
}

bool UsbDeviceDelegate::MayRequestPermission(
    content::BrowserContext* browser_context,
    const url::Origin& origin) {
  if (!browser_context) {
    return false;
  }
  base::Value::Dict details;
  details.Set(content_converter_names::kSecurityOrigin, origin.Serialize());
  return static_cast<AppBrowserContext*>(browser_context)
      ->GetPermissionManager()
      ->QueryPermission(
          static_cast<blink::PermissionType>(usb_names::kUsbPermission),
          nullptr, GURL(origin.Serialize()), std::move(details));
}

// Ends in UsbDeviceContext::RevokeDevice, so a session is told even if the origin held no grant.
void UsbDeviceDelegate::ForgetDeviceForOrigin(
    content::BrowserContext* browser_context,
    const url::Origin& origin,
    const device::mojom::UsbDeviceInfo& device) {
  if (UsbDeviceContext* context = ContextFor(browser_context)) {
    context->RevokeDeviceRecord(origin, device);
  }
}

const device::mojom::UsbDeviceInfo* UsbDeviceDelegate::FindDevice(
    content::BrowserContext* browser_context,
    const std::string& guid) {
  UsbDeviceContext* context = ContextFor(browser_context);
  return context ? context->FindDevice(guid) : nullptr;
}

// The smart-card pass is decided before the context is asked, so neither the blocklist nor a grant
// is consulted. It needs scheme, host and interface together; if one fails, the context decides,
// and without a context the answer is no.
bool UsbDeviceDelegate::IsDevicePermitted(
    content::BrowserContext* browser_context,
    content::RenderFrameHost* /*frame*/,
    const url::Origin& origin,
    const device::mojom::UsbDeviceInfo& device) {
  // The runtime's smart-card extension reads readers without a grant.
  // Opaque origins keep no trace of where they came from here, so they
  // never pass.
  if (origin.scheme() == kRuntimeScheme &&
      origin.host() == usb_names::kSmartCardExtensionHost &&
      HasSmartCardInterface(device)) {
    return true;
  }
  UsbDeviceContext* context = ContextFor(browser_context);
  return context && context->IsDevicePermitted(origin, device);
}

void UsbDeviceDelegate::ListDevices(content::BrowserContext* browser_context,
                                    DevicesCallback callback) {
  UsbDeviceContext* context = ContextFor(browser_context);
  if (!context) {
    // This path runs the callback inside the call, unlike UsbDeviceContext::ListDevices, which
    // answers later.
    std::move(callback).Run({});
    return;
  }
  context->ListDevices(std::move(callback));
}

void UsbDeviceDelegate::OpenDevice(
    content::BrowserContext* browser_context,
    const std::string& guid,
    const std::vector<uint8_t>& blocked_classes) {
  if (UsbDeviceContext* context = ContextFor(browser_context)) {
    context->OpenDevice(guid, blocked_classes);
  }
}

void UsbDeviceDelegate::AddDeviceObserver(
    content::BrowserContext* browser_context,
    Observer* observer) {
  if (!browser_context) {
    return;
  }
  GetContextWatcher(browser_context)->observers().AddObserver(observer);
}

// Searches without creating a watcher, and leaves a watcher in place when its last observer goes.
void UsbDeviceDelegate::RemoveDeviceObserver(
    content::BrowserContext* browser_context,
    Observer* observer) {
  for (auto& [context, watcher] : watchers_) {
    if (context == browser_context) {
      watcher->observers().RemoveObserver(observer);
    }
  }
}

bool UsbDeviceDelegate::PageMayUseDevices(
    content::RenderFrameHost* main_frame) {
  content::WebContents* contents =
      main_frame ? content::WebContents::FromRenderFrameHost(main_frame)
                 : nullptr;
  if (!contents) {
    return false;
  }
  const char* guest_type = GuestTypeOf(contents);
  if (guest_type &&
      std::string_view(guest_type) == usb_names::kUsbDeniedGuestType) {
    return false;
  }
  // Every page of a context is in its default storage partition here.
  return true;
}

UsbDeviceDelegate::UsbContextWatcher* UsbDeviceDelegate::GetContextWatcher(
    content::BrowserContext* browser_context) {
  // Entries are kept sorted by context pointer, with std::less because a plain < on unrelated
  // pointers has no guaranteed order. With entries for A and C and a lookup of B between them, the
  // search stops at C, the keys differ, and B is inserted before C.
  auto place = std::lower_bound(
      watchers_.begin(), watchers_.end(), browser_context,
      [](const auto& entry, content::BrowserContext* key) {
        return std::less<content::BrowserContext*>()(entry.first, key);
      });
  if (place == watchers_.end() || place->first != browser_context) {
    // The slot is made before the watcher and place is used again afterwards, so the watcher's
    // constructor must not lead to a change in watchers_.
    place = watchers_.emplace(place, browser_context, nullptr);
    place->second = std::make_unique<UsbContextWatcher>(this, browser_context);
  }
  return place->second.get();
}

void UsbDeviceDelegate::OnWatcherGone(
    content::BrowserContext* browser_context) {
  auto found = std::find_if(
      watchers_.begin(), watchers_.end(),
      [&](const auto& entry) { return entry.first == browser_context; });
  if (found != watchers_.end()) {
    // Moved out first so the watcher is destroyed at the end of this scope, once the list is
    // consistent again.
    std::unique_ptr<UsbContextWatcher> watcher = std::move(found->second);
    watchers_.erase(found);
  }
}

void UsbDeviceDelegate::DropPicker(content::RenderFrameHost* frame) {
  auto found = pickers_.find(frame);
  if (found == pickers_.end()) {
    return;
  }
  // As in OnWatcherGone, the entry goes before the object, so a nested call for the same frame
  // would find nothing.
  std::unique_ptr<UsbDevicePicker> picker = std::move(found->second);
  pickers_.erase(found);
}

}  // namespace vireo
