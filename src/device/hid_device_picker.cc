/*
 * Carries one page request for HID devices from the first listing to a single reply. Devices from
 * the registry are filtered, grouped into items by HidItemId and offered to the application in a
 * session event, whose callback names the chosen item. Devices that come or go meanwhile update
 * items_ and shown_item_ids_ together and are announced with events of their own. Replying
 * consumes callback_, so a set callback_ means the request is still open. Event listeners and the
 * reply itself can lead to the picker's destruction, so code that follows either must not touch
 * members without a check.
 */
#include "src/device/hid_device_picker.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "src/bridge/method_binding.h"
#include "src/browser/browser_context_names.h"
#include "src/contents/content_converter_names.h"
#include "src/contents/content_converters.h"
#include "src/device/app_hid_delegate.h"
#include "src/device/device_names.h"
#include "src/device/hid_device_record.h"
#include "src/device/session_device_event.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace {

using device::mojom::HidCollectionInfo;
using device::mojom::HidDeviceFilter;
using device::mojom::HidDeviceInfo;

// The console's info level.
constexpr int32_t kInfoLevel = 1;

// Only the device's top-level collections are searched, not their children. Without a usage, a
// collection on the right page is enough.
bool HasCollection(const HidDeviceInfo& device,
                   uint16_t usage_page,
                   std::optional<uint16_t> usage) {
  return std::any_of(device.collections.begin(), device.collections.end(),
                     [&](const HidCollectionInfo& collection) {
                       return collection.usage.usage_page == usage_page &&
                              (!usage || collection.usage.usage == *usage);
                     });
}

}  // namespace

// The parts that are set must all hold. A product id is compared only beside a vendor id, and a
// usage only beside a usage page, where one collection must have both. With vendor_id 0x1234 and
// usage_page 1, a device of that vendor passes if some collection is on page 1, whatever its
// product id. A filter with nothing set matches every device.
bool HidFilterMatches(const HidDeviceFilter& filter,
                      const HidDeviceInfo& device) {
  if (filter.vendor_id) {
    if (device.vendor_id != *filter.vendor_id) {
      return false;
    }
    if (filter.product_id && device.product_id != *filter.product_id) {
      return false;
    }
  }
  if (filter.usage_page &&
      !HasCollection(device, *filter.usage_page, filter.usage)) {
    return false;
  }
  return true;
}

HidDevicePicker::HidDevicePicker(content::RenderFrameHost* frame,
                                 std::vector<HidDeviceFilter> filters,
                                 std::vector<HidDeviceFilter> exclusion_filters,
                                 content::HidDelegate::ChooserCallback callback,
                                 content::WebContents* web_contents,
                                 base::WeakPtr<AppHidDelegate> delegate)
    : content::WebContentsObserver(web_contents),
      filters_(std::move(filters)),
      exclusion_filters_(std::move(exclusion_filters)),
      callback_(std::move(callback)),
      delegate_(std::move(delegate)),
      frame_key_(frame),
      frame_process_id_(frame->GetProcess()->GetID()),
      frame_routing_id_(frame->GetRoutingID()) {
  if (content::RenderFrameHost* main = web_contents->GetPrimaryMainFrame()) {
    embedding_origin_ = url::Origin::Create(main->GetLastCommittedURL());
  }
  HidDeviceRegistry* registry = HidDeviceRegistryFactory::GetForBrowserContext(
      web_contents->GetBrowserContext());
  // The callback runs inside the constructor here, so the caller receives a picker whose request
  // is already closed.
  if (!registry) {
    // No registry, no devices to ask for.
    Answer({});
    return;
  }
  registry_ = registry->GetWeakReference();
  // Observing starts before the list is requested, so a device connected in between is not missed.
  // One that arrives both ways is merged by guid in AddItem.
  registry->AddDeviceObserver(this);
  observing_registry_ = true;
  // The weak pointer drops a list that arrives after the picker is gone.
  registry->GetDevices(base::BindOnce(&HidDevicePicker::OnDeviceList,
                                      weak_factory_.GetWeakPtr()));
}

HidDevicePicker::~HidDevicePicker() {
  // Dropping the callback without running it would leave the request with no reply.
  if (callback_) {
    std::move(callback_).Run({});
  }
  // The registry must not keep a pointer to a destroyed observer. After an Answer this does
  // nothing.
  StopObservingRegistry();
}

// Can be called repeatedly: the flag allows one removal for the one registration, and the weak
// registry_ covers a registry that has already gone.
void HidDevicePicker::StopObservingRegistry() {
  if (observing_registry_ && registry_) {
    registry_->RemoveDeviceObserver(this);
  }
  observing_registry_ = false;
}

// Looked up by its ids at each use, because the frame can go away while the request is open; the
// result is then null.
content::RenderFrameHost* HidDevicePicker::GetFrame() const {
  return content::RenderFrameHost::FromID(frame_process_id_, frame_routing_id_);
}

