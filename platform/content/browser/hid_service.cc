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

std::vector<std::string>& Journal() {
  static base::NoDestructor<std::vector<std::string>> journal;
  return *journal;
}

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
    std::vector<device::mojom::HidDeviceFilter> exclusion_filters) {
  std::string origin =
      url::Origin::Create(frame->GetLastCommittedURL()).Serialize();
  HidDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  if (!delegate || !browser_context ||
      !delegate->CanRequestDevicePermission(
          browser_context, url::Origin::Create(frame->GetLastCommittedURL()))) {
    Journal().push_back("refused " + origin);
    return;
  }
  // The engine keeps no chooser of the embedder's: the callback is the
  // request's only end.
  delegate->RunChooser(
      frame, std::move(filters), std::move(exclusion_filters),
      base::BindOnce(
          [](std::string origin,
             std::vector<device::mojom::HidDeviceInfo> devices) {
            std::string entry = "devices " + origin + " ";
            for (size_t i = 0; i < devices.size(); ++i) {
              entry += (i ? "," : "") + devices[i].guid;
            }
            Journal().push_back(std::move(entry));
          },
          origin));
}

void GetPermittedHidDevices(RenderFrameHost* frame) {
  url::Origin origin = url::Origin::Create(frame->GetLastCommittedURL());
  HidDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  std::string entry = "permitted " + origin.Serialize() + " ";
  bool first = true;
  if (delegate && browser_context) {
    for (const device::mojom::HidDeviceInfo& device :
         GetDeviceService().GetHidManager().devices()) {
      if (delegate->HasDevicePermission(browser_context, frame, origin,
                                        device)) {
        entry += (first ? "" : ",") + device.guid;
        first = false;
      }
    }
  }
  Journal().push_back(std::move(entry));
}

void ForgetHidDevice(RenderFrameHost* frame, const std::string& guid) {
  url::Origin origin = url::Origin::Create(frame->GetLastCommittedURL());
  HidDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  if (!delegate || !browser_context) {
    return;
  }
  for (const device::mojom::HidDeviceInfo& device :
       GetDeviceService().GetHidManager().devices()) {
    if (device.guid == guid) {
      delegate->RevokeDevicePermission(browser_context, origin, device);
      Journal().push_back("forgot " + origin.Serialize() + " " + guid);
      return;
    }
  }
}

#if defined(VIREO_TESTING)
std::vector<std::string> HidJournalForTesting() {
  return Journal();
}

void ResetHidJournalForTesting() {
  Journal().clear();
}
#endif

}  // namespace content
