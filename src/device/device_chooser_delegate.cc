/*
 * Answers the engine's serial-port calls by finding the frame's web contents and, from there, the
 * `SerialPortContext` of its browser context. A frame without contents gets a refusal or a null
 * result. Choosers live in `choosers_`, one per frame, and report through the callback they were
 * given. Port notices take the other direction: a single observed context calls this object, which
 * repeats them to the engine's observers.
 */
#include "src/device/device_chooser_delegate.h"

#include <utility>

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/browser/permission_helper.h"
#include "src/device/serial_port_chooser.h"

namespace vireo {

namespace {

content::WebContents* ContentsOf(content::RenderFrameHost* frame) {
  return frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
}

SerialPortContext* ContextOf(content::RenderFrameHost* frame) {
  content::WebContents* contents = ContentsOf(frame);
  return contents ? SerialPortContext::FromBrowserContext(
                        contents->GetBrowserContext())
                  : nullptr;
}

// Requests are judged by the page, not the frame: a frame from site B inside a page from site A is
// checked as A. The frame's own URL is used only when no primary main frame is found. `frame` must
// not be null, so callers first obtain a helper or context, which a null frame cannot give.
url::Origin MainFrameOriginOf(content::RenderFrameHost* frame) {
  content::WebContents* contents = ContentsOf(frame);
  content::RenderFrameHost* main =
      contents ? contents->GetPrimaryMainFrame() : nullptr;
  return url::Origin::Create(main ? main->GetLastCommittedURL()
                                  : frame->GetLastCommittedURL());
}

}  // namespace

DeviceChooserDelegate::DeviceChooserDelegate() = default;

DeviceChooserDelegate::~DeviceChooserDelegate() {
  // Choosers hold weak pointers to this delegate, so these are cut before the choosers are
  // destroyed and cannot lead back into a map that is being cleared.
  weak_factory_.InvalidateWeakPtrs();
  choosers_.clear();
  StopObservingContext();
}

std::unique_ptr<content::SerialChooser> DeviceChooserDelegate::RunChooser(
    content::RenderFrameHost* frame,
    std::vector<blink::mojom::SerialPortFilter> filters,
    std::vector<std::string> allowed_bluetooth_service_class_ids,
    ChooserCallback callback) {
  content::WebContents* contents = ContentsOf(frame);
  if (!contents || !contents->GetBrowserContext()) {
    // The engine still gets its answer, no port, when there is nothing to show a chooser in.
    std::move(callback).Run(nullptr);
    return nullptr;
  }
  // The older chooser has to go first, through `DropChooser`, so that it is out of the map when it
  // answers.
  DropChooser(frame);
  choosers_[frame] = std::make_unique<SerialPortChooser>(
      frame, std::move(filters), std::move(allowed_bluetooth_service_class_ids),
      std::move(callback), contents, weak_factory_.GetWeakPtr());
  // Null even on success: the chooser is owned by `choosers_`, not by the engine.
  return nullptr;
}

void DeviceChooserDelegate::DropChooser(content::RenderFrameHost* frame) {
  auto found = choosers_.find(frame);
  if (found == choosers_.end()) {
    return;
  }
  // Destroyed after leaving the map: its answer may start a new request.
  std::unique_ptr<SerialPortChooser> chooser = std::move(found->second);
  choosers_.erase(found);
}

bool DeviceChooserDelegate::CanRequestPortPermission(
    content::RenderFrameHost* frame) {
  content::WebContents* contents = ContentsOf(frame);
  PermissionHelper* helper =
      contents ? PermissionHelper::GetOrCreate(contents) : nullptr;
  return helper && helper->CheckSerialPortPermission(MainFrameOriginOf(frame));
}

bool DeviceChooserDelegate::HasPortPermission(
    content::RenderFrameHost* frame,
    const device::mojom::SerialPortInfo& port) {
  SerialPortContext* context = ContextOf(frame);
  // The short circuit also keeps a null frame from reaching `MainFrameOriginOf`.
  return context &&
         context->HasPortPermission(MainFrameOriginOf(frame), port, frame);
}

void DeviceChooserDelegate::RevokePortPermissionWebInitiated(
    content::RenderFrameHost* frame,
    const base::UnguessableToken& token) {
  if (SerialPortContext* context = ContextOf(frame)) {
    context->RevokePortPermissionWebInitiated(MainFrameOriginOf(frame), token);
  }
}

const device::mojom::SerialPortInfo* DeviceChooserDelegate::GetPortInfo(
    content::RenderFrameHost* frame,
    const base::UnguessableToken& token) {
  SerialPortContext* context = ContextOf(frame);
  return context ? context->GetPortInfo(token) : nullptr;
}

device::SerialPortManager* DeviceChooserDelegate::GetPortManager(
    content::RenderFrameHost* frame) {
  SerialPortContext* context = ContextOf(frame);
  return context ? context->GetPortManager() : nullptr;
}

void DeviceChooserDelegate::AddObserver(content::RenderFrameHost* frame,
                                        Observer* observer) {
  observers_.AddObserver(observer);
  // One context is enough, and observing a second would relay the same port twice. Later observers
  // only join the list.
  if (observed_context_) {
    return;
  }
  if (SerialPortContext* context = ContextOf(frame)) {
    observed_context_ = context->GetWeakPointer();
    context->AddPortObserver(this);
  }
}

void DeviceChooserDelegate::RemoveObserver(content::RenderFrameHost* /*frame*/,
                                           Observer* observer) {
  // The context stays observed even when the last observer leaves, so the next one finds the relay
  // in place.
  observers_.RemoveObserver(observer);
}

void DeviceChooserDelegate::OnPortAdded(
    const device::mojom::SerialPortInfo& port) {
  for (Observer& observer : observers_) {
    observer.OnPortAdded(port);
  }
}

void DeviceChooserDelegate::OnPortRemoved(
    const device::mojom::SerialPortInfo& port) {
  for (Observer& observer : observers_) {
    observer.OnPortRemoved(port);
  }
}

void DeviceChooserDelegate::OnPortManagerConnectionError() {
  // Done before the relay, so an observer that registers again during its notice attaches to a
  // context afresh.
  StopObservingContext();
  for (Observer& observer : observers_) {
    observer.OnPortManagerConnectionError();
  }
}

void DeviceChooserDelegate::OnContextShutdown() {
  // The engine's observers stay in the list but hear nothing more until a later `AddObserver`
  // finds a context.
  StopObservingContext();
}

void DeviceChooserDelegate::StopObservingContext() {
  // The pointer is null if the context is already gone or was released before, which makes
  // repeated calls harmless.
  if (observed_context_) {
    observed_context_->RemovePortObserver(this);
  }
  observed_context_.reset();
}

}  // namespace vireo
