/*
 * Declares what the engine calls when a page asks for HID devices, plus two helpers that walk an
 * observer list. State is split by lifetime: watches are held per browser context and pickers per
 * frame, both owned here and keyed by raw pointers that serve as identities.
 */
#ifndef SRC_DEVICE_APP_HID_DELEGATE_H_
#define SRC_DEVICE_APP_HID_DELEGATE_H_

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/content/public/browser/hid_delegate.h"
#include "src/device/hid_device_registry.h"

namespace vireo {

class HidDevicePicker;

// Calls `method` with `argument` on every live observer of `list`; the walk
// skips observers removed meanwhile.
template <typename List, typename Method, typename Argument>
void NotifyObserversTwoArgs(List& list,
                            Method method,
                            const Argument& argument) {
  for (auto& observer : list) {
    (observer.*method)(argument);
  }
}
template <typename List, typename Method>
void NotifyObserversNoArgs(List& list, Method method) {
  // A call through a member pointer still dispatches virtually, so an observer's override runs.
  for (auto& observer : list) {
    (observer.*method)();
  }
}

// The runtime's answers to pages' HID requests: permissions through each
// context's registry, choices through one picker per frame, and the
// registries' device notices relayed to the engine. UI thread only.
class AppHidDelegate : public content::HidDelegate {
 public:
  AppHidDelegate();
  AppHidDelegate(const AppHidDelegate&) = delete;
  AppHidDelegate& operator=(const AppHidDelegate&) = delete;
  // Defined out of line because `HidDevicePicker` and `HidRegistryWatch` are incomplete here, and
  // destroying the owning pointers below needs the full types.
  ~AppHidDelegate() override;

  // content::HidDelegate:
  std::unique_ptr<content::HidChooser> RunChooser(
      content::RenderFrameHost* frame,
      std::vector<device::mojom::HidDeviceFilter> filters,
      std::vector<device::mojom::HidDeviceFilter> exclusion_filters,
      ChooserCallback callback) override;
  bool CanRequestDevicePermission(content::BrowserContext* browser_context,
                                  const url::Origin& origin) override;
  bool HasDevicePermission(content::BrowserContext* browser_context,
                           content::RenderFrameHost* frame,
                           const url::Origin& origin,
                           const device::mojom::HidDeviceInfo& device) override;
  void RevokeDevicePermission(
      content::BrowserContext* browser_context,
      const url::Origin& origin,
      const device::mojom::HidDeviceInfo& device) override;
  bool IsFidoAllowedForOrigin(content::BrowserContext* browser_context,
                              const url::Origin& origin) override;
  bool IsServiceWorkerAllowedForOrigin(const url::Origin& origin) override;
  void AddObserver(content::BrowserContext* browser_context,
                   Observer* observer) override;
  void RemoveObserver(content::BrowserContext* browser_context,
                      Observer* observer) override;

  // Destroys the frame's picker, if any.
  void OnPickerGone(content::RenderFrameHost* frame);

 private:
  class HidRegistryWatch;

  HidRegistryWatch* WatchFor(content::BrowserContext* browser_context);
  void OnWatchGone(content::BrowserContext* browser_context);

  // Pairs in a vector, so nothing but the code that adds them keeps a context from appearing
  // twice. Each watch sits on the heap, and its address stays valid when the vector grows.
  std::vector<
      std::pair<content::BrowserContext*, std::unique_ptr<HidRegistryWatch>>>
      watches_;
  // The map holds at most one picker per frame; assigning to a frame that has one destroys the
  // older picker.
  std::map<content::RenderFrameHost*, std::unique_ptr<HidDevicePicker>>
      pickers_;
  // Declared last and so destroyed first: weak pointers to the delegate are already dead while the
  // pickers and watches are torn down.
  base::WeakPtrFactory<AppHidDelegate> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVICE_APP_HID_DELEGATE_H_
