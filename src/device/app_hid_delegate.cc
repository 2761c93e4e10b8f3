/*
 * Answers the engine's HID questions by passing them to the browser context's device registry or
 * permission manager, and forwards registry notices to the engine's observers. Each context in use
 * has one HidRegistryWatch, made on first need and kept in a vector sorted by context pointer.
 * When a registry shuts down, its watch tells the delegate, which destroys it. Device choices run
 * in pickers, at most one per frame, which the delegate owns as well.
 */
#include "src/device/app_hid_delegate.h"

#include <algorithm>

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/network/url/gurl.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/common/url_constants.h"
#include "src/contents/content_converter_names.h"
#include "src/device/hid_device_picker.h"

namespace vireo {

// Relays one context's registry notices to the engine's observers until the
// registry shuts down.
class AppHidDelegate::HidRegistryWatch
    : public HidDeviceRegistry::DeviceObserver {
 public:
  HidRegistryWatch(AppHidDelegate* delegate,
                   content::BrowserContext* browser_context)
      : delegate_(delegate), browser_context_(browser_context) {
    // Without a registry the watch still exists and accepts observers, but receives no notices.
    if (HidDeviceRegistry* registry =
            HidDeviceRegistryFactory::GetForBrowserContext(browser_context)) {
      // Held weakly so that the destructor can tell whether the registry is still there to
      // unregister from.
      registry_ = registry->GetWeakReference();
      registry->AddDeviceObserver(this);
    }
  }
  ~HidRegistryWatch() override {
    if (registry_) {
      registry_->RemoveDeviceObserver(this);
    }
  }

  void AddEngineObserver(content::HidDelegate::Observer* observer) {
    observers_.AddObserver(observer);
  }
  void RemoveEngineObserver(content::HidDelegate::Observer* observer) {
    observers_.RemoveObserver(observer);
  }

  // HidDeviceRegistry::DeviceObserver:
  void OnDeviceAdded(const device::mojom::HidDeviceInfo& device) override {
    NotifyObserversTwoArgs(observers_, &Observer::OnDeviceAdded, device);
  }
  void OnDeviceRemoved(const device::mojom::HidDeviceInfo& device) override {
    NotifyObserversTwoArgs(observers_, &Observer::OnDeviceRemoved, device);
  }
  void OnDeviceChanged(const device::mojom::HidDeviceInfo& device) override {
    NotifyObserversTwoArgs(observers_, &Observer::OnDeviceChanged, device);
  }
  void OnHidManagerConnectionError() override {
    NotifyObserversNoArgs(observers_, &Observer::OnHidManagerConnectionError);
  }
  void OnRegistryShutdown() override {
    // Unregisters before OnWatchGone, whose destruction of this object then finds registry_ null
    // and skips the removal. No member may be touched after that call.
    if (registry_) {
      registry_->RemoveDeviceObserver(this);
      registry_.reset();
    }
    // Destroys this watch.
    delegate_->OnWatchGone(browser_context_);
  }

 private:
  // Outlives the watch, since the delegate owns it through watches_.
  const raw_ptr<AppHidDelegate> delegate_;
  // Serves as the key by which OnWatchGone finds this watch; it is compared there, not
  // dereferenced.
  const raw_ptr<content::BrowserContext> browser_context_;
  base::WeakPtr<HidDeviceRegistry> registry_;
  base::ObserverList<content::HidDelegate::Observer> observers_;
};

AppHidDelegate::AppHidDelegate() = default;

AppHidDelegate::~AppHidDelegate() {
  // Comes first so that a picker destroyed by the next line cannot reach the delegate through its
  // weak pointer while the map is being cleared.
  weak_factory_.InvalidateWeakPtrs();
  pickers_.clear();
  watches_.clear();
}

// Finds the context's watch or makes it. The binary search yields the slot that keeps the vector
// sorted: with keys A and C present, looking up B lands on C, sees a different key and inserts
// before it.
AppHidDelegate::HidRegistryWatch* AppHidDelegate::WatchFor(
    content::BrowserContext* browser_context) {
  auto place = std::lower_bound(
      watches_.begin(), watches_.end(), browser_context,
      [](const auto& entry, content::BrowserContext* key) {
        // std::less gives a total order even for unrelated pointers, which the plain operator does
        // not promise.
        return std::less<content::BrowserContext*>()(entry.first, key);
      });
  if (place == watches_.end() || place->first != browser_context) {
    place = watches_.emplace(place, browser_context, nullptr);
    place->second = std::make_unique<HidRegistryWatch>(this, browser_context);
  }
  // Points at the heap object, so later insertions that move the vector's entries leave it valid
  // until the watch itself is destroyed.
  return place->second.get();
}

// Reached from the watch's own OnRegistryShutdown, so the caller is freed before this returns. An
// unknown context is ignored.
void AppHidDelegate::OnWatchGone(content::BrowserContext* browser_context) {
  auto found = std::find_if(
      watches_.begin(), watches_.end(),
      [&](const auto& entry) { return entry.first == browser_context; });
  if (found != watches_.end()) {
    // Destroyed after leaving the vector, so the vector never holds a
    // half-destroyed watch.
    std::unique_ptr<HidRegistryWatch> watch = std::move(found->second);
    watches_.erase(found);
  }
}

// Returns null on both paths, as the delegate keeps the picker itself and hands it `callback`.
// With no contents or browser context the callback runs at once with an empty list.
std::unique_ptr<content::HidChooser> AppHidDelegate::RunChooser(
    content::RenderFrameHost* frame,
    std::vector<device::mojom::HidDeviceFilter> filters,
    std::vector<device::mojom::HidDeviceFilter> exclusion_filters,
    ChooserCallback callback) {
  content::WebContents* contents =
      content::WebContents::FromRenderFrameHost(frame);
  if (!contents || !contents->GetBrowserContext()) {
    std::move(callback).Run({});
    return nullptr;
  }
  // Called for its side effect: the context has a watch from here on, even if no observer was
  // added.
  WatchFor(contents->GetBrowserContext());
  // Ends the frame's earlier picker before the next is built. Assignment alone would construct the
  // new one while the old was still alive.
  OnPickerGone(frame);
  pickers_[frame] = std::make_unique<HidDevicePicker>(
      frame, std::move(filters), std::move(exclusion_filters),
      std::move(callback), contents, weak_factory_.GetWeakPtr());
  return nullptr;
}

bool AppHidDelegate::CanRequestDevicePermission(
    content::BrowserContext* browser_context,
    const url::Origin& origin) {
  if (!browser_context) {
    return false;
  }
  base::Value::Dict details;
  details.Set(content_converter_names::kSecurityOrigin, origin.Serialize());
  // The cast relies on the context being an AppBrowserContext. The origin goes along twice,
  // serialized in the details and as a URL.
  return static_cast<AppBrowserContext*>(browser_context)
      ->GetPermissionManager()
      ->QueryPermission(blink::PermissionType::HID, nullptr,
                        GURL(origin.Serialize()), std::move(details));
}

bool AppHidDelegate::HasDevicePermission(
    content::BrowserContext* browser_context,
    content::RenderFrameHost* /*frame*/,
    const url::Origin& origin,
    const device::mojom::HidDeviceInfo& device) {
  HidDeviceRegistry* registry =
      browser_context
          ? HidDeviceRegistryFactory::GetForBrowserContext(browser_context)
          : nullptr;
  // A null context or a missing registry counts as no permission.
  return registry && registry->HasDevicePermission(origin, device);
}

void AppHidDelegate::RevokeDevicePermission(
    content::BrowserContext* browser_context,
    const url::Origin& origin,
    const device::mojom::HidDeviceInfo& device) {
  if (HidDeviceRegistry* registry =
          browser_context
              ? HidDeviceRegistryFactory::GetForBrowserContext(browser_context)
              : nullptr) {
    registry->RevokeDevicePermission(origin, device);
  }
}

bool AppHidDelegate::IsFidoAllowedForOrigin(
    content::BrowserContext* browser_context,
    const url::Origin& origin) {
  HidDeviceRegistry* registry =
      browser_context
          ? HidDeviceRegistryFactory::GetForBrowserContext(browser_context)
          : nullptr;
  // Answers false as well when there is no context or registry to ask.
  return registry && registry->IsFidoAllowedForOrigin(origin);
}

bool AppHidDelegate::IsServiceWorkerAllowedForOrigin(
    const url::Origin& origin) {
  // Only the scheme decides; the origin's host and port play no part.
  return origin.scheme() == kRuntimeScheme;
}

void AppHidDelegate::AddObserver(content::BrowserContext* browser_context,
                                 Observer* observer) {
  // WatchFor does not check for null and would make an entry keyed by it.
  if (!browser_context) {
    return;
  }
  WatchFor(browser_context)->AddEngineObserver(observer);
}

void AppHidDelegate::RemoveObserver(content::BrowserContext* browser_context,
                                    Observer* observer) {
  // Never makes a watch: a context whose registry went has none.
  for (auto& [context, watch] : watches_) {
    // A null context matches no entry, since neither caller of WatchFor passes null.
    if (context == browser_context) {
      watch->RemoveEngineObserver(observer);
    }
  }
}

// Ends the frame's picker, if it has one; a repeated call finds nothing. The frame pointer is just
// a map key and is not dereferenced.
void AppHidDelegate::OnPickerGone(content::RenderFrameHost* frame) {
  auto found = pickers_.find(frame);
  if (found == pickers_.end()) {
    return;
  }
  // Moved out so that the picker is destroyed on return, after its entry has left the map. A call
  // back into this method during that destruction finds no entry and returns.
  std::unique_ptr<HidDevicePicker> picker = std::move(found->second);
  pickers_.erase(found);
}

}  // namespace vireo
