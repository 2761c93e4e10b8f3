/*
 * Answers a document's permission, clipboard, media and fullscreen calls in the browser.
 * Permission requests and clipboard calls meet in Ask, which filters the type, then puts the
 * question to the contents or to the context's permission delegate and turns the outcome into one
 * bool. Media calls go to the contents' delegate instead. The host keeps the frame's two ids
 * rather than a pointer, and calls look the frame up again because it may have gone. Replies that
 * can come late are tied to a weak pointer, which stops them once the interface disconnects or the
 * host is destroyed.
 */
#include "platform/content/browser/page_permission_host.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/blink/public/common/permissions/permission_utils.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/media_devices_controller.h"
#include "platform/content/public/browser/media_stream_request.h"
#include "platform/content/public/browser/page_request_answers.h"
#include "platform/content/public/browser/permission_controller_delegate.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/network/url/origin.h"
#include "platform/ui/base/clipboard/clipboard.h"

namespace content {
namespace {

using blink::PermissionType;
using blink::mojom::PermissionStatus;

// What the page's script interfaces ask for: MIDI with and without
// system-exclusive messages, notifications, geolocation, the clipboard
// (read, write), window management, local fonts, screen wake lock, idle
// detection, storage, and the three exclusive-access kinds.
constexpr uint32_t kClipboardReadType = 13;
// Both clipboard numbers must also stand in the list below, or Ask refuses every read and write
// before the permission question is put.
constexpr uint32_t kClipboardWriteType = 21;
// Raw PermissionType values, cast back to the enum in Ask and DescriptorOf, so they must match its
// numbering. A type left out, such as 5, is refused without asking anyone. The list limits
// requests only; QueryPermission does not consult it.
constexpr uint32_t kPageRequestableTypes[] = {
    1, 3, 4, 6, 7, 13, 16, 18, 21, 26, 27, 38, 39, 46,
};

// The display-capture devices test controls can read back.
constexpr size_t kDisplayMediaJournalSize = 64;

uint32_t StatusNumber(PermissionStatus status) {
  return static_cast<uint32_t>(status);
}

// Null for a missing frame, context or delegate alike, so callers need a single test.
PermissionControllerDelegate* PermissionsOf(RenderFrameHost* frame) {
  BrowserContext* context =
      frame ? frame->GetProcess()->GetBrowserContext() : nullptr;
  return context ? context->GetPermissionControllerDelegate() : nullptr;
}

// The cast checks nothing. Callers bound the number first: Ask by the list of requestable types,
// QueryPermission by the enum's range.
blink::PermissionDescriptor DescriptorOf(uint32_t type) {
  blink::PermissionDescriptor descriptor;
  descriptor.type = static_cast<PermissionType>(type);
  return descriptor;
}

}  // namespace

// The frame must not be null, as both ids are read from it here.
PagePermissionHost::PagePermissionHost(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::PagePermissionService> receiver)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  receiver_.Bind(std::move(receiver));
  // Unretained holds because the receiver is a member: its handler goes away with this object.
  receiver_.set_disconnect_handler(base::BindOnce(
      [](PagePermissionHost* self) {
        // Answers still on their way reach nobody.
        self->receiver_.reset();
        // The host itself outlives the disconnect, so resetting the receiver alone would leave
        // pending answers with a valid weak pointer, and a late grant could still act on the
        // clipboard.
        self->weak_factory_.InvalidateWeakPtrs();
      },
      base::Unretained(this)));
}

PagePermissionHost::~PagePermissionHost() = default;

// static
bool PagePermissionHost::IsPageRequestable(uint32_t type) {
  for (uint32_t requestable : kPageRequestableTypes) {
    if (requestable == type) {
      return true;
    }
  }
  return false;
}

// The page sees only GRANTED or DENIED here: a dismissed question, an unlisted type and a missing
// frame all come back as DENIED. QueryPermission is the call that can report other states.
void PagePermissionHost::RequestPermission(uint32_t type,
                                           StatusCallback callback) {
  Ask(type, base::BindOnce(
                [](StatusCallback callback, bool granted) {
                  std::move(callback).Run(
                      StatusNumber(granted ? PermissionStatus::GRANTED
                                           : PermissionStatus::DENIED));
                },
                std::move(callback)));
}

// The clipboard is read when the grant arrives, not when the page calls, so the page gets what it
// holds at that later moment. A refusal sends DENIED with an empty text and leaves the clipboard
// unread.
void PagePermissionHost::ReadClipboardText(TextCallback callback) {
  Ask(kClipboardReadType,
      base::BindOnce(
          [](TextCallback callback, bool granted) {
            std::u16string text;
            if (granted) {
              ui::Clipboard::GetForCurrentThread()->ReadText(
                  ui::ClipboardBuffer::kCopyPaste, &text);
            }
            std::move(callback).Run(
                StatusNumber(granted ? PermissionStatus::GRANTED
                                     : PermissionStatus::DENIED),
                base::UTF16ToUTF8(text));
          },
          std::move(callback)));
}

