/*
 * Routes permission questions to the application's handlers, or to built-in answers where a slot
 * is empty. Requests are asynchronous: each gets an id and an entry in the pending map, the
 * handler is run once per permission, and the requester's callback runs once the last answer is
 * in. Status checks are synchronous and all end in QueryPermission(), whose yes or no becomes
 * GRANTED or DENIED. Device, USB class and pairing questions each have a slot of their own.
 * Handlers and callbacks can call back into the manager, so state is settled before they run.
 */
#include "src/browser/app_permission_manager.h"

#include <limits>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/content/public/browser/geolocation_control.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/network/url/origin.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"

namespace vireo {

namespace names = browser_context_names;

namespace {

using Status = AppPermissionManager::Status;

// The protected USB interface classes, by code.
constexpr std::pair<uint8_t, const char*> kProtectedUsbClasses[] = {
    {0x01, "audio"},
    {0x03, "hid"},
    {0x08, "mass-storage"},
    {0x0B, "smart-card"},
    {0x0E, "video"},
    {0x10, "audio-video"},
    {0xE0, "wireless-controller"},
};
// Adding or removing a row stops the build until this count is changed as well.
static_assert(std::size(kProtectedUsbClasses) == 7);

// Without a frame the URL key is left out and the main-frame flag is false. A frame with a parent
// gets its URL and false, a top frame its URL and true.
void AddFrameDetails(content::RenderFrameHost* frame,
                     base::Value::Dict* details) {
  if (frame) {
    details->Set(names::kRequestingUrlKey, frame->GetLastCommittedURL().spec());
  }
  details->Set(names::kIsMainFrameKey, frame && !frame->GetParent());
}

// Reduces a URL to its origin, so path, query and fragment fall away.
GURL OriginUrlOf(const GURL& url) {
  return GURL(url::Origin::Create(url).Serialize());
}

std::vector<Status> AllDenied(size_t count) {
  return std::vector<Status>(count, Status::DENIED);
}

}  // namespace

// One request waiting for the request handler's answers.
struct AppPermissionManager::PendingPermissionRequest {
  // Process id and routing id rather than a pointer, as the frame may die while the request waits;
  // (-1, -1) when there was no frame.
  std::pair<int, int> frame_id;
  StatusesCallback callback;
  std::vector<blink::PermissionDescriptor> permissions;
  // Parallel to `permissions`: the answer for permission i goes to slot i. Slots start as DENIED,
  // so an unanswered one reads as a refusal.
  std::vector<Status> statuses;
  // Answers still due; the callback runs when this reaches 0.
  size_t remaining = 0;
};

// static
std::optional<uint8_t> AppPermissionManager::ProtectedUsbClassCode(
    std::string_view name) {
  // The match is exact and case-sensitive: "hid" gives 0x03, "HID" gives none.
  for (const auto& [code, table_name] : kProtectedUsbClasses) {
    if (name == table_name) {
      return code;
    }
  }
  return std::nullopt;
}

AppPermissionManager::AppPermissionManager(AppBrowserContext* browser_context)
    : browser_context_(browser_context) {}

AppPermissionManager::~AppPermissionManager() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  pending_.clear();
}

// Replacing one handler with another leaves pending requests alone; they go on waiting for the
// answers the old handler was given. Only an empty handler settles them here.
void AppPermissionManager::InstallRequestHandler(RequestHandler handler) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Read before the move below, which would leave `handler` unfit to test.
  const bool clearing = !handler;
  request_handler_ = std::move(handler);
  if (clearing) {
    // Taken out first: a results callback may start new requests, which
    // then see no handler.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [id, request] : pending) {
      // Looked up again by id, since the frame may have gone while the request waited. Without a
      // live page the callback is dropped without being run.
      content::RenderFrameHost* frame = content::RenderFrameHost::FromID(
          request->frame_id.first, request->frame_id.second);
      content::WebContents* web_contents =
          content::WebContents::FromRenderFrameHost(frame);
      if (!web_contents || web_contents->IsBeingDestroyed() ||
          !request->callback) {
        continue;
      }
      // Answers that came in are kept and the rest stay DENIED: of three permissions with only the
      // second granted, the result is DENIED, GRANTED, DENIED.
      std::move(request->callback).Run(request->statuses);
    }
  }
}

void AppPermissionManager::InstallCheckHandler(CheckHandler handler) {
  check_handler_ = std::move(handler);
}

void AppPermissionManager::InstallDeviceHandler(DeviceHandler handler) {
  device_handler_ = std::move(handler);
}

