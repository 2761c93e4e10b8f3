/*
 * Runs one serial port request from enumeration to answer. A posted GetPorts fetches the Bluetooth
 * adapter first if the request needs it, then the port list; OnPortList filters and sorts that
 * list and offers it to the session's listeners. While they decide, port and adapter observers
 * keep the candidates current, and the chosen id comes back through OnPortSelected. All outcomes
 * meet in the single-use callback_: once it has run it is empty, which is how the other methods
 * tell that the request is over. Listeners and the callback may destroy the chooser, so code that
 * goes on after them checks a weak pointer.
 */
#include "src/device/serial_port_chooser.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "src/bridge/converters/value_converters.h"
#include "src/contents/content_converters.h"
#include "src/device/device_chooser_delegate.h"
#include "src/device/serial_names.h"
#include "src/device/session_device_event.h"
#include "src/session/session_wrapper.h"
#include "src/session/single_use_answer_record.h"

namespace vireo {

namespace {

using blink::mojom::SerialPortFilter;
using device::mojom::SerialPortInfo;

// The console's info level.
constexpr int32_t kInfoLevel = 1;

// A port without a service class is not a Bluetooth one and passes. The ids are compared as exact
// strings, so an allowed id in another letter case does not match.
bool PassesBluetoothRule(const SerialPortInfo& port,
                         const std::vector<std::string>& allowed_ids) {
  if (!port.bluetooth_service_class_id) {
    return true;
  }
  const std::string& id = *port.bluetooth_service_class_id;
  return id == device::kSerialPortProfileUuid ||
         std::find(allowed_ids.begin(), allowed_ids.end(), id) !=
             allowed_ids.end();
}

bool FilterMatches(const SerialPortFilter& filter, const SerialPortInfo& port) {
  // A Bluetooth filter is decided by the service class alone; any vendor or product id in it is
  // not looked at.
  if (filter.bluetooth_service_class_id) {
    return port.bluetooth_service_class_id &&
           *port.bluetooth_service_class_id ==
               *filter.bluetooth_service_class_id;
  }
  // A field missing from the filter matches everything, but a field missing from the port matches
  // no filter that names it. A filter with vendor 1027 and no product takes every product of that
  // vendor, and rejects a port that reports no vendor.
  if (filter.vendor_id &&
      (!port.vendor_id || *port.vendor_id != *filter.vendor_id)) {
    return false;
  }
  return !filter.product_id ||
         (port.product_id && *port.product_id == *filter.product_id);
}

// For the path /dev/ttyUSB0 this gives ttyUSB0.
std::u16string BaseNameOf(const SerialPortInfo& port) {
  return base::UTF8ToUTF16(base::FilePath(port.path).BaseName().value());
}

// Holds the seven keys PortToScriptRecord can set and goes with its record to OrderedDictToV8 in
// each event. Keep the two in step when a member is added.
constexpr const char* kPortMemberOrder[] = {
    serial_names::kPortIdKey,           serial_names::kPortNameKey,
    serial_names::kDisplayNameKey,      serial_names::kVendorIdKey,
    serial_names::kProductIdKey,        serial_names::kSerialNumberKey,
    serial_names::kDeviceInstanceIdKey,
};

base::Value::Dict PortToScriptRecord(const SerialPortInfo& port) {
  // An empty text counts as absent, so listeners find the member missing rather than blank.
  auto has_text = [](const std::optional<std::string>& text) {
    return text && !text->empty();
  };
  base::Value::Dict record;
  record.Set(serial_names::kPortIdKey, port.token.ToString());
  record.Set(serial_names::kPortNameKey,
             base::FilePath(port.path).BaseName().value());
  if (has_text(port.display_name)) {
    record.Set(serial_names::kDisplayNameKey, *port.display_name);
  }
  if (port.vendor_id) {
    // Ids go out as decimal strings: 0x0403 becomes "1027". Only presence is tested, so an id of 0
    // is still reported.
    record.Set(serial_names::kVendorIdKey, std::to_string(*port.vendor_id));
  }
  if (port.product_id) {
    record.Set(serial_names::kProductIdKey, std::to_string(*port.product_id));
  }
  if (has_text(port.serial_number)) {
    record.Set(serial_names::kSerialNumberKey, *port.serial_number);
  }
  if (!port.device_instance_id.empty()) {
    record.Set(serial_names::kDeviceInstanceIdKey, port.device_instance_id);
  }
  return record;
}

// The answer's port id; a non-string throws and leaves the answer open.
bool ReadPortId(gin::Arguments* args, std::string* out) {
  v8::Local<v8::Value> value;
  // An empty string is accepted here; OnPortSelected then takes it as choosing no port.
  if (!args->GetNext(&value) || !value->IsString() ||
      !gin::ConvertFromV8(args->isolate(), value, out)) {
    args->ThrowTypeError("The port id must be a string.");
    return false;
  }
  return true;
}

std::string Format(const char* format,
                   const std::string& a,
                   const std::string& b) {
  // The first call only measures. For a text of 5 characters it returns 5, the buffer gets 6 to
  // hold the terminating null that snprintf writes, and pop_back removes that one again. A
  // negative result, meaning a formatting error, counts as 0 and yields an empty line.
  int size = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
  std::string line(static_cast<size_t>(std::max(size, 0)) + 1, '\0');
  std::snprintf(line.data(), line.size(), format, a.c_str(), b.c_str());
  line.pop_back();
  return line;
}

std::string Format(const char* format,
                   int vendor,
                   int product,
                   const std::string& a,
                   const std::string& b) {
  // Measures and then writes as the overload above does; both calls must pass the same arguments,
  // or the measured size no longer fits.
  int size =
      std::snprintf(nullptr, 0, format, vendor, product, a.c_str(), b.c_str());
  std::string line(static_cast<size_t>(std::max(size, 0)) + 1, '\0');
  std::snprintf(line.data(), line.size(), format, vendor, product, a.c_str(),
                b.c_str());
  line.pop_back();
  return line;
}

}  // namespace

bool SerialPortMatchesRequest(const SerialPortInfo& port,
                              const std::vector<SerialPortFilter>& filters,
                              const std::vector<std::string>& allowed_ids) {
  // any_of over no filters would be false and hide all ports, whereas a request without filters
  // means any port the Bluetooth rule lets through.
  if (filters.empty()) {
    return PassesBluetoothRule(port, allowed_ids);
  }
  return std::any_of(filters.begin(), filters.end(),
                     [&](const SerialPortFilter& filter) {
                       // A matching filter does not lift the Bluetooth rule: a filter naming a
                       // service class outside allowed_ids still finds nothing, unless it is the
                       // serial-port profile's.
                       return FilterMatches(filter, port) &&
                              PassesBluetoothRule(port, allowed_ids);
                     });
}

void SortPortsByName(std::vector<SerialPortInfo>& ports) {
  // Ports with equal base names keep the order in which they were listed. The comparison is by
  // character and not by number, so ttyS10 comes before ttyS2.
  std::stable_sort(ports.begin(), ports.end(),
                   [](const SerialPortInfo& a, const SerialPortInfo& b) {
                     return BaseNameOf(a) < BaseNameOf(b);
                   });
}

SerialPortChooser::SerialPortChooser(
    content::RenderFrameHost* frame,
    std::vector<SerialPortFilter> filters,
    std::vector<std::string> allowed_ids,
    content::SerialDelegate::ChooserCallback callback,
    content::WebContents* web_contents,
    base::WeakPtr<DeviceChooserDelegate> delegate)
    : content::WebContentsObserver(web_contents),
      web_contents_(web_contents->GetWeakPtr()),
      filters_(std::move(filters)),
      allowed_ids_(std::move(allowed_ids)),
      callback_(std::move(callback)),
      frame_process_id_(frame->GetProcess()->GetID()),
      frame_routing_id_(frame->GetRoutingID()),
      delegate_(std::move(delegate)),
      frame_key_(frame) {
  if (content::RenderFrameHost* main = web_contents->GetPrimaryMainFrame()) {
    // Grants are made to the main frame's origin as it stands now, even when the request comes
    // from a subframe or the page navigates later.
    origin_ = url::Origin::Create(main->GetLastCommittedURL());
  }
  if (SerialPortContext* context = SerialPortContext::FromBrowserContext(
          web_contents->GetBrowserContext())) {
    context_ = context->GetWeakPointer();
    context->AddPortObserver(this);
    observing_context_ = true;
  }
  // Posted, so neither the event nor an answer can come out of the constructor. The weak pointer
  // cancels the task if the chooser is gone by then.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&SerialPortChooser::GetPorts, weak_factory_.GetWeakPtr()));
}

SerialPortChooser::~SerialPortChooser() {
  StopObserving();
  // Still set only when the request is unanswered; the page then gets no port instead of waiting
  // for ever.
  if (callback_) {
    std::move(callback_).Run(nullptr);
  }
}

// May run repeatedly, as Answer and the destructor both call it: the flags show what is still
// registered, and the weak pointers skip a context or adapter that has died first.
void SerialPortChooser::StopObserving() {
  if (observing_context_ && context_) {
    context_->RemovePortObserver(this);
  }
  observing_context_ = false;
  if (observing_adapter_ && adapter_) {
    adapter_->RemoveObserver(this);
  }
  observing_adapter_ = false;
}

// Looks the frame up by its ids each time, because the request can outlast it; frame_key_ may
// dangle and serves for comparison only.
content::RenderFrameHost* SerialPortChooser::GetFrame() const {
  return content::RenderFrameHost::FromID(frame_process_id_, frame_routing_id_);
}

void SerialPortChooser::GetPorts() {
  bool all_bluetooth =
      !filters_.empty() &&
      std::all_of(filters_.begin(), filters_.end(),
                  [](const SerialPortFilter& filter) {
                    return filter.bluetooth_service_class_id.has_value();
                  });
  // The adapter is needed only if every filter names a service class and the page listed allowed
  // ids. One USB filter among them is enough to go straight to the ports. OnAdapter calls back in
  // here with adapter_ set, which makes this test fail and lets the enumeration proceed.
  if (!allowed_ids_.empty() && all_bluetooth && !adapter_) {
    device::BluetoothAdapter::GetAdapter(base::BindOnce(
        &SerialPortChooser::OnAdapter, weak_factory_.GetWeakPtr()));
    return;
  }
  if (!context_) {
    // The context is shutting down: no ports to offer.
    Answer(nullptr);
    return;
  }
  context_->GetPortManager()->GetDevices(base::BindOnce(
      &SerialPortChooser::OnPortList, weak_factory_.GetWeakPtr()));
}

void SerialPortChooser::OnAdapter(
    base::WeakPtr<device::BluetoothAdapter> adapter) {
  if (observing_adapter_ && adapter_) {
    adapter_->RemoveObserver(this);
  }
  observing_adapter_ = false;
  adapter_ = adapter;
  if (!adapter_) {
    // Only Bluetooth ports were asked for, and there is no adapter.
    Answer(nullptr);
    return;
  }
  // Observed before the ports are fetched, so a power change during the enumeration is noticed.
  adapter_->AddObserver(this);
  observing_adapter_ = true;
  GetPorts();
}

void SerialPortChooser::AdapterPoweredChanged(
    device::BluetoothAdapter* /*adapter*/,
    bool powered) {
  // Switching on lists the ports anew, and OnPortList then sends a fresh select event with the new
  // candidates. Switching off changes nothing here; lost ports are reported through OnPortRemoved.
  if (powered) {
    GetPorts();
  }
}

bool SerialPortChooser::ShouldShowPort(const SerialPortInfo& port) {
  // The blocklist comes first, so a blocked port is reported on the page's console even if the
  // filters would have left it out. A port with neither both USB ids nor a service class is held
  // back without a line.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(
          content::kDisableSerialBlocklistSwitch) &&
      device::SerialBlocklist::Get().IsExcluded(port)) {
    if (content::RenderFrameHost* frame = GetFrame()) {
      std::string name = port.display_name.value_or(std::string());
      if (port.vendor_id && port.product_id) {
        frame->AddMessageToConsole(
            kInfoLevel, Format(serial_names::kBlockedUsbPortFormat,
                               *port.vendor_id, *port.product_id, name,
                               port.serial_number.value_or(std::string())));
      } else if (port.bluetooth_service_class_id) {
        frame->AddMessageToConsole(
            kInfoLevel, Format(serial_names::kBlockedBluetoothPortFormat,
                               *port.bluetooth_service_class_id, name));
      }
    }
    return false;
  }
  return SerialPortMatchesRequest(port, filters_, allowed_ids_);
}