void PagePermissionHost::WriteClipboardText(const std::string& text,
                                            StatusCallback callback) {
  // The text is copied into the callback because the reference may not last until the answer. Ask
  // guards the whole callback, so a document that disconnects before the grant writes nothing.
  Ask(kClipboardWriteType,
      base::BindOnce(
          [](std::string text, StatusCallback callback, bool granted) {
            if (granted) {
              ui::ScopedClipboardWriter writer(ui::ClipboardBuffer::kCopyPaste);
              writer.WriteText(base::UTF8ToUTF16(text));
            }
            std::move(callback).Run(
                StatusNumber(granted ? PermissionStatus::GRANTED
                                     : PermissionStatus::DENIED));
          },
          text, std::move(callback)));
}

void PagePermissionHost::RequestMedia(uint32_t audio_type,
                                      uint32_t video_type,
                                      MediaCallback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  WebContents* contents =
      frame ? WebContents::FromRenderFrameHost(frame) : nullptr;
  WebContentsDelegate* delegate = contents ? contents->GetDelegate() : nullptr;
  // The camera and microphone of getUserMedia, or the display capture of
  // getDisplayMedia, which always asks for video.
  const bool device_capture =
      (audio_type == kMediaNoService ||
       audio_type == kMediaDeviceAudioCapture) &&
      (video_type == kMediaNoService ||
       video_type == kMediaDeviceVideoCapture) &&
      (audio_type != kMediaNoService || video_type != kMediaNoService);
  // Device and display types cannot be mixed: a microphone with a display video fails both tests,
  // and so do display audio alone and a request for neither kind.
  const bool display_capture = video_type == kMediaDisplayVideoCapture &&
                               (audio_type == kMediaNoService ||
                                audio_type == kMediaDisplayAudioCapture);
  const bool valid = device_capture || display_capture;
  // A delegate is found only through a live frame, so past this check `frame` and `contents` are
  // known not to be null.
  if (!delegate || !valid) {
    std::move(callback).Run(kMediaNotSupported, {});
    return;
  }
  MediaStreamRequest request;
  request.render_process_id = process_id_;
  request.render_frame_id = routing_id_;
  // The origin comes from the frame's committed URL, not from anything the page passes in the
  // call.
  request.security_origin =
      GURL(url::Origin::Create(frame->GetLastCommittedURL()).Serialize());
  request.audio_type = static_cast<int32_t>(audio_type);
  request.video_type = static_cast<int32_t>(video_type);
  // Sticky activation counts any earlier gesture in the document, not just a recent one.
  request.user_gesture = frame->HasStickyUserActivation();
  delegate->RequestMediaAccessPermission(
      contents, request,
      base::BindOnce(
          [](base::WeakPtr<PagePermissionHost> self, MediaCallback callback,
             const MediaStreamDevices& devices, int32_t result) {
            // Without the host the reply is dropped unrun, and no device is journaled either.
            if (!self) {
              return;
            }
            std::vector<std::string> texts;
            for (const MediaStreamDevice& device : devices) {
              // Each device becomes three lines, type, id and name: type 2, id "a1" and name
              // "Desk" give "2", "a1" and "Desk" in that order. The reader depends on this order,
              // which EnumerateDevices shares.
              texts.push_back(std::to_string(device.type) + "\n" + device.id +
                              "\n" + device.name);
              if (device.display_media_info) {
                std::vector<MediaStreamDevice>& journal =
                    DisplayMediaJournalForTesting();
                // At 64 entries the oldest is removed before the new one goes in, so this code
                // never grows the journal beyond that size.
                if (journal.size() >= kDisplayMediaJournalSize) {
                  journal.erase(journal.begin());
                }
                journal.push_back(device);
              }
            }
            std::move(callback).Run(static_cast<uint32_t>(result), texts);
          },
          weak_factory_.GetWeakPtr(), std::move(callback)));
}

// Replies before returning, so it needs no weak pointer. Without a delegate the page gets an empty
// list with an OK result rather than an error.
void PagePermissionHost::EnumerateDevices(MediaCallback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  WebContents* contents =
      frame ? WebContents::FromRenderFrameHost(frame) : nullptr;
  WebContentsDelegate* delegate = contents ? contents->GetDelegate() : nullptr;
  std::vector<std::string> texts;
  if (!delegate) {
    std::move(callback).Run(kMediaRequestOk, texts);
    return;
  }
  const GURL origin(
      url::Origin::Create(frame->GetLastCommittedURL()).Serialize());
  // Each kind is checked once; a refused kind shows one device with
  // neither id nor name, so a page learns only that the kind exists.
  std::optional<bool> allowed[2];
  // With two cameras refused and one microphone allowed, the page gets the microphone in full and
  // a single blank camera entry.
  bool shown_unnamed[2] = {false, false};
  for (const MediaStreamDevice& device :
       MediaDevicesController::GetInstance()->devices()) {
    if (device.type != kMediaDeviceAudioCapture &&
        device.type != kMediaDeviceVideoCapture) {
      continue;
    }
    // Index 0 is audio and 1 is video, in both arrays.
    const int kind = device.type == kMediaDeviceAudioCapture ? 0 : 1;
    // An empty optional means the delegate has not been asked yet, which differs from a stored
    // refusal. The answer holds for this call only; the next enumeration asks again.
    if (!allowed[kind]) {
      allowed[kind] =
          delegate->CheckMediaAccessPermission(frame, origin, device.type);
    }
    if (*allowed[kind]) {
      texts.push_back(std::to_string(device.type) + "\n" + device.id + "\n" +
                      device.name);
    } else if (!shown_unnamed[kind]) {
      shown_unnamed[kind] = true;
      // The two newlines keep the three-field layout, so a blank device splits like a full one.
      texts.push_back(std::to_string(device.type) + "\n\n");
    }
  }
  std::move(callback).Run(kMediaRequestOk, texts);
}