void AppPermissionManager::InstallUsbClassFilter(UsbClassHandler handler) {
  usb_class_handler_ = std::move(handler);
}

void AppPermissionManager::InstallPairingHandler(PairingHandler handler) {
  pairing_handler_ = std::move(handler);
}

void AppPermissionManager::AskPermission(
    const blink::PermissionDescriptor& descriptor,
    content::RenderFrameHost* frame,
    const GURL& requesting_origin,
    bool user_gesture,
    base::Value::Dict details,
    StatusCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Adapts the single-status callback to the list form the shared path uses; an empty list counts
  // as DENIED.
  StatusesCallback first_status = base::BindOnce(
      [](StatusCallback callback, const std::vector<Status>& statuses) {
        std::move(callback).Run(statuses.empty() ? Status::DENIED
                                                 : statuses[0]);
      },
      std::move(callback));
  // Such a frame is denied before any handler hears of it. A null frame passes on to the dispatch.
  if (frame && frame->RefusesPermissionRequests()) {
    std::move(first_status).Run(AllDenied(1));
    return;
  }
  content::PermissionRequestDescription description;
  description.permissions.push_back(descriptor);
  description.requesting_origin = requesting_origin;
  description.user_gesture = user_gesture;
  DispatchPermissionRequest(frame, description, std::move(details),
                            std::move(first_status));
}

void AppPermissionManager::AskPermissions(
    content::RenderFrameHost* frame,
    const content::PermissionRequestDescription& request_description,
    StatusesCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (frame && frame->RefusesPermissionRequests()) {
    // One DENIED per permission, so the result lines up with the request's list.
    std::move(callback).Run(AllDenied(request_description.permissions.size()));
    return;
  }
  DispatchPermissionRequest(frame, request_description, {},
                            std::move(callback));
}

// The shared path of both ask methods. It answers on the spot when nothing is asked or no handler
// is installed; otherwise it stores the request and lets OnHandlerAnswer() finish it.
void AppPermissionManager::DispatchPermissionRequest(
    content::RenderFrameHost* frame,
    const content::PermissionRequestDescription& request_description,
    base::Value::Dict details,
    StatusesCallback callback) {
  const auto& permissions = request_description.permissions;
  // An empty request must end here: with no handler run there would be no answer to complete it,
  // and it would stay pending.
  if (permissions.empty()) {
    std::move(callback).Run({});
    return;
  }
  const std::pair<int, int> frame_id =
      frame ? frame->GetGlobalId() : std::pair<int, int>(-1, -1);
  // With no handler, everything is granted except opening an external application without a
  // gesture. Geolocation plus such an open request, made without a gesture, gives GRANTED, DENIED.
  if (!request_handler_) {
    std::vector<Status> statuses;
    for (const blink::PermissionDescriptor& descriptor : permissions) {
      const blink::PermissionType type =
          blink::PermissionDescriptorToPermissionType(descriptor);
      // Handing a URL to another application takes the user's gesture.
      if (type == blink::PermissionType::OPEN_EXTERNAL &&
          !request_description.user_gesture) {
        statuses.push_back(Status::DENIED);
        continue;
      }
      ApplyGrantSideEffects(type, frame_id.first);
      statuses.push_back(Status::GRANTED);
    }
    std::move(callback).Run(statuses);
    return;
  }
  content::WebContents* web_contents =
      content::WebContents::FromRenderFrameHost(frame);
  // Ids count up from 1 and are not reused, so a late answer cannot reach a different request. The
  // check stops the process before the counter could overflow.
  CHECK_LT(next_request_id_, std::numeric_limits<int32_t>::max());
  const int32_t request_id = next_request_id_++;
  auto request = std::make_unique<PendingPermissionRequest>();
  request->frame_id = frame_id;
  request->callback = std::move(callback);
  request->permissions = permissions;
  request->statuses = AllDenied(permissions.size());
  request->remaining = permissions.size();
  // Stored before the handler runs, because a handler may answer at once and OnHandlerAnswer()
  // looks the request up by id.
  pending_[request_id] = std::move(request);
  AddFrameDetails(frame, &details);
  // A reference of our own: a handler may replace the slot while it runs.
  RequestHandler handler = request_handler_;
  // Reads the caller's list, not the stored request, which is erased as soon as the last answer
  // arrives, possibly inside this loop.
  for (size_t i = 0; i < permissions.size(); ++i) {
    // The answer carries a weak pointer, an id and an index, so one that comes after the manager
    // is gone does nothing.
    handler.Run(web_contents,
                blink::PermissionDescriptorToPermissionType(permissions[i]),
                base::BindOnce(&AppPermissionManager::OnHandlerAnswer,
                               weak_factory_.GetWeakPtr(), request_id, i),
                details);
  }
}

