/*
 * Carries one USB request from the page to the application and back. The constructor asks the
 * device context for its list; `HandleDeviceList` filters it, starts observing the context and
 * emits the selection event with a single-use answer callback. The answer comes back through
 * `OnApplicationAnswer`, and every ending goes through `Finish`, which records the grant and runs
 * the page's callback. A non-null `callback_` marks the request as still open. Context and
 * delegate are held weakly, since either may go first.
 */
#include "src/device/usb_device_picker.h"

#include <algorithm>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "src/bridge/converters/value_converters.h"
#include "src/contents/content_converter_names.h"
#include "src/contents/content_converters.h"
#include "src/device/device_names.h"
#include "src/device/session_device_event.h"
#include "src/device/usb_device_delegate.h"
#include "src/device/usb_names.h"
#include "src/session/session_wrapper.h"
#include "src/session/single_use_answer_record.h"

namespace vireo {

namespace {

using device::mojom::UsbDeviceFilter;
using device::mojom::UsbDeviceInfo;

// The answer's device id; anything else names no device.
bool ReadDeviceId(gin::Arguments* args, std::string* out) {
  v8::Local<v8::Value> value;
  if (args->GetNext(&value) && value->IsString()) {
    gin::ConvertFromV8(args->isolate(), value, out);
  }
  // True even when nothing was read, so a missing or non-string answer is not a conversion
  // failure; an empty id ends the request with no device.
  return true;
}

}  // namespace

// The frame is remembered by process and routing id because it may be gone by the time it is
// needed again. A grant is recorded for the main frame's origin, even when an embedded frame made
// the request.
UsbDevicePicker::UsbDevicePicker(content::RenderFrameHost* frame,
                                 content::UsbPickerOptions options,
                                 content::UsbDelegate::PickerCallback callback,
                                 content::WebContents* web_contents,
                                 base::WeakPtr<UsbDeviceDelegate> delegate)
    : content::WebContentsObserver(web_contents),
      options_(std::move(options)),
      callback_(std::move(callback)),
      delegate_(std::move(delegate)),
      frame_key_(frame),
      frame_process_id_(frame->GetProcess()->GetID()),
      frame_routing_id_(frame->GetRoutingID()) {
  if (content::RenderFrameHost* main = web_contents->GetPrimaryMainFrame()) {
    origin_ = url::Origin::Create(main->GetLastCommittedURL());
  }
  UsbDeviceContext* context = UsbDeviceContextFactory::GetForBrowserContext(
      web_contents->GetBrowserContext());
  if (!context) {
    // The context is shutting down: nothing to pick from.
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(&UsbDevicePicker::Finish,
                                  weak_factory_.GetWeakPtr(), nullptr));
    // The posted task lets the constructor return before the page's callback runs. If the picker
    // is destroyed first, the weak pointer cancels the task and the destructor has already
    // answered.
    return;
  }
  context_ = context->GetWeakReference();
  context->ListDevices(base::BindOnce(&UsbDevicePicker::HandleDeviceList,
                                      weak_factory_.GetWeakPtr()));
}

// Answers the page first if the request is still open, then makes sure the context keeps no
// pointer to this observer. Both steps do nothing when already done.
UsbDevicePicker::~UsbDevicePicker() {
  Finish(nullptr);
  StopObserving();
}

// May be called repeatedly: the flag allows one removal per registration, and a context that is
// already gone just has the flag cleared.
void UsbDevicePicker::StopObserving() {
  if (observing_context_ && context_) {
    context_->RemoveContextObserver(this);
  }
  observing_context_ = false;
}

content::RenderFrameHost* UsbDevicePicker::GetFrame() const {
  return content::RenderFrameHost::FromID(frame_process_id_, frame_routing_id_);
}

// An empty filter list admits every device, and exclusions win over filters: a device matching
// both lists is refused. What remains must also pass the blocklist, unless the command-line switch
// turns that off.
bool UsbDevicePicker::DeviceMatches(const UsbDeviceInfo& device) const {
  auto matches = [&](const UsbDeviceFilter& filter) {
    return device::UsbFilterMatches(filter, device);
  };
  if (!options_.filters.empty() &&
      std::none_of(options_.filters.begin(), options_.filters.end(), matches)) {
    return false;
  }
  if (std::any_of(options_.exclusion_filters.begin(),
                  options_.exclusion_filters.end(), matches)) {
    return false;
  }
  return base::CommandLine::ForCurrentProcess()->HasSwitch(
             content::kDisableUsbBlocklistSwitch) ||
         !device::UsbBlocklist::Get().IsExcluded(device);
}

