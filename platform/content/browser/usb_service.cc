/*
 * Lets a frame ask for, list, open and forget USB devices, with the decisions left to the
 * embedder's UsbDelegate. Each call looks up the delegate and the frame's browser context anew,
 * since either may be null, and acts for the origin of the frame's last committed URL. Asking and
 * listing answer through callbacks, while opening and forgetting report nothing to the caller.
 * Outcomes are noted as text in one journal shared by the process, except for a forget that finds
 * no device.
 */
#include "platform/content/public/browser/usb_service.h"

#include <iterator>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"

namespace content {

namespace {

std::vector<std::string>& Journal() {
  static base::NoDestructor<std::vector<std::string>> journal;
  return *journal;
}

UsbDelegate* GetDelegate() {
  ContentClient* client = GetContentClient();
  return client && client->browser() ? client->browser()->GetUsbDelegate()
                                     : nullptr;
}

BrowserContext* ContextOf(RenderFrameHost* frame) {
  WebContents* contents = WebContents::FromRenderFrameHost(frame);
  return contents ? contents->GetBrowserContext() : nullptr;
}

RenderFrameHost* MainFrameOf(RenderFrameHost* frame) {
  WebContents* contents = WebContents::FromRenderFrameHost(frame);
  return contents ? contents->GetPrimaryMainFrame() : nullptr;
}

url::Origin OriginOf(RenderFrameHost* frame) {
  // `frame` must not be null here, while the two lookups above only hand it on.
  return url::Origin::Create(frame->GetLastCommittedURL());
}

}  // namespace

UsbPickerOptions::UsbPickerOptions() = default;
UsbPickerOptions::UsbPickerOptions(UsbPickerOptions&&) = default;
UsbPickerOptions& UsbPickerOptions::operator=(UsbPickerOptions&&) = default;
UsbPickerOptions::~UsbPickerOptions() = default;

// The first argument of the answer is true for a request refused before any picker was shown, and
// false once the picker has answered, with or without a device.
void RequestUsbDevice(RenderFrameHost* frame,
                      UsbPickerOptions options,
                      UsbDeviceAnswer answer) {
  url::Origin origin = OriginOf(frame);
  UsbDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  RenderFrameHost* main_frame = MainFrameOf(frame);
  // The order matters: the delegate is asked only after it, the context and the main frame are
  // known to be there. The first question is about the page's main frame, the second about the
  // asking frame's own origin.
  if (!delegate || !browser_context || !main_frame ||
      !delegate->PageMayUseDevices(main_frame) ||
      !delegate->MayRequestPermission(browser_context, origin)) {
    Journal().push_back("refused " + origin.Serialize());
    // A refusal is answered before this call returns, so the caller must be ready for its callback
    // by then.
    if (answer) {
      std::move(answer).Run(true, nullptr);
    }
    return;
  }
  delegate->StartPicker(frame, std::move(options),
                        base::BindOnce(
                            [](std::string origin, UsbDeviceAnswer answer,
                               device::mojom::UsbDeviceInfoPtr device) {
                              // When the picker yields no device the entry ends with the space
                              // after the origin.
                              Journal().push_back("device " + origin + " " +
                                                  (device ? device->guid : ""));
                              if (answer) {
                                std::move(answer).Run(false, std::move(device));
                              }
                            },
                            origin.Serialize(), std::move(answer)));
}

void GetPermittedUsbDevices(RenderFrameHost* frame, UsbDevicesAnswer answer) {
  UsbDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  url::Origin origin = OriginOf(frame);
  if (!delegate || !browser_context) {
    // The same entry as for a list in which nothing was permitted: no guid after the last space.
    Journal().push_back("permitted " + origin.Serialize() + " ");
    if (answer) {
      std::move(answer).Run({});
    }
    return;
  }
  // The list may arrive after the frame has gone, so the ids are bound in place of the pointer and
  // looked up again then. The origin stays the one that asked.
  int process_id = frame->GetProcess()->GetID();
  int routing_id = frame->GetRoutingID();
  delegate->ListDevices(
      browser_context,
      base::BindOnce(
          [](int process_id, int routing_id, url::Origin origin,
             UsbDevicesAnswer answer,
             std::vector<device::mojom::UsbDeviceInfo> devices) {
            std::vector<device::mojom::UsbDeviceInfo> permitted;
            std::string entry = "permitted " + origin.Serialize() + " ";
            RenderFrameHost* frame =
                RenderFrameHost::FromID(process_id, routing_id);
            UsbDelegate* delegate = GetDelegate();
            BrowserContext* browser_context =
                frame ? ContextOf(frame) : nullptr;
            bool first = true;
            // With the frame, its context or the delegate gone by now, no device passes, and the
            // caller still gets its answer, an empty list.
            for (const device::mojom::UsbDeviceInfo& device : devices) {
              if (delegate && browser_context &&
                  delegate->IsDevicePermitted(browser_context, frame, origin,
                                              device)) {
                // Of devices a, b and c with b not permitted, the entry ends in "a,c".
                entry += (first ? "" : ",") + device.guid;
                first = false;
                permitted.push_back(device);
              }
            }
            Journal().push_back(std::move(entry));
            if (answer) {
              std::move(answer).Run(std::move(permitted));
            }
          },
          process_id, routing_id, origin, std::move(answer)));
}

void OpenUsbDevice(RenderFrameHost* frame, const std::string& guid) {
  UsbDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  url::Origin origin = OriginOf(frame);
  // Null without a delegate or a context too, so the null test below also guards the delegate call
  // that follows it.
  const device::mojom::UsbDeviceInfo* device =
      delegate && browser_context ? delegate->FindDevice(browser_context, guid)
                                  : nullptr;
  if (!device ||
      !delegate->IsDevicePermitted(browser_context, frame, origin, *device)) {
    Journal().push_back("refused " + origin.Serialize());
    return;
  }
  // The list starts with all the protected classes and goes to the delegate's filter before the
  // open, which is handed whatever the list holds by then. Opening first would leave the filter
  // without effect.
  std::vector<uint8_t> classes(std::begin(kProtectedUsbInterfaceClasses),
                               std::end(kProtectedUsbInterfaceClasses));
  delegate->FilterProtectedClasses(browser_context, origin, frame, classes);
  delegate->OpenDevice(browser_context, guid, classes);
  Journal().push_back("opened " + origin.Serialize() + " " + guid);
}

void ForgetUsbDevice(RenderFrameHost* frame, const std::string& guid) {
  UsbDelegate* delegate = GetDelegate();
  BrowserContext* browser_context = ContextOf(frame);
  // Only the device has to be known. Unlike in OpenUsbDevice, the grant is not checked before it
  // is given up.
  const device::mojom::UsbDeviceInfo* device =
      delegate && browser_context ? delegate->FindDevice(browser_context, guid)
                                  : nullptr;
  if (!device) {
    return;
  }
  // The record goes with its grant's revocation only if the device goes.
  device::mojom::UsbDeviceInfo copy = *device;
  url::Origin origin = OriginOf(frame);
  delegate->ForgetDeviceForOrigin(browser_context, origin, copy);
  Journal().push_back("forgot " + origin.Serialize() + " " + guid);
}

#if defined(VIREO_TESTING)
std::vector<std::string> UsbJournalForTesting() {
  return Journal();
}
#endif

}  // namespace content
