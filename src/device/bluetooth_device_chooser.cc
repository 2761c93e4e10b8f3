/*
 * Collects the Bluetooth devices the engine reports and offers them to the application, then turns
 * its answer into one of the engine's chooser events. Each accepted device or change of discovery
 * state goes through `EmitDeviceList`, which sends the whole list again with a fresh answer
 * function. An answer comes back through `OnAnswer` to the engine's handler. If discovery goes
 * idle and the application did not prevent the default, `ShowDiscoveryState` decides by itself.
 */
#include "src/device/bluetooth_device_chooser.h"

#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/browser/browser_context_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/device/bluetooth_names.h"

namespace vireo {

BluetoothDeviceChooser::BluetoothDeviceChooser(WebContentsWrapper* contents,
                                               EventHandler event_handler)
    : event_handler_(std::move(event_handler)) {
  // With no contents the weak pointer stays null, and `EmitDeviceList` then reports false without
  // emitting.
  if (contents) {
    contents_ = contents->GetWeakPtr();
  }
}

BluetoothDeviceChooser::~BluetoothDeviceChooser() {
  event_handler_.Reset();
  // Script may keep answer functions after this object is gone; from here on they find a null
  // chooser.
  weak_factory_.InvalidateWeakPtrs();
}

void BluetoothDeviceChooser::SetAdapterPresence(AdapterPresence presence) {
  switch (presence) {
    case AdapterPresence::kPoweredOn:
      // Nothing sets this back to false, so a later power-off does not undo it.
      adapter_ = true;
      break;
    case AdapterPresence::kUnauthorized:
      event_handler_.Run(Event::kDeniedPermission, std::string());
      break;
    case AdapterPresence::kAbsent:
      event_handler_.Run(Event::kCancelled, std::string());
      break;
    case AdapterPresence::kPoweredOff:
      // Discovery starts once the adapter is powered.
      break;
  }
}

void BluetoothDeviceChooser::ShowDiscoveryState(DiscoveryState state) {
  if (state == DiscoveryState::kFailedToStart) {
    hold_ = false;
    event_handler_.Run(Event::kCancelled, std::string());
    return;
  }
  if (state == DiscoveryState::kDiscovering) {
    // Once the adapter has been powered on, successive discovering notices alternate the flag:
    // from false the first gives true, the second false. Without the adapter it stays false. While
    // it is true, `AddOrUpdateDevice` ignores devices.
    hold_ = adapter_ && !hold_;
  } else {
    hold_ = false;
  }
  // Emitting runs application code, which may answer at once and lead to this object's
  // destruction. The weak pointer must be tested before any member is read again.
  base::WeakPtr<BluetoothDeviceChooser> self = weak_factory_.GetWeakPtr();
  bool prevented = EmitDeviceList();
  if (!self || state != DiscoveryState::kIdle || prevented) {
    return;
  }
  if (!devices_.empty()) {
    // The map is sorted by id, so this is the lowest id, not the first device found: of "b" and
    // then "a", "a" is selected.
    event_handler_.Run(Event::kSelected, devices_.begin()->first);
  } else {
    event_handler_.Run(Event::kCancelled, std::string());
  }
}

void BluetoothDeviceChooser::AddOrUpdateDevice(
    const std::string& device_id,
    bool should_update_name,
    const std::u16string& device_name) {
  if (hold_) {
    return;
  }
  // `try_emplace` leaves a known device's name alone. A repeated id therefore emits only when
  // `should_update_name` is set, even if the new name equals the old one.
  auto [known, inserted] = devices_.try_emplace(device_id, device_name);
  if (inserted) {
    EmitDeviceList();
  } else if (should_update_name) {
    known->second = device_name;
    EmitDeviceList();
  }
}

bool BluetoothDeviceChooser::EmitDeviceList() {
  WebContentsWrapper* contents = contents_.get();
  if (!contents) {
    return false;
  }
  v8::Isolate* isolate = GetMainIsolate();
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper =
      contents->EnsureWrapper(isolate, &WebContentsWrapper::kWrapperInfo);
  // False here counts as not prevented, so an idle state still gets its default choice.
  if (wrapper.IsEmpty()) {
    return false;
  }
  v8::Local<v8::Context> context = wrapper->GetCreationContextChecked();
  // The context must be entered before the array and objects below are created, since they belong
  // to the current context.
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Array> list = v8::Array::New(isolate);
  uint32_t index = 0;
  for (const auto& [id, name] : devices_) {
    v8::Local<v8::Object> device = v8::Object::New(isolate);
    device
        ->CreateDataProperty(
            context, gin::StringToV8(isolate, bluetooth_names::kDeviceNameKey),
            gin::StringToV8(isolate, base::UTF16ToUTF8(name)))
        .Check();
    device
        ->CreateDataProperty(
            context,
            gin::StringToV8(isolate, browser_context_names::kDeviceIdKey),
            gin::StringToV8(isolate, id))
        .Check();
    list->Set(context, index++, device).Check();
  }
  // Each emission makes its own function, and all of them stay usable while the chooser lives
  // because the callback is repeating.
  v8::Local<v8::Function> answer = CreateFunctionFromNativeCallback(
      isolate, base::BindRepeating(
                   [](base::WeakPtr<BluetoothDeviceChooser> chooser,
                      gin::Arguments* args) {
                     v8::Local<v8::Value> value;
                     std::string id;
                     // A missing or non-string argument is ignored and leaves the request open;
                     // cancelling takes an empty string.
                     if (!chooser || !args->GetNext(&value) ||
                         !value->IsString() ||
                         !gin::ConvertFromV8(args->isolate(), value, &id)) {
                       return;
                     }
                     chooser->OnAnswer(id);
                   },
                   weak_factory_.GetWeakPtr()));
  const v8::Local<v8::Value> values[] = {list, answer};
  return contents->EmitWithArgs(bluetooth_names::kSelectBluetoothDeviceEvent,
                                values);
}

void BluetoothDeviceChooser::OnAnswer(const std::string& device_id) {
  if (!event_handler_) {
    return;
  }
  if (device_id.empty()) {
    event_handler_.Run(Event::kCancelled, std::string());
  } else {
    event_handler_.Run(Event::kSelected, device_id);
  }
}

std::unique_ptr<content::BluetoothChooser> CreateBluetoothDeviceChooser(
    WebContentsWrapper* contents,
    content::BluetoothChooser::EventHandler event_handler) {
  return std::make_unique<BluetoothDeviceChooser>(contents,
                                                  std::move(event_handler));
}

}  // namespace vireo