void HidDevicePicker::WriteToConsole(const char* format,
                                     const HidDeviceInfo& device) {
  content::RenderFrameHost* frame = GetFrame();
  if (!frame) {
    return;
  }
  // The first call only measures. The string gets one extra character for the terminator, which
  // pop_back removes again; a formatting error (negative size) ends as an empty message.
  int size =
      std::snprintf(nullptr, 0, format, device.vendor_id, device.product_id,
                    device.product_name.c_str(), device.serial_number.c_str());
  std::string line(static_cast<size_t>(std::max(size, 0)) + 1, '\0');
  std::snprintf(line.data(), line.size(), format, device.vendor_id,
                device.product_id, device.product_name.c_str(),
                device.serial_number.c_str());
  line.pop_back();
  frame->AddMessageToConsole(kInfoLevel, line);
}

// A device with a FIDO collection is decided by the switch or the origin's privilege alone, and
// its blocklist flag is not read. Both kinds of refusal are explained in the console, while a
// mismatch with the page's own filters stays silent.
bool HidDevicePicker::ShouldShowDevice(const HidDeviceInfo& device) {
  if (HasCollection(device, device_names::kFidoUsagePage, std::nullopt)) {
    bool allowed =
        base::CommandLine::ForCurrentProcess()->HasSwitch(
            content::kDisableHidBlocklistSwitch) ||
        (registry_ && registry_->IsFidoAllowedForOrigin(embedding_origin_));
    if (!allowed) {
      WriteToConsole(device_names::kFidoHiddenFormat, device);
      return false;
    }
  } else if (device.is_excluded_by_blocklist) {
    WriteToConsole(device_names::kBlocklistHiddenFormat, device);
    return false;
  }
  // An empty filter list accepts every device; otherwise one matching filter is enough.
  if (!filters_.empty() && std::none_of(filters_.begin(), filters_.end(),
                                        [&](const HidDeviceFilter& filter) {
                                          return HidFilterMatches(filter,
                                                                  device);
                                        })) {
    return false;
  }
  return std::none_of(exclusion_filters_.begin(), exclusion_filters_.end(),
                      [&](const HidDeviceFilter& filter) {
                        return HidFilterMatches(filter, device);
                      });
}

// Interfaces with the same item id share one entry, and a guid already known has its record
// replaced instead of doubled. If interfaces A and B both have physical id P, adding A returns
// true and adding B returns false, leaving items_[P] = {A, B} and P listed once.
bool HidDevicePicker::AddItem(const HidDeviceInfo& device) {
  std::string id = HidItemId(device);
  auto [item, added] = items_.try_emplace(id);
  auto& records = item->second;
  auto same = std::find_if(
      records.begin(), records.end(),
      [&](const HidDeviceInfo& known) { return known.guid == device.guid; });
  if (same != records.end()) {
    *same = device;
  } else {
    records.push_back(device);
  }
  if (added) {
    shown_item_ids_.push_back(id);
  }
  return added;
}

void HidDevicePicker::OnDeviceList(std::vector<HidDeviceInfo> devices) {
  for (const HidDeviceInfo& device : devices) {
    if (ShouldShowDevice(device)) {
      AddItem(device);
    }
  }
  content::WebContents* contents = web_contents();
  SessionWrapper* session =
      contents
          ? SessionWrapper::FromBrowserContext(contents->GetBrowserContext())
          : nullptr;
  if (!session) {
    Answer({});
    return;
  }
  std::vector<HidDeviceInfo> offered;
  // The first interface stands for the whole item. front() relies on every shown id having at
  // least one record, which OnDeviceRemoved preserves.
  for (const std::string& id : shown_item_ids_) {
    offered.push_back(items_[id].front());
  }
  // A listener may answer before the emit call returns, and that can destroy the picker, so the
  // weak pointer is taken beforehand.
  base::WeakPtr<HidDevicePicker> self = weak_factory_.GetWeakPtr();
  bool prevented = EmitSessionEventWithDetails(
      session, device_names::kSelectHidDeviceEvent,
      [&](v8::Isolate* isolate, v8::Local<v8::Object> details) {
        // A failed conversion gives an empty handle, which must not be stored as a member, so the
        // application sees an empty array.
        v8::Local<v8::Value> list =
            HidDeviceListToScriptArray(isolate, offered);
        SetDetail(
            isolate, details, device_names::kDeviceListKey,
            list.IsEmpty() ? v8::Array::New(isolate).As<v8::Value>() : list);
        SetDetail(isolate, details, content_converter_names::kFrame,
                  ConvertFrameToV8(isolate, GetFrame()));
        return std::vector<v8::Local<v8::Value>>{
            CreateFunctionFromNativeCallback(
                isolate,
                base::BindRepeating(
                    [](base::WeakPtr<HidDevicePicker> picker,
                       gin::Arguments* args) {
                      // An answer after the request ended is dropped.
                      if (picker) {
                        picker->OnApplicationAnswer(args);
                      }
                    },
                    self),
                NativeFunctionUse::kOnce)};
      });
  // Unless a listener prevents the default, the request ends with no device. If a listener has
  // already answered, Answer finds callback_ spent and does nothing.
  if (self && !prevented) {
    Answer({});
  }
}