void UsbDevicePicker::HandleDeviceList(std::vector<UsbDeviceInfo> devices) {
  // Observing starts before the event is emitted, so devices that come or go while the application
  // is choosing are reported.
  if (context_ && !observing_context_) {
    context_->AddContextObserver(this);
    observing_context_ = true;
  }
  content::WebContents* contents = web_contents();
  SessionWrapper* session =
      contents
          ? SessionWrapper::FromBrowserContext(contents->GetBrowserContext())
          : nullptr;
  if (!session) {
    Finish(nullptr);
    return;
  }
  // The list may end up empty; the event is emitted all the same, and the application can wait for
  // a device to be added.
  std::erase_if(devices, [&](const UsbDeviceInfo& device) {
    return !DeviceMatches(device);
  });
  // Listeners run inside the emit and may cause this picker to be destroyed, so `self` has to be
  // tested before any member is used afterwards.
  base::WeakPtr<UsbDevicePicker> self = weak_factory_.GetWeakPtr();
  bool prevented = EmitSessionEventWithDetails(
      session, usb_names::kSelectUsbDeviceEvent,
      [&](v8::Isolate* isolate, v8::Local<v8::Object> details) {
        v8::Local<v8::Array> list = v8::Array::New(isolate);
        for (size_t i = 0; i < devices.size(); ++i) {
          list->Set(isolate->GetCurrentContext(), static_cast<uint32_t>(i),
                    OrderedDictToV8(isolate, UsbDeviceToDictionary(devices[i]),
                                    kUsbDeviceMemberOrder))
              .Check();
        }
        SetDetail(isolate, details, device_names::kDeviceListKey, list);
        SetDetail(isolate, details, content_converter_names::kFrame,
                  ConvertFrameToV8(isolate, GetFrame()));
        return std::vector<v8::Local<v8::Value>>{
            SingleUseAnswerRecord<std::string>::Wrap(
                isolate,
                base::BindOnce(
                    [](base::WeakPtr<UsbDevicePicker> picker, std::string id) {
                      // An answer after the request ended is dropped.
                      if (picker) {
                        picker->OnApplicationAnswer(id);
                      }
                    },
                    self),
                std::string(), &ReadDeviceId)};
      });
  // Without a listener that prevents the default, the request ends with no device. A prevented one
  // stays open until answered. If a listener answered during the emit without preventing, `Finish`
  // finds no callback and does nothing.
  if (self && !prevented) {
    Finish(nullptr);
  }
}

void UsbDevicePicker::OnApplicationAnswer(const std::string& id) {
  // Looked up at answer time rather than in the offered list, so a device the context no longer
  // finds counts as no device. The record is copied because the callback takes ownership of what
  // it is given.
  const UsbDeviceInfo* device =
      context_ && !id.empty() ? context_->FindDevice(id) : nullptr;
  Finish(device ? std::make_unique<UsbDeviceInfo>(*device) : nullptr);
}

// The first call wins; later ones return at once. The grant comes before the answer so that the
// page's origin already holds it when the page receives the device.
void UsbDevicePicker::Finish(device::mojom::UsbDeviceInfoPtr device) {
  if (!callback_) {
    return;
  }
  if (device && context_) {
    context_->GrantDevice(origin_, *device);
  }
  StopObserving();
  // Comes last because the callback may lead to this picker's destruction, and this method touches
  // no member after it.
  std::move(callback_).Run(std::move(device));
}

void UsbDevicePicker::EmitDeviceEvent(const char* name,
                                      const UsbDeviceInfo& device) {
  content::WebContents* contents = web_contents();
  SessionWrapper* session =
      contents
          ? SessionWrapper::FromBrowserContext(contents->GetBrowserContext())
          : nullptr;
  if (!session) {
    return;
  }
  base::Value::Dict record = UsbDeviceToDictionary(device);
  EmitSessionEvent(session, name, [&](v8::Isolate* isolate) {
    return std::vector<v8::Local<v8::Value>>{
        OrderedDictToV8(isolate, record, kUsbDeviceMemberOrder),
        ConvertWebContentsToV8(isolate, contents)};
  });
}

void UsbDevicePicker::OnDeviceAdded(const UsbDeviceInfo& device) {
  if (callback_ && DeviceMatches(device)) {
    EmitDeviceEvent(usb_names::kUsbDeviceAddedEvent, device);
  }
}

// Removals are not matched against the filters, so the application may hear of a device that it
// was not offered.
void UsbDevicePicker::OnDeviceRemoved(const UsbDeviceInfo& device) {
  if (callback_) {
    EmitDeviceEvent(usb_names::kUsbDeviceRemovedEvent, device);
  }
}

// The request stays open. A later answer finds no context and so ends it with no device.
void UsbDevicePicker::OnContextShutdown() {
  StopObserving();
  context_.reset();
}

// Runs for any frame of the contents, not just the requesting one; the delegate drops a picker
// only if that frame has one. No member may be used after the call.
void UsbDevicePicker::RenderFrameDeleted(content::RenderFrameHost* frame) {
  if (delegate_) {
    // May destroy this picker.
    delegate_->DropPicker(frame);
  }
}

void UsbDevicePicker::WebContentsDestroyed() {
  if (delegate_) {
    // Destroys this picker.
    delegate_->DropPicker(const_cast<content::RenderFrameHost*>(frame_key_));
  }
}

}  // namespace vireo
