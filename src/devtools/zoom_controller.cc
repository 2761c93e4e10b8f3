/*
 * Keeps the zoom level of one web contents and tells observers when it changes. In default mode
 * levels live in the host zoom map, shared by host; the other modes detach the page through a
 * temporary level on its main frame. A change made here is usually parked in pending_event_ before
 * the map is touched, and the map's report comes back through HandleZoomLevelChanged to
 * UpdateState, which sends it. Main-frame navigations drop isolated and manual modes, then apply
 * the default factor.
 */
#include "src/devtools/zoom_controller.h"

#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/network/url/gurl.h"

namespace vireo {
namespace {

// Only the address serves as the user-data key, so the value does not matter.
const char kZoomControllerKey = 0;

// A URL without a host (a file) keys its level by its whole text.
std::string HostOrSpec(const GURL& url) {
  // The port is not part of the host: pages on example.com:80 and example.com:8080 share one
  // level.
  return url.host().empty() ? url.spec() : url.host();
}

}  // namespace

// static
ZoomController* ZoomController::CreateForWebContents(
    content::WebContents* web_contents) {
  // A repeated call returns the existing controller, so its mode, level and observers survive.
  if (ZoomController* existing = FromWebContents(web_contents)) {
    return existing;
  }
  if (!web_contents) {
    return nullptr;
  }
  auto* controller = new ZoomController(web_contents);
  web_contents->SetUserData(&kZoomControllerKey,
                            std::unique_ptr<ZoomController>(controller));
  return controller;
}

// static
ZoomController* ZoomController::FromWebContents(
    content::WebContents* web_contents) {
  return web_contents ? static_cast<ZoomController*>(
                            web_contents->GetUserData(&kZoomControllerKey))
                      : nullptr;
}

ZoomController::ZoomController(content::WebContents* web_contents)
    : content::WebContentsObserver(web_contents),
      host_zoom_map_(content::HostZoomMap::GetForWebContents(web_contents)) {
  if (host_zoom_map_) {
    zoom_level_ = host_zoom_map_->GetDefaultZoomLevel();
  }
  Subscribe();
  UpdateState(std::string());
}

ZoomController::~ZoomController() {
  NotifyDestroyed();
}

double ZoomController::GetZoomLevel() const {
  // In manual mode the map holds only the default level for this frame, as SetZoomMode pins it
  // there, so the page's real level is zoom_level_.
  if (zoom_mode_ == kManual || !host_zoom_map_ || !web_contents()) {
    return zoom_level_;
  }
  return content::HostZoomMap::GetZoomLevel(web_contents());
}

bool ZoomController::SetZoomLevel(double level) {
  content::RenderFrameHost* main_frame =
      web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
  if (zoom_mode_ == kDisabled || !main_frame ||
      !main_frame->IsRenderFrameLive() || !host_zoom_map_) {
    return false;
  }
  // Manual levels never reach the map, so no report would come back and observers are told
  // directly. An equal level counts as success without an event.
  if (zoom_mode_ == kManual) {
    if (blink::ZoomValuesEqual(zoom_level_, level)) {
      return true;
    }
    const double old_level = zoom_level_;
    zoom_level_ = level;
    NotifyChanged({web_contents(), old_level, level, true, zoom_mode_});
    return true;
  }
  // Must be parked before the map is touched, because UpdateState sends it in place of a plain
  // report. Going from 0 to 1, observers get old 0 and new 1; without it both levels would read 1.
  pending_event_ = ZoomChangedEventData{web_contents(), GetZoomLevel(), level,
                                        false, zoom_mode_};
  const content::HostZoomMap::FrameId frame = MainFrameId();
  // A temporary level stays on this frame, so other pages of the same host keep theirs.
  if (zoom_mode_ == kIsolated ||
      host_zoom_map_->UsesTemporaryZoomLevel(frame)) {
    host_zoom_map_->SetTemporaryZoomLevel(frame, level);
    NotifyChanged({web_contents(), zoom_level_, level, true, zoom_mode_});
    return true;
  }
  const GURL url = MainFrameUrl();
  // Without a committed URL there is no host to key the level by. The parked event is dropped so
  // that a later, unrelated report cannot send it.
  if (url.spec().empty()) {
    pending_event_.reset();
    return false;
  }
  // The map reports back inside the call, which hands on the event.
  host_zoom_map_->SetZoomLevelForHost(HostOrSpec(url), level);
  return true;
}

void ZoomController::SetTemporaryZoomLevel(double level) {
  if (!host_zoom_map_) {
    return;
  }
  host_zoom_map_->SetTemporaryZoomLevel(MainFrameId(), level);
  NotifyChanged({web_contents(), zoom_level_, level, true, zoom_mode_});
}

void ZoomController::SetZoomMode(int32_t mode) {
  if (mode == zoom_mode_) {
    return;
  }
  if (mode < kDefault || mode > kDisabled || !host_zoom_map_) {
    zoom_mode_ = mode;
    return;
  }
  const content::HostZoomMap::FrameId frame = MainFrameId();
  // Read before zoom_mode_ changes, since GetZoomLevel chooses its source by the current mode.
  const double start_level = GetZoomLevel();
  pending_event_ = ZoomChangedEventData{web_contents(), start_level,
                                        start_level, false, mode};
  switch (mode) {
    case kDefault: {
      const GURL url = MainFrameUrl();
      if (!url.spec().empty()) {
        const std::string host = HostOrSpec(url);
        // A level stored for the host wins over the page's own; otherwise the page's level becomes
        // the host's. Leaving isolated mode at 2 with 1 stored reports 2 to 1; with nothing
        // stored, the host takes 2.
        if (host_zoom_map_->HasZoomLevel(url.scheme(), host)) {
          const double level =
              host_zoom_map_->GetZoomLevelForHostAndScheme(url.scheme(), host);
          // Set before the map call below, which may already send the parked event.
          pending_event_->new_zoom_level = level;
          host_zoom_map_->SetTemporaryZoomLevel(frame, level);
        } else {
          host_zoom_map_->SetZoomLevelForHost(host, start_level);
        }
      }
      // Comes last, so the frame follows its host's level again only once that level is settled.
      host_zoom_map_->ClearTemporaryZoomLevel(frame);
      break;
    }
    case kIsolated:
      // Disabled mode already left a temporary level on the frame, so the map needs no change and
      // the event is sent from here.
      if (zoom_mode_ == kDisabled) {
        ZoomChangedEventData event = *pending_event_;
        pending_event_.reset();
        NotifyChanged(event);
      } else {
        host_zoom_map_->SetTemporaryZoomLevel(frame, start_level);
      }
      break;
    case kManual:
      if (zoom_mode_ == kDisabled) {
        ZoomChangedEventData event = *pending_event_;
        pending_event_.reset();
        NotifyChanged(event);
      } else {
        // The map is pinned to the default level, while the level the page had moves into
        // zoom_level_ for the manual mode to report.
        host_zoom_map_->SetTemporaryZoomLevel(
            frame, host_zoom_map_->GetDefaultZoomLevel());
        zoom_level_ = start_level;
      }
      break;
    case kDisabled: {
      const double level = host_zoom_map_->GetDefaultZoomLevel();
      pending_event_->new_zoom_level = level;
      host_zoom_map_->SetTemporaryZoomLevel(frame, level);
      break;
    }
  }
  // Changes only after the switch, whose cases test the old mode. Observers called during it find
  // the new mode in the event.
  zoom_mode_ = mode;
}

void ZoomController::AddObserver(Observer* observer) {
  observers_.AddObserver(observer);
}

void ZoomController::RemoveObserver(Observer* observer) {
  observers_.RemoveObserver(observer);
}

void ZoomController::DidFinishNavigation(
    content::NavigationHandle* navigation) {
  if (!navigation->HasCommitted() || !navigation->IsInMainFrame()) {
    return;
  }
  if (navigation->IsErrorPage() && host_zoom_map_) {
    host_zoom_map_->SendErrorPageZoomLevelRefresh();
  }
  // A move within the same document, such as to a fragment, keeps the mode and level.
  if (navigation->IsSameDocument()) {
    return;
  }
  const GURL url = navigation->GetURL();
  // The order matters: the reset returns isolated and manual pages to default mode, so the next
  // step can apply a host level, and UpdateState then sends whatever event is still parked.
  ResetZoomModeOnNavigationIfNeeded(url);
  SetZoomFactorOnNavigationIfNeeded(url);
  UpdateState(std::string());
}

void ZoomController::WebContentsDestroyed() {
  NotifyDestroyed();
}

void ZoomController::RenderFrameHostChanged(
    content::RenderFrameHost* /*old_frame*/,
    content::RenderFrameHost* /*new_frame*/) {
  content::HostZoomMap* map =
      content::HostZoomMap::GetForWebContents(web_contents());
  // The subscription is renewed only when the new frame brings a different map.
  if (map == host_zoom_map_) {
    return;
  }
  host_zoom_map_ = map;
  Subscribe();
}

content::HostZoomMap::FrameId ZoomController::MainFrameId() const {
  content::RenderFrameHost* main_frame =
      web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
  return main_frame ? main_frame->GetGlobalId()
                    : content::HostZoomMap::FrameId(-1, -1);
}

GURL ZoomController::MainFrameUrl() const {
  return web_contents() ? web_contents()->GetLastCommittedURL() : GURL();
}

void ZoomController::Subscribe() {
  // The old subscription goes first, so only the current map reports here. The callback holds a
  // bare pointer and relies on this member ending with the controller.
  zoom_subscription_ = {};
  if (host_zoom_map_) {
    zoom_subscription_ =
        host_zoom_map_->AddZoomLevelChangedCallback(base::BindRepeating(
            &ZoomController::HandleZoomLevelChanged, base::Unretained(this)));
  }
}

void ZoomController::HandleZoomLevelChanged(
    const content::HostZoomMap::ZoomLevelChange& change) {
  UpdateState(change.host);
}

void ZoomController::UpdateState(const std::string& host) {
  const GURL url = MainFrameUrl();
  // An empty host matches every page; otherwise a page on example.com ignores a change for another
  // host. Before the first commit nothing is reported.
  if ((!host.empty() && host != HostOrSpec(url)) || url.spec().empty()) {
    return;
  }
  if (pending_event_) {
    // Copied and cleared before observers run, so one that sets the zoom again parks a fresh
    // event.
    ZoomChangedEventData event = *pending_event_;
    pending_event_.reset();
    NotifyChanged(event);
    return;
  }
  // Nothing parked means the change did not start here, for example another page of the same host
  // was zoomed, so the old level is unknown and both fields carry the current one.
  const double level = GetZoomLevel();
  NotifyChanged({web_contents(), level, level, false, zoom_mode_});
}

void ZoomController::ResetZoomModeOnNavigationIfNeeded(const GURL& url) {
  if ((zoom_mode_ != kIsolated && zoom_mode_ != kManual) || !host_zoom_map_) {
    return;
  }
  zoom_level_ = host_zoom_map_->GetDefaultZoomLevel();
  // The old level is read while the temporary one still applies, and the event is parked before
  // clearing, which may trigger the report.
  pending_event_ = ZoomChangedEventData{
      web_contents(), content::HostZoomMap::GetZoomLevel(web_contents()),
      host_zoom_map_->GetZoomLevelForHostAndScheme(url.scheme(),
                                                   HostOrSpec(url)),
      false, kDefault};
  host_zoom_map_->ClearTemporaryZoomLevel(MainFrameId());
  zoom_mode_ = kDefault;
}

void ZoomController::SetZoomFactorOnNavigationIfNeeded(const GURL& url) {
  if (blink::ZoomValuesEqual(default_zoom_factor_, kUnsetZoomFactor) ||
      !host_zoom_map_) {
    return;
  }
  // An embedder with a temporary level passes it on to this page, ahead of any host level or
  // default factor.
  if (embedder_ && embedder_->web_contents() && embedder_->host_zoom_map_ &&
      embedder_->host_zoom_map_->UsesTemporaryZoomLevel(
          embedder_->MainFrameId())) {
    SetTemporaryZoomLevel(embedder_->GetZoomLevel());
    return;
  }
  // Levels are logarithmic with base 1.2: factor 1.2 is level 1 and 1.44 is level 2. A level
  // stored for the host replaces this one.
  double target = blink::ZoomFactorToZoomLevel(default_zoom_factor_);
  const std::string host = HostOrSpec(url);
  if (host_zoom_map_->HasZoomLevel(url.scheme(), host)) {
    target = host_zoom_map_->GetZoomLevelForHostAndScheme(url.scheme(), host);
  }
  if (blink::ZoomValuesEqual(target, GetZoomLevel())) {
    return;
  }
  content::RenderFrameHost* main_frame =
      web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
  // A first document's renderer starts only as it commits: the level goes
  // into the map, which the commit hands the renderer.
  if (zoom_mode_ == kDefault && main_frame &&
      !main_frame->IsRenderFrameLive() &&
      !host_zoom_map_->UsesTemporaryZoomLevel(MainFrameId()) &&
      !url.spec().empty()) {
    host_zoom_map_->SetZoomLevelForHost(host, target);
    return;
  }
  SetZoomLevel(target);
}

void ZoomController::NotifyChanged(const ZoomChangedEventData& data) {
  for (Observer& observer : observers_) {
    observer.OnZoomChanged(data);
  }
}

void ZoomController::NotifyDestroyed() {
  // Both WebContentsDestroyed and the destructor come here; the flag lets observers hear of it
  // once.
  if (destroyed_notified_) {
    return;
  }
  destroyed_notified_ = true;
  embedder_ = nullptr;
  for (Observer& observer : observers_) {
    observer.OnZoomControllerDestroyed(this);
  }
}

}  // namespace vireo
