/*
 * Connects a document's HID requests to the embedder's HidDelegate, which runs the chooser, holds
 * the permissions and reports devices coming and going. The delegate and the frame's browser
 * context are looked up anew for each call, and when either is missing the call ends as a refusal,
 * an empty list or a null watch. Permissions are asked for the origin of the frame's last
 * committed URL. Requests, listings and successful revocations also add a line to a process-wide
 * journal, which tests read and clear.
 */
#include "platform/content/public/browser/hid_service.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/device/device_service.h"

namespace content {

namespace {

// Built on first use and not destroyed at exit, so an entry made late in shutdown still has a
// vector to go to.
std::vector<std::string>& Journal() {
  static base::NoDestructor<std::vector<std::string>> journal;
  return *journal;
}

// Null when there is no client, when the client has no browser side, or when the browser side
// offers no delegate. The pointer is not cached, because the client may change or go during the
// process's life.
HidDelegate* GetDelegate() {
  ContentClient* client = GetContentClient();
  return client && client->browser() ? client->browser()->GetHidDelegate()
                                     : nullptr;
}

BrowserContext* ContextOf(RenderFrameHost* frame) {
  WebContents* contents = WebContents::FromRenderFrameHost(frame);
  return contents ? contents->GetBrowserContext() : nullptr;
}

}  // namespace

void RequestHidDevices(
    RenderFrameHost* frame,
    std::vector<device::mojom::HidDeviceFilter> filters,
    std::vector<device::mojom::HidDeviceFilter> exclusion_filters,
    HidDevicesAnswer answer) {
  std::string origin =
      url::Origin::Create(frame->GetLastCommittedURL()).Serialize();
  HidDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  // The order matters: the delegate can be asked for permission only after both pointers are known
  // to be set.
  if (!delegate || !browser_context ||
      !delegate->CanRequestDevicePermission(
          browser_context, url::Origin::Create(frame->GetLastCommittedURL()))) {
    Journal().push_back("refused " + origin);
    if (answer) {
      // True marks a refusal. It is delivered before RequestHidDevices() returns, so the caller
      // must be ready for its answer at once. A chooser that ends with no device gives false and
      // an empty list instead.
      std::move(answer).Run(true, {});
    }
    return;
  }
  // The engine keeps no chooser of the embedder's: the callback is the
  // request's only end.
  delegate->RunChooser(
      frame, std::move(filters), std::move(exclusion_filters),
      base::BindOnce(
          [](std::string origin, HidDevicesAnswer answer,
             std::vector<device::mojom::HidDeviceInfo> devices) {
            // The origin was bound as text when the request was made, so this entry does not need
            // the frame, which may be gone by the time the chooser ends.
            std::string entry = "devices " + origin + " ";
            for (size_t i = 0; i < devices.size(); ++i) {
              entry += (i ? "," : "") + devices[i].guid;
            }
            Journal().push_back(std::move(entry));
            if (answer) {
              std::move(answer).Run(false, std::move(devices));
            }
          },
          origin, std::move(answer)));
}

std::vector<device::mojom::HidDeviceInfo> GetPermittedHidDevices(
    RenderFrameHost* frame) {
  url::Origin origin = url::Origin::Create(frame->GetLastCommittedURL());
  std::string entry = "permitted " + origin.Serialize() + " ";
  std::vector<device::mojom::HidDeviceInfo> permitted;
  for (const device::mojom::HidDeviceInfo& device :
       GetDeviceService().GetHidManager().devices()) {
    if (HasHidDevicePermission(frame, device)) {
      // The comma depends on `permitted` still lacking this device, so the entry must be extended
      // before the push below. With devices a, b and c, and b not permitted, the list reads "a,c".
      entry += (permitted.empty() ? "" : ",") + device.guid;
      permitted.push_back(device);
    }
  }
  Journal().push_back(std::move(entry));
  return permitted;
}

bool HasHidDevicePermission(RenderFrameHost* frame,
                            const device::mojom::HidDeviceInfo& device) {
  HidDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  // A missing delegate or browser context counts as no permission, which leaves
  // GetPermittedHidDevices() with an empty list in that case.
  return delegate && browser_context &&
         delegate->HasDevicePermission(
             browser_context, frame,
             url::Origin::Create(frame->GetLastCommittedURL()), device);
}

namespace {

// A registration with the delegate that lasts as long as the object: the owner of the returned
// pointer stops watching by destroying it. Arrivals and removals share one callback, told apart by
// its first argument; changes to a device and connection errors are not passed on.
class FrameHidWatch : public HidDeviceWatch, public HidDelegate::Observer {
 public:
  FrameHidWatch(HidDelegate* delegate,
                BrowserContext* browser_context,
                HidDeviceNotice notice)
      : delegate_(delegate),
        browser_context_(browser_context),
        notice_(std::move(notice)) {
    // Registered in the body, when `notice_` is already set, since the delegate may report a
    // device from this moment on.
    delegate_->AddObserver(browser_context_, this);
  }
  ~FrameHidWatch() override {
    // The client's delegate may have gone first, at shutdown.
    if (GetDelegate() == delegate_) {
      delegate_->RemoveObserver(browser_context_, this);
    }
  }

  // HidDelegate::Observer:
  void OnDeviceAdded(const device::mojom::HidDeviceInfo& device) override {
    notice_.Run(true, device);
  }
  void OnDeviceRemoved(const device::mojom::HidDeviceInfo& device) override {
    notice_.Run(false, device);
  }
  void OnDeviceChanged(const device::mojom::HidDeviceInfo&) override {}
  void OnHidManagerConnectionError() override {}

 private:
  HidDelegate* const delegate_;
  // Compared only: a context that went leaves nothing to remove from.
  BrowserContext* const browser_context_;
  HidDeviceNotice notice_;
};

}  // namespace

std::unique_ptr<HidDeviceWatch> WatchHidDevices(RenderFrameHost* frame,
                                                HidDeviceNotice notice) {
  HidDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  if (!delegate || !browser_context) {
    // Null means nothing is being watched and `notice` is dropped without being run, so callers
    // must check the result.
    return nullptr;
  }
  return std::make_unique<FrameHidWatch>(delegate, browser_context,
                                         std::move(notice));
}

void ForgetHidDevice(RenderFrameHost* frame, const std::string& guid) {
  url::Origin origin = url::Origin::Create(frame->GetLastCommittedURL());
  HidDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  if (!delegate || !browser_context) {
    return;
  }
  // The delegate needs the whole device record, so the guid is looked up among the devices now
  // listed. If none matches, nothing is revoked and no entry is made.
  for (const device::mojom::HidDeviceInfo& device :
       GetDeviceService().GetHidManager().devices()) {
    if (device.guid == guid) {
      delegate->RevokeDevicePermission(browser_context, origin, device);
      Journal().push_back("forgot " + origin.Serialize() + " " + guid);
      // Stops at the match, so the loop does not go on over the device list after the delegate has
      // acted.
      return;
    }
  }
}

#if defined(VIREO_TESTING)
std::vector<std::string> HidJournalForTesting() {
  // Returns a copy, which later entries or a reset do not change.
  return Journal();
}

void ResetHidJournalForTesting() {
  Journal().clear();
}
#endif

}  // namespace content
