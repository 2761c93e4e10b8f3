/*
 * Runs device requests of frames through a chooser supplied by the contents' delegate, and writes
 * outcomes to a journal. RequestBluetoothDevice opens a chooser and stores it in a map under the
 * frame's ids; devices and adapter states then reach it through the functions that look it up by
 * frame. The chooser reports back to OnChooserEvent, which journals the result, runs the caller's
 * answer and removes the entry in a later task. Pairing is separate and goes through the
 * embedder's delegate. The map and the journal are shared by all these functions without a lock,
 * so they have to be used on one thread.
 */
#include "platform/content/public/browser/bluetooth_service.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/content/public/common/content_client.h"
#include "platform/device/device_service.h"

namespace content {

BluetoothScanFilter::BluetoothScanFilter() = default;
BluetoothScanFilter::BluetoothScanFilter(const BluetoothScanFilter&) = default;
BluetoothScanFilter& BluetoothScanFilter::operator=(
    const BluetoothScanFilter&) = default;
BluetoothScanFilter::~BluetoothScanFilter() = default;
BluetoothRequestOptions::BluetoothRequestOptions() = default;
BluetoothRequestOptions::BluetoothRequestOptions(
    const BluetoothRequestOptions&) = default;
BluetoothRequestOptions& BluetoothRequestOptions::operator=(
    const BluetoothRequestOptions&) = default;
BluetoothRequestOptions::~BluetoothRequestOptions() = default;
BluetoothAdvertisement::BluetoothAdvertisement() = default;
BluetoothAdvertisement::BluetoothAdvertisement(const BluetoothAdvertisement&) =
    default;
BluetoothAdvertisement& BluetoothAdvertisement::operator=(
    const BluetoothAdvertisement&) = default;
BluetoothAdvertisement::~BluetoothAdvertisement() = default;

// A device matches when it meets every condition the filter sets, so a filter with no conditions
// matches any device.
bool BluetoothFilterMatches(const BluetoothScanFilter& filter,
                            const std::u16string& name,
                            const BluetoothAdvertisement& advertisement) {
  const std::string utf8_name = base::UTF16ToUTF8(name);
  if (filter.name && utf8_name != *filter.name) {
    return false;
  }
  // compare cuts the range at the end of the name, so a name shorter than the prefix differs
  // instead of failing: "Hi" does not match the prefix "Hint".
  if (filter.name_prefix && utf8_name.compare(0, filter.name_prefix->size(),
                                              *filter.name_prefix) != 0) {
    return false;
  }
  for (const std::string& service : filter.services) {
    if (std::find(advertisement.service_uuids.begin(),
                  advertisement.service_uuids.end(),
                  service) == advertisement.service_uuids.end()) {
      return false;
    }
  }
  for (const BluetoothManufacturerFilter& wanted : filter.manufacturer_data) {
    auto found =
        advertisement.manufacturer_data.find(wanted.company_identifier);
    // Data shorter than the wanted prefix cannot match, and refusing it here keeps the index below
    // within the device's data.
    if (found == advertisement.manufacturer_data.end() ||
        found->second.size() < wanted.data_prefix.size()) {
      return false;
    }
    for (size_t i = 0; i < wanted.data_prefix.size(); ++i) {
      // Bits cleared in the mask are not compared: data 0x1a matches prefix 0x10 under mask 0xf0,
      // as both give 0x10. Prefix bytes beyond the end of the mask must match in full.
      const uint8_t mask = i < wanted.mask.size() ? wanted.mask[i] : 0xff;
      if ((found->second[i] & mask) != (wanted.data_prefix[i] & mask)) {
        return false;
      }
    }
  }
  return true;
}

namespace {

using FrameKey = std::pair<int, int>;

std::vector<std::string>& Journal() {
  static base::NoDestructor<std::vector<std::string>> journal;
  return *journal;
}

// The open chooser of each frame, with the number of its request.
struct OpenChooser {
  std::unique_ptr<BluetoothChooser> chooser;
  // Numbers handed out start at 1; -1 marks a request that has ended while its chooser still waits
  // to be removed.
  int request = 0;
  // Run at most once; it is empty after EndRequest has used it.
  BluetoothDeviceAnswer answer;
  // Names by device id, kept so that the answer can carry the name of the chosen device.
  std::map<std::string, std::u16string> names;
  // Kept for the life of the request: the filters decide which devices are shown, and the services
  // are read again on selection.
  BluetoothRequestOptions options;
};

// The services a page may use of the device it chose: those its filters
// named and its optional ones, each once, in the order given.
std::string AllowedServicesOf(const BluetoothRequestOptions& options) {
  // Filters naming a,b and b,c with the optional services d,a give "a,b,c,d". The linear search
  // keeps the given order, which a set would lose.
  std::vector<std::string> services;
  auto add = [&](const std::string& service) {
    if (std::find(services.begin(), services.end(), service) ==
        services.end()) {
      services.push_back(service);
    }
  };
  for (const BluetoothScanFilter& filter : options.filters) {
    for (const std::string& service : filter.services) {
      add(service);
    }
  }
  for (const std::string& service : options.optional_services) {
    add(service);
  }
  std::string joined;
  for (const std::string& service : services) {
    joined += (joined.empty() ? "" : ",") + service;
  }
  return joined;
}

void EndRequest(OpenChooser& open, const std::string& device_id) {
  // Running the answer empties it, so a second call does nothing. An id that was never recorded,
  // such as the empty one of a cancelled request, is answered with an empty name.
  if (open.answer) {
    auto name = open.names.find(device_id);
    std::move(open.answer)
        .Run(device_id,
             name == open.names.end() ? std::u16string() : name->second);
  }
}

std::map<FrameKey, OpenChooser>& Choosers() {
  static base::NoDestructor<std::map<FrameKey, OpenChooser>> choosers;
  return *choosers;
}

FrameKey KeyOf(RenderFrameHost* frame) {
  // The frame must have a process, which is not checked here. Routing ids need the process id
  // beside them to tell frames of different processes apart.
  return {frame->GetProcess()->GetID(), frame->GetRoutingID()};
}

std::string OriginOf(RenderFrameHost* frame) {
  return url::Origin::Create(frame->GetLastCommittedURL()).Serialize();
}

BluetoothChooser* ChooserOf(RenderFrameHost* frame) {
  // A chooser whose request has ended waits only to go.
  auto found = Choosers().find(KeyOf(frame));
  return found == Choosers().end() || found->second.request == -1
             ? nullptr
             : found->second.chooser.get();
}

// The first result ends the request; the chooser goes in a later task, not
// inside its own call.
void OnChooserEvent(FrameKey key,
                    int request,
                    std::string origin,
                    BluetoothChooser::Event event,
                    const std::string& device_id) {
  auto found = Choosers().find(key);
  // A replaced chooser still carries its old number: if request 2 has taken over the frame, an
  // event for request 1 stops here. So does a second event after the first result, since the
  // stored number is then -1.
  if (found == Choosers().end() || found->second.request != request) {
    return;
  }
  switch (event) {
    case BluetoothChooser::Event::kSelected: {
      std::string services = AllowedServicesOf(found->second.options);
      // The allowed services follow the device id, and the extra space is left out when there are
      // none.
      Journal().push_back("selected " + origin + " " + device_id +
                          (services.empty() ? "" : " " + services));
      break;
    }
    case BluetoothChooser::Event::kCancelled:
      Journal().push_back("cancelled " + origin);
      break;
    case BluetoothChooser::Event::kDeniedPermission:
      Journal().push_back("denied " + origin);
      break;
  }
  // Cancelling and denial look the same to the caller: both are answered with an empty id, and
  // only the journal tells them apart.
  EndRequest(found->second, event == BluetoothChooser::Event::kSelected
                                ? device_id
                                : std::string());
  // From here on ChooserOf no longer returns this chooser, although the object lives until the
  // task below has run.
  found->second.request = -1;
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](FrameKey key) {
            auto found = Choosers().find(key);
            // The frame may have started a new request before this task runs. Its entry has a
            // positive number and must stay.
            if (found != Choosers().end() && found->second.request == -1) {
              Choosers().erase(found);
            }
          },
          key));
}

}  // namespace