// Needs no permission. GRANTED says that the contents were found and told to leave fullscreen, not
// that they were in it.
void PagePermissionHost::ExitFullscreen(StatusCallback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  WebContents* contents =
      frame ? WebContents::FromRenderFrameHost(frame) : nullptr;
  if (contents) {
    contents->ExitFullscreen();
  }
  std::move(callback).Run(StatusNumber(contents ? PermissionStatus::GRANTED
                                                : PermissionStatus::DENIED));
}

// Runs `answer` at most once: at once with false for a missing frame or an unlisted type,
// otherwise when the request is settled, and not at all if the interface has ended by then.
// Callers must therefore put their side effects inside the answer.
void PagePermissionHost::Ask(uint32_t type, Answer answer) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  WebContents* contents =
      frame ? WebContents::FromRenderFrameHost(frame) : nullptr;
  if (!contents || !IsPageRequestable(type)) {
    std::move(answer).Run(false);
    return;
  }
  // Answers reach the page only while this document's interface lives.
  answer = base::BindOnce(
      [](base::WeakPtr<PagePermissionHost> self, Answer answer, bool granted) {
        if (self) {
          std::move(answer).Run(granted);
        }
      },
      weak_factory_.GetWeakPtr(), std::move(answer));
  const bool user_gesture = frame->HasStickyUserActivation();
  switch (static_cast<PermissionType>(type)) {
    case PermissionType::FULLSCREEN:
      // The answer is registered before the request is made, so that an outcome settled inside the
      // next call finds it waiting. The pointer and keyboard lock cases keep the same order.
      PageRequestAnswers::Await(contents, PageRequestAnswers::Kind::kFullscreen,
                                std::move(answer));
      contents->EnterFullscreenFromPage(frame);
      return;
    case PermissionType::POINTER_LOCK:
      // A frame sandboxed against pointer lock is refused here, before an answer is registered or
      // the contents hear of the request; the page's console gets the reason.
      if (frame->IsSandboxed(blink::WebSandboxFlags::kPointerLock)) {
        frame->AddMessageToConsole(
            3,
            "Blocked pointer lock on an element because the element's frame "
            "is sandboxed and the 'allow-pointer-lock' permission is not "
            "set.");
        std::move(answer).Run(false);
        return;
      }
      PageRequestAnswers::Await(
          contents, PageRequestAnswers::Kind::kPointerLock, std::move(answer));
      contents->RequestPointerLockFromPage(user_gesture, false);
      return;
    case PermissionType::KEYBOARD_LOCK:
      PageRequestAnswers::Await(
          contents, PageRequestAnswers::Kind::kKeyboardLock, std::move(answer));
      contents->RequestKeyboardLockFromPage(false);
      return;
    default:
      break;
  }
  // Types without a case of their own above end up here, the two clipboard ones included.
  PermissionControllerDelegate* permissions = PermissionsOf(frame);
  if (!permissions) {
    std::move(answer).Run(false);
    return;
  }
  PermissionRequestDescription description;
  // One permission is asked for at a time, which is why the reply below looks only at the first
  // status.
  description.permissions.push_back(DescriptorOf(type));
  description.requesting_origin =
      GURL(url::Origin::Create(frame->GetLastCommittedURL()).Serialize());
  description.user_gesture = user_gesture;
  permissions->AskPermissions(
      frame, description,
      base::BindOnce(
          [](Answer answer, const std::vector<PermissionStatus>& statuses) {
            // The empty test must come first, since front() on an empty vector is undefined. An
            // empty reply counts as a refusal, as does a first status other than GRANTED.
            std::move(answer).Run(!statuses.empty() &&
                                  statuses.front() ==
                                      PermissionStatus::GRANTED);
          },
          std::move(answer)));
}

void PagePermissionHost::QueryPermission(uint32_t type,
                                         StatusCallback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  PermissionControllerDelegate* permissions = PermissionsOf(frame);
  // A missing frame also ends here, through the null delegate. The range test must precede the
  // cast in DescriptorOf; inside the range, types the page may not request can still be queried.
  if (!permissions || type < blink::kMinPermissionType ||
      type > blink::kMaxPermissionType) {
    std::move(callback).Run(StatusNumber(PermissionStatus::DENIED));
    return;
  }
  // The status is passed on as the delegate gives it, without being narrowed to granted or denied.
  std::move(callback).Run(
      StatusNumber(permissions->StatusForFrame(DescriptorOf(type), frame)));
}

}  // namespace content