// Records one answer and, when it is the last, hands the whole list to the requester. Answers may
// come in any order: with three permissions `remaining` goes 3, 2, 1, 0, and only the step to 0
// runs the callback.
void AppPermissionManager::OnHandlerAnswer(int32_t request_id,
                                           size_t index,
                                           Status status) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto it = pending_.find(request_id);
  // The request has already been completed, or was settled when the handler was cleared.
  if (it == pending_.end()) {
    return;
  }
  PendingPermissionRequest* request = it->second.get();
  CHECK_LT(index, request->statuses.size());
  // Applied as each grant arrives, without waiting for the request's other answers, and so before
  // the requester is told.
  if (status == Status::GRANTED) {
    ApplyGrantSideEffects(blink::PermissionDescriptorToPermissionType(
                              request->permissions[index]),
                          request->frame_id.first);
  }
  request->statuses[index] = status;
  if (--request->remaining > 0) {
    return;
  }
  // Taken out of the map before the callback runs, since the callback may start new requests or
  // clear the handler, which must not meet this one again.
  std::unique_ptr<PendingPermissionRequest> done = std::move(it->second);
  pending_.erase(it);
  std::move(done->callback).Run(done->statuses);
}

// Opens what a grant needs beyond its status. The MIDI system-exclusive right goes to the whole
// render process, not just to the asking frame; other types than these two need nothing here.
void AppPermissionManager::ApplyGrantSideEffects(blink::PermissionType type,
                                                 int render_process_id) {
  if (type == blink::PermissionType::MIDI_SYSEX) {
    content::ChildProcessSecurityPolicy::GetInstance()
        ->GrantSendMidiSysExMessage(render_process_id);
  } else if (type == blink::PermissionType::GEOLOCATION) {
    content::GeolocationControl::GetInstance()
        ->UserDidOptIntoLocationServices();
  }
}

// The synchronous check behind all the status methods. It adds the frame's details, and a media
// kind for camera and microphone types, to what the caller supplied before asking the check
// handler.
bool AppPermissionManager::QueryPermission(blink::PermissionType type,
                                           content::RenderFrameHost* frame,
                                           const GURL& requesting_url,
                                           base::Value::Dict details) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!check_handler_) {
    // Without a check handler every type passes except the one whose number equals this constant.
    return static_cast<int>(type) != names::kDeniedUncheckedPermissionType;
  }
  AddFrameDetails(frame, &details);
  // A kind the caller named stands (a check of another stream type).
  if (details.Find(names::kMediaTypeKey)) {
  } else if (type == blink::PermissionType::VIDEO_CAPTURE) {
    details.Set(names::kMediaTypeKey, names::kVideoMediaType);
  } else if (type == blink::PermissionType::AUDIO_CAPTURE) {
    details.Set(names::kMediaTypeKey, names::kAudioMediaType);
  }
  CheckHandler handler = check_handler_;
  return handler.Run(content::WebContents::FromRenderFrameHost(frame), type,
                     requesting_url, details);
}

// Checks with no frame, so the handler gets the embedding origin but no requesting-URL detail, and
// the main-frame flag is false. The answer is GRANTED or DENIED, never a state that invites a
// prompt.
Status AppPermissionManager::StatusForUrls(
    const blink::PermissionDescriptor& descriptor,
    const GURL& requesting_origin,
    const GURL& embedding_origin) {
  base::Value::Dict details;
  details.Set(names::kEmbeddingOriginKey, embedding_origin.spec());
  return QueryPermission(
             blink::PermissionDescriptorToPermissionType(descriptor), nullptr,
             requesting_origin, std::move(details))
             ? Status::GRANTED
             : Status::DENIED;
}

content::PermissionResult AppPermissionManager::ResultForOrigins(
    const blink::PermissionDescriptor& descriptor,
    const GURL& requesting_origin,
    const GURL& embedding_origin) {
  content::PermissionResult result;
  // Only the status is filled in; the result's other fields keep their defaults.
  result.status =
      StatusForUrls(descriptor, requesting_origin, embedding_origin);
  return result;
}