// The answer runs with an empty id and name when no chooser can be shown or when a later request
// of the same frame replaces this one.
void RequestBluetoothDevice(RenderFrameHost* frame,
                            BluetoothRequestOptions options,
                            BluetoothDeviceAnswer answer) {
  static int next_request = 0;
  FrameKey key = KeyOf(frame);
  std::string origin = OriginOf(frame);
  // A new request ends the frame's old one.
  if (auto old = Choosers().find(key); old != Choosers().end()) {
    // The chooser and answer are moved out and the entry erased before the answer runs, so code it
    // calls does not find the old request. The old chooser is destroyed at the end of this block,
    // before the new one is created.
    std::unique_ptr<BluetoothChooser> gone = std::move(old->second.chooser);
    BluetoothDeviceAnswer ended = std::move(old->second.answer);
    Choosers().erase(old);
    // Already empty if the old request had ended and was only waiting for its removal.
    if (ended) {
      std::move(ended).Run(std::string(), std::u16string());
    }
  }
  WebContents* contents = WebContents::FromRenderFrameHost(frame);
  WebContentsDelegate* delegate = contents ? contents->GetDelegate() : nullptr;
  int request = ++next_request;
  std::unique_ptr<BluetoothChooser> chooser =
      delegate ? delegate->RunBluetoothChooser(
                     frame,
                     base::BindRepeating(&OnChooserEvent, key, request, origin))
               : nullptr;
  if (!chooser) {
    Journal().push_back("no chooser " + origin);
    if (answer) {
      std::move(answer).Run(std::string(), std::u16string());
    }
    return;
  }
  // Taken before the move below, which leaves the local pointer null.
  BluetoothChooser* open = chooser.get();
  Choosers()[key] = {
      std::move(chooser), request, std::move(answer), {}, std::move(options)};
  // The entry is stored by now, so an event the chooser raises during this call finds its request.
  // Later adapter changes come through SetBluetoothAdapterPresence.
  open->SetAdapterPresence(
      GetDeviceService().GetBluetoothAdapter().IsPowered()
          ? BluetoothChooser::AdapterPresence::kPoweredOn
          : BluetoothChooser::AdapterPresence::kPoweredOff);
}