void SerialPortChooser::OnPortList(std::vector<SerialPortInfo> ports) {
  // The request may have been answered while the list was on its way.
  if (!callback_) {
    return;
  }
  if (context_) {
    // Must come before the loop below, which moves records out of the list and would leave the
    // cache with emptied ones.
    context_->CachePorts(ports);
  }
  // A second enumeration, as after the adapter is switched on, replaces the earlier offer instead
  // of adding to it.
  candidates_.clear();
  for (SerialPortInfo& port : ports) {
    if (ShouldShowPort(port)) {
      candidates_.push_back(std::move(port));
    }
  }
  SortPortsByName(candidates_);
  content::WebContents* contents = web_contents_.get();
  SessionWrapper* session =
      contents
          ? SessionWrapper::FromBrowserContext(contents->GetBrowserContext())
          : nullptr;
  if (!session) {
    Answer(nullptr);
    return;
  }
  // Taken before the event, because a listener may answer at once and the chooser may be destroyed
  // before the emit returns.
  base::WeakPtr<SerialPortChooser> self = weak_factory_.GetWeakPtr();
  bool prevented = EmitSessionEvent(
      session, serial_names::kSelectSerialPortEvent, [&](v8::Isolate* isolate) {
        v8::Local<v8::Array> list = v8::Array::New(isolate);
        for (size_t i = 0; i < candidates_.size(); ++i) {
          list->Set(isolate->GetCurrentContext(), static_cast<uint32_t>(i),
                    OrderedDictToV8(isolate, PortToScriptRecord(candidates_[i]),
                                    kPortMemberOrder))
              .Check();
        }
        return std::vector<v8::Local<v8::Value>>{
            list, ConvertWebContentsToV8(isolate, contents),
            SingleUseAnswerRecord<std::string>::Wrap(
                isolate,
                base::BindOnce(
                    [](base::WeakPtr<SerialPortChooser> chooser,
                       std::string id) {
                      // An answer after the request ended is dropped.
                      if (chooser) {
                        chooser->OnPortSelected(id);
                      }
                    },
                    self),
                std::string(), &ReadPortId)};
      });
  // With no listener claiming the choice through preventDefault, the request ends with no port. If
  // one did, the chooser stays open until the answer record is used. Should a listener have
  // answered already, Answer finds callback_ empty and does nothing.
  if (self && !prevented) {
    Answer(nullptr);
  }
}