// Needs a non-null frame, unlike QueryPermission().
Status AppPermissionManager::StatusForFrame(
    const blink::PermissionDescriptor& descriptor,
    content::RenderFrameHost* frame) {
  if (frame->RefusesPermissionRequests()) {
    return Status::DENIED;
  }
  content::RenderFrameHost* main_frame = frame;
  // Climbs to the topmost frame, whose origin is the embedding one. For a main frame the loop does
  // not run, and both origins are the same.
  while (main_frame->GetParent()) {
    main_frame = main_frame->GetParent();
  }
  // Origins, not the documents' URLs: what the frames are, not where.
  base::Value::Dict details;
  details.Set(names::kEmbeddingOriginKey,
              OriginUrlOf(main_frame->GetLastCommittedURL()).spec());
  return QueryPermission(
             blink::PermissionDescriptorToPermissionType(descriptor), frame,
             OriginUrlOf(frame->GetLastCommittedURL()), std::move(details))
             ? Status::GRANTED
             : Status::DENIED;
}

// Here `frame` is the embedder: it can refuse, and its committed URL, in full, becomes the
// embedding origin. It is not passed on to the check itself.
Status AppPermissionManager::StatusForEmbeddedFrame(
    const blink::PermissionDescriptor& descriptor,
    content::RenderFrameHost* frame,
    const GURL& requesting_origin) {
  if (frame->RefusesPermissionRequests()) {
    return Status::DENIED;
  }
  return StatusForUrls(descriptor, requesting_origin,
                       frame->GetLastCommittedURL());
}

// The handler's word is final when there is one; recorded grants are then not consulted.
bool AppPermissionManager::QueryDeviceAccess(int32_t device_type,
                                             const std::string& origin,
                                             const base::Value::Dict& device) {
  if (!device_handler_) {
    return browser_context_->HasDeviceGrant(origin, device, device_type);
  }
  base::Value::Dict details;
  details.Set(names::kDeviceTypeKey, device_type);
  details.Set(names::kDeviceOriginKey, origin);
  // A copy, as the details own their values and the caller keeps its device.
  details.Set(names::kDeviceKey, device.Clone());
  DeviceHandler handler = device_handler_;
  return handler.Run(details);
}

void AppPermissionManager::RecordDeviceGrant(int32_t device_type,
                                             const std::string& origin,
                                             const base::Value::Dict& device) {
  // With a handler installed nothing is recorded, since grants do not decide then.
  if (!device_handler_) {
    browser_context_->RecordDeviceGrant(origin, device, device_type);
  }
}

void AppPermissionManager::ForgetDeviceGrant(int32_t device_type,
                                             const std::string& origin,
                                             const base::Value::Dict& device) {
  // Done with or without a handler, so a grant recorded earlier does not count again once the
  // handler is cleared.
  browser_context_->ForgetDeviceGrant(origin, device, device_type);
}

// Turns the codes into names for the handler and returns the codes it answers. Codes outside the
// table are left out of the names: 0x03, 0x05, 0x08 become "hid" and "mass-storage".
std::vector<uint8_t> AppPermissionManager::FilterProtectedUsbClasses(
    const std::vector<uint8_t>& classes) {
  if (!usb_class_handler_) {
    return classes;
  }
  std::vector<std::string> class_names;
  for (uint8_t code : classes) {
    for (const auto& [table_code, name] : kProtectedUsbClasses) {
      if (table_code == code) {
        class_names.push_back(name);
        break;
      }
    }
  }
  UsbClassHandler handler = usb_class_handler_;
  std::optional<std::vector<uint8_t>> allowed = handler.Run(class_names);
  // No answer returns the input unchanged, while an empty list is an answer and comes back empty.
  return allowed ? std::move(*allowed) : classes;
}

void AppPermissionManager::HandlePairingRequest(
    const base::Value::Dict& details,
    PairingCallback respond) {
  // For callers that have no frame to name.
  HandlePairingRequest(details, std::nullopt, std::move(respond));
}

void AppPermissionManager::HandlePairingRequest(
    const base::Value::Dict& details,
    PairingFrame frame,
    PairingCallback respond) {
  // Without a handler the pairing is answered at once as not confirmed, so the caller is not left
  // waiting.
  if (!pairing_handler_) {
    base::Value::Dict answer;
    answer.Set(names::kPairingConfirmedKey, false);
    std::move(respond).Run(std::move(answer));
    return;
  }
  // A copy, so the running handler survives if it installs another in its place.
  PairingHandler handler = pairing_handler_;
  handler.Run(details, frame, std::move(respond));
}

}  // namespace vireo