bool SetBluetoothAdapterPresence(RenderFrameHost* frame,
                                 BluetoothChooser::AdapterPresence presence) {
  BluetoothChooser* chooser = ChooserOf(frame);
  if (chooser) {
    chooser->SetAdapterPresence(presence);
  }
  // The pointer turns into a bool: true means the frame had an open chooser that was told.
  return chooser;
}

bool ShowBluetoothDiscoveryState(RenderFrameHost* frame,
                                 BluetoothChooser::DiscoveryState state) {
  BluetoothChooser* chooser = ChooserOf(frame);
  if (chooser) {
    chooser->ShowDiscoveryState(state);
  }
  return chooser;
}

bool AddOrUpdateBluetoothDevice(RenderFrameHost* frame,
                                const std::string& device_id,
                                bool should_update_name,
                                const std::u16string& name,
                                const BluetoothAdvertisement& advertisement) {
  BluetoothChooser* chooser = ChooserOf(frame);
  if (chooser) {
    // ChooserOf found an entry under this key, so the lookup cannot create an empty one.
    OpenChooser& open = Choosers()[KeyOf(frame)];
    // Without accept_all_devices, an empty filter list shows no device, since none_of is true for
    // an empty range.
    if (!open.options.accept_all_devices &&
        std::none_of(open.options.filters.begin(), open.options.filters.end(),
                     [&](const BluetoothScanFilter& filter) {
                       return BluetoothFilterMatches(filter, name,
                                                     advertisement);
                     })) {
      // True reports that a chooser is open, even though this device was held back from it.
      return true;
    }
    std::map<std::string, std::u16string>& names = open.names;
    // The first sighting records a name even without should_update_name. If "Pen" was stored, a
    // later call without the flag keeps it, and one with the flag replaces it.
    if (should_update_name || !names.count(device_id)) {
      names[device_id] = name;
    }
    chooser->AddOrUpdateDevice(device_id, should_update_name, name);
  }
  return chooser;
}

void PairBluetoothDevice(RenderFrameHost* frame,
                         const std::u16string& device_identifier,
                         BluetoothDelegate::PairingKind kind,
                         const std::optional<std::u16string>& pin) {
  ContentClient* client = GetContentClient();
  BluetoothDelegate* delegate = client && client->browser()
                                    ? client->browser()->GetBluetoothDelegate()
                                    : nullptr;
  // Read now and bound into the callback, so the journal names the origin that asked even if the
  // frame has navigated before the prompt is answered.
  std::string origin = OriginOf(frame);
  if (!delegate) {
    Journal().push_back("not paired " + origin);
    return;
  }
  delegate->ShowDevicePairPrompt(
      frame, device_identifier,
      base::BindOnce(
          [](std::string origin,
             const BluetoothDelegate::PairPromptResult& result) {
            // Any status other than success is journalled as not paired, just like having no
            // delegate.
            if (result.status ==
                BluetoothDelegate::PairPromptResult::Status::kSuccess) {
              Journal().push_back("paired " + origin + " " +
                                  result.pin.value_or(std::string()));
            } else {
              Journal().push_back("not paired " + origin);
            }
          },
          origin),
      kind, pin);
}

#if defined(VIREO_TESTING)
// Returns a copy, so entries added later do not show up in it.
std::vector<std::string> BluetoothJournalForTesting() {
  return Journal();
}
#endif

}  // namespace content