void SerialPortChooser::OnPortSelected(const std::string& id) {
  // The id is the token text that PortToScriptRecord gave out as portId. An empty or unknown one,
  // such as that of a port removed meanwhile, ends the request with no port.
  auto found = id.empty() ? candidates_.end()
                          : std::find_if(candidates_.begin(), candidates_.end(),
                                         [&](const SerialPortInfo& port) {
                                           return port.token.ToString() == id;
                                         });
  if (found == candidates_.end() || !context_) {
    // A context gone meanwhile grants nothing.
    Answer(nullptr);
    return;
  }
  // Granted before the answer, so the page already holds the permission when it receives the port.
  context_->GrantPortPermission(origin_, *found, GetFrame());
  Answer(SerialPortContext::ClonePortRecord(*found));
}

void SerialPortChooser::Answer(device::mojom::SerialPortInfoPtr port) {
  if (!callback_) {
    return;
  }
  // Observers leave before the callback runs, and nothing follows it, since the answer may lead to
  // the destruction of this chooser.
  StopObserving();
  std::move(callback_).Run(std::move(port));
}

bool SerialPortChooser::EmitPortEvent(const char* name,
                                      const SerialPortInfo& port) {
  content::WebContents* contents = web_contents_.get();
  SessionWrapper* session =
      contents
          ? SessionWrapper::FromBrowserContext(contents->GetBrowserContext())
          : nullptr;
  if (!session) {
    return false;
  }
  // The caller may pass a reference into candidates_, so the lambda reads a copy that stays valid
  // whatever listeners set off.
  SerialPortInfo copy = port;
  return EmitSessionEvent(session, name, [&](v8::Isolate* isolate) {
    return std::vector<v8::Local<v8::Value>>{
        OrderedDictToV8(isolate, PortToScriptRecord(copy), kPortMemberOrder),
        ConvertWebContentsToV8(isolate, contents)};
  });
}

