/*
 * Works out the zoom level of a page and tells subscribers when one changes. A lookup goes from
 * the narrowest setting to the widest: the frame's temporary level, then scheme and host, then the
 * host alone, then the default. Each storage partition creates its map on first request and lets
 * the embedder's zoom delegate, if there is one, fill it. Setters update the stored levels before
 * calling Notify(), so a subscriber that reads the map back sees the new state.
 */
#include "platform/content/public/browser/host_zoom_map.h"

#include <memory>

#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/network/url/gurl.h"

namespace content {
namespace {

// A URL without a host (a file) keys its levels by its whole text.
std::string HostOrSpec(const GURL& url) {
  return url.host().empty() ? url.spec() : url.host();
}

// The host of the page in `frame`; empty when the frame is gone.
std::string HostOfFrame(const HostZoomMap::FrameId& frame) {
  RenderFrameHost* host = RenderFrameHost::FromID(frame.first, frame.second);
  return host ? HostOrSpec(host->GetLastCommittedURL()) : std::string();
}

}  // namespace

HostZoomMap* StoragePartition::GetHostZoomMap() {
  if (!host_zoom_map_) {
    // The map is stored before the delegate is given it, so a GetHostZoomMap() call made during
    // InitHostZoomMap() gets this map rather than starting a second one.
    host_zoom_map_ = std::make_unique<HostZoomMap>();
    zoom_level_delegate_ = browser_context_->CreateZoomLevelDelegate(GetPath());
    if (zoom_level_delegate_) {
      zoom_level_delegate_->InitHostZoomMap(host_zoom_map_.get());
    }
  }
  return host_zoom_map_.get();
}

// static
HostZoomMap* HostZoomMap::GetDefaultForBrowserContext(BrowserContext* context) {
  return context ? context->GetDefaultStoragePartition()->GetHostZoomMap()
                 : nullptr;
}

// static
HostZoomMap* HostZoomMap::GetForWebContents(WebContents* web_contents) {
  return web_contents
             ? GetDefaultForBrowserContext(web_contents->GetBrowserContext())
             : nullptr;
}

// static
double HostZoomMap::GetZoomLevel(WebContents* web_contents) {
  HostZoomMap* map = GetForWebContents(web_contents);
  if (!map) {
    // Zoom level 0 is a scale factor of 1, so a null `web_contents` reads as unscaled.
    return 0.0;
  }
  RenderFrameHost* main_frame = web_contents->GetPrimaryMainFrame();
  // Without a main frame, (-1, -1) stands in as an id that no real frame should have, so the
  // lookup passes on to the levels for the URL.
  const FrameId frame =
      main_frame ? main_frame->GetGlobalId() : FrameId(-1, -1);
  return map->GetZoomLevelForFrame(frame, web_contents->GetLastCommittedURL());
}

void HostZoomMap::SetDefaultZoomLevel(double level) {
  if (blink::ZoomValuesEqual(level, default_level_)) {
    return;
  }
  // Host entries are left alone. With a.test at 1.0, raising the default from 0 to 1.0 keeps that
  // entry, and a.test stays at 1.0 if the default moves again.
  default_level_ = level;
  // Pages at the default show the new one.
  Notify({ZOOM_CHANGED_FOR_HOST, std::string(), std::string(), level});
}

double HostZoomMap::GetZoomLevelForHost(const std::string& host) const {
  auto it = host_levels_.find(host);
  return it == host_levels_.end() ? default_level_ : it->second;
}

double HostZoomMap::GetZoomLevelForHostAndScheme(
    const std::string& scheme,
    const std::string& host) const {
  auto it = scheme_host_levels_.find({scheme, host});
  return it == scheme_host_levels_.end() ? GetZoomLevelForHost(host)
                                         : it->second;
}

bool HostZoomMap::HasZoomLevel(const std::string& scheme,
                               const std::string& host) const {
  // Asks whether a level was set, not what it is: the default and temporary levels do not count.
  return scheme_host_levels_.contains({scheme, host}) ||
         host_levels_.contains(host);
}

void HostZoomMap::SetZoomLevelForHost(const std::string& host, double level) {
  // A level equal to the default is stored as no entry, so the host follows later changes of the
  // default. With default 0, setting a.test to 1.0 and then to 0 erases it; a new default of 0.5
  // then gives a.test 0.5.
  if (blink::ZoomValuesEqual(level, default_level_)) {
    host_levels_.erase(host);
  } else {
    host_levels_[host] = level;
  }
  Notify({ZOOM_CHANGED_FOR_HOST, host, std::string(), level});
}

void HostZoomMap::SetZoomLevelForHostAndScheme(const std::string& scheme,
                                               const std::string& host,
                                               double level) {
  // Kept even when it equals the default, because it must still override the host's level. With
  // default 0 and a.test at 2.0, setting https and a.test to 0 has to be stored, or the lookup
  // would fall through to 2.0.
  scheme_host_levels_[{scheme, host}] = level;
  Notify({ZOOM_CHANGED_FOR_SCHEME_AND_HOST, host, scheme, level});
}

bool HostZoomMap::UsesTemporaryZoomLevel(const FrameId& frame) const {
  return temporary_levels_.contains(frame);
}

void HostZoomMap::SetTemporaryZoomLevel(const FrameId& frame, double level) {
  temporary_levels_[frame] = level;
  Notify(
      {ZOOM_CHANGED_TEMPORARY_ZOOM, HostOfFrame(frame), std::string(), level});
}

void HostZoomMap::ClearTemporaryZoomLevel(const FrameId& frame) {
  // A frame that had no temporary level changes nothing, so subscribers are not called.
  if (temporary_levels_.erase(frame) == 0) {
    return;
  }
  RenderFrameHost* host = RenderFrameHost::FromID(frame.first, frame.second);
  // The change carries the level the page falls back to, not the one removed. If the frame is
  // gone, the empty URL gives an empty scheme and host.
  const GURL url = host ? host->GetLastCommittedURL() : GURL();
  Notify({ZOOM_CHANGED_TEMPORARY_ZOOM, HostOrSpec(url), std::string(),
          GetZoomLevelForHostAndScheme(url.scheme(), HostOrSpec(url))});
}

void HostZoomMap::ClearZoomLevels() {
  std::map<std::string, double> hosts;
  // The levels are moved out before anyone is told: subscribers reading back find the hosts
  // cleared, and one that sets a level does not alter the map being walked. Temporary levels stay.
  hosts.swap(host_levels_);
  scheme_host_levels_.clear();
  for (const auto& [host, level] : hosts) {
    Notify({ZOOM_CHANGED_FOR_HOST, host, std::string(), default_level_});
  }
}

double HostZoomMap::GetZoomLevelForFrame(const FrameId& frame,
                                         const GURL& url) const {
  auto it = temporary_levels_.find(frame);
  if (it != temporary_levels_.end()) {
    return it->second;
  }
  return GetZoomLevelForHostAndScheme(url.scheme(), HostOrSpec(url));
}

void HostZoomMap::SendErrorPageZoomLevelRefresh() {
  ++error_page_refresh_count_;
  // No level changes here; the empty host gives the same form of change that SetDefaultZoomLevel()
  // sends.
  Notify({ZOOM_CHANGED_FOR_HOST, std::string(), std::string(), default_level_});
}

base::CallbackListSubscription HostZoomMap::AddZoomLevelChangedCallback(
    ZoomLevelChangedCallback callback) {
  // The callback stays registered for as long as the caller keeps the returned subscription;
  // destroying it ends the calls.
  return callbacks_.Add(std::move(callback));
}

void HostZoomMap::Notify(const ZoomLevelChange& change) {
  callbacks_.Notify(change);
}

}  // namespace content