// A missing argument, a value that is not a string and an unknown id all count as choosing
// nothing. An item whose last interface was unplugged during the choice is unknown too.
void HidDevicePicker::OnApplicationAnswer(gin::Arguments* args) {
  std::string id;
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || !value->IsString() ||
      !gin::ConvertFromV8(args->isolate(), value, &id)) {
    Answer({});
    return;
  }
  auto item = items_.find(id);
  if (item == items_.end()) {
    Answer({});
    return;
  }
  std::vector<HidDeviceInfo> chosen = item->second;
  if (registry_) {
    // Each interface of the item is granted and returned, not just the one whose record was
    // offered.
    for (const HidDeviceInfo& device : chosen) {
      registry_->GrantDevicePermission(embedding_origin_, device);
    }
  }
  Answer(std::move(chosen));
}

void HidDevicePicker::Answer(std::vector<HidDeviceInfo> devices) {
  if (!callback_) {
    return;
  }
  // Observation stops first, because running the callback may destroy the picker; no member is
  // used after it.
  StopObservingRegistry();
  std::move(callback_).Run(std::move(devices));
}

void HidDevicePicker::OnDeviceAdded(const HidDeviceInfo& device) {
  // The order of the tests matters: AddItem may run only for a device that passed the filters. It
  // returns false for a further interface of a shown item, which is recorded without a second
  // event.
  if (!callback_ || !ShouldShowDevice(device) || !AddItem(device)) {
    return;
  }
  content::WebContents* contents = web_contents();
  SessionWrapper* session =
      contents
          ? SessionWrapper::FromBrowserContext(contents->GetBrowserContext())
          : nullptr;
  if (!session) {
    return;
  }
  HidDeviceInfo copy = device;
  EmitSessionEventWithDetails(
      session, device_names::kHidDeviceAddedEvent,
      [&](v8::Isolate* isolate, v8::Local<v8::Object> details) {
        SetDetail(isolate, details, browser_context_names::kDeviceKey,
                  HidDeviceToScriptObject(isolate, copy));
        SetDetail(isolate, details, content_converter_names::kFrame,
                  ConvertFrameToV8(isolate, GetFrame()));
        return std::vector<v8::Local<v8::Value>>();
      });
}

// The event goes out for each interface removed, but the item stays until its last one goes. With
// P = {A, B}, removing A leaves P on offer with B; removing B then drops P.
void HidDevicePicker::OnDeviceRemoved(const HidDeviceInfo& device) {
  std::string id = HidItemId(device);
  auto shown = std::find(shown_item_ids_.begin(), shown_item_ids_.end(), id);
  if (shown == shown_item_ids_.end()) {
    return;
  }
  base::WeakPtr<HidDevicePicker> self = weak_factory_.GetWeakPtr();
  content::WebContents* contents = web_contents();
  if (SessionWrapper* session = contents ? SessionWrapper::FromBrowserContext(
                                               contents->GetBrowserContext())
                                         : nullptr) {
    HidDeviceInfo copy = device;
    EmitSessionEventWithDetails(
        session, device_names::kHidDeviceRemovedEvent,
        [&](v8::Isolate* isolate, v8::Local<v8::Object> details) {
          SetDetail(isolate, details, browser_context_names::kDeviceKey,
                    HidDeviceToScriptObject(isolate, copy));
          SetDetail(isolate, details, content_converter_names::kFrame,
                    ConvertFrameToV8(isolate, GetFrame()));
          return std::vector<v8::Local<v8::Value>>();
        });
  }
  // A listener may have ended the request, and the delegate the picker.
  if (!self) {
    return;
  }
  // Searched for after the event, as an iterator taken earlier could have been invalidated by a
  // listener.
  auto item = items_.find(id);
  if (item == items_.end()) {
    return;
  }
  std::erase_if(item->second, [&](const HidDeviceInfo& known) {
    return known.guid == device.guid;
  });
  // Both containers lose the id together, so no shown id is left without records.
  if (item->second.empty()) {
    items_.erase(item);
    std::erase(shown_item_ids_, id);
  }
}

// Unregistering needs registry_, so it comes before the reset. The request stays open, but a later
// choice records no grant.
void HidDevicePicker::OnRegistryShutdown() {
  StopObservingRegistry();
  registry_.reset();
}

// Called for any frame of the contents, not just the requesting one, so the frame is passed on for
// the delegate to match.
void HidDevicePicker::RenderFrameDeleted(content::RenderFrameHost* frame) {
  if (delegate_) {
    // May destroy this picker.
    delegate_->OnPickerGone(frame);
  }
}

// The frame may no longer exist, so its stored pointer serves purely as the delegate's key. The
// cast only fits the parameter type.
void HidDevicePicker::WebContentsDestroyed() {
  if (delegate_) {
    // Destroys this picker.
    delegate_->OnPickerGone(const_cast<content::RenderFrameHost*>(frame_key_));
  }
}

}  // namespace vireo