void SerialPortChooser::OnPortAdded(const SerialPortInfo& port) {
  if (!callback_ || !ShouldShowPort(port)) {
    return;
  }
  // Stored before the event, so a listener can choose the port at once. It goes to the end of the
  // list, without a new sort.
  candidates_.push_back(port);
  EmitPortEvent(serial_names::kSerialPortAddedEvent, port);
}

void SerialPortChooser::OnPortRemoved(const SerialPortInfo& port) {
  auto found = std::find_if(
      candidates_.begin(), candidates_.end(),
      [&](const SerialPortInfo& known) { return known.token == port.token; });
  // A port that was never offered leaves without an event.
  if (found == candidates_.end()) {
    return;
  }
  base::WeakPtr<SerialPortChooser> self = weak_factory_.GetWeakPtr();
  EmitPortEvent(serial_names::kSerialPortRemovedEvent, *found);
  // A listener may have ended the request, and the delegate the chooser.
  if (!self) {
    return;
  }
  // Searches again by token instead of using found, which no longer holds if the candidates
  // changed during the event.
  std::erase_if(candidates_, [&](const SerialPortInfo& known) {
    return known.token == port.token;
  });
}

void SerialPortChooser::RenderFrameDeleted(content::RenderFrameHost* frame) {
  // The observer hears of every frame of the contents, so only the one that made the request ends
  // it. No member may be touched after DropChooser.
  if (delegate_ && frame == frame_key_) {
    // Destroys this chooser.
    delegate_->DropChooser(frame);
  }
}

void SerialPortChooser::WebContentsDestroyed() {
  if (delegate_) {
    // Destroys this chooser.
    delegate_->DropChooser(const_cast<content::RenderFrameHost*>(frame_key_));
  }
}

void SerialPortChooser::OnContextShutdown() {
  // Leaves the context while it can still be reached. The request stays open, but with context_
  // reset a later choice is answered with no port.
  if (observing_context_ && context_) {
    context_->RemovePortObserver(this);
  }
  observing_context_ = false;
  context_.reset();
}

}  // namespace vireo
