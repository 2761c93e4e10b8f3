#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_HOST_ZOOM_MAP_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_HOST_ZOOM_MAP_H_

#include <map>
#include <string>
#include <utility>

#include "platform/base/callback_list.h"
#include "platform/base/functional/callback.h"

class GURL;

namespace content {

class BrowserContext;
class WebContents;

// The zoom levels of one storage partition's pages: a default, one per
// host, one per scheme and host, and temporary ones per main frame. A
// page's level is its main frame's temporary level, else its scheme and
// host's, else its host's, else the default. Observers hear each change
// inside the call that made it. Lives on the UI thread.
class HostZoomMap {
 public:
  enum ZoomLevelChangeMode {
    ZOOM_CHANGED_FOR_HOST = 0,
    ZOOM_CHANGED_FOR_SCHEME_AND_HOST = 1,
    ZOOM_CHANGED_TEMPORARY_ZOOM = 2,
  };
  struct ZoomLevelChange {
    ZoomLevelChangeMode mode = ZOOM_CHANGED_FOR_HOST;
    std::string host;
    std::string scheme;
    double zoom_level = 0.0;
  };
  using ZoomLevelChangedCallback =
      base::RepeatingCallback<void(const ZoomLevelChange&)>;
  // A main frame: (render process id, routing id).
  using FrameId = std::pair<int, int>;

  HostZoomMap() = default;
  HostZoomMap(const HostZoomMap&) = delete;
  HostZoomMap& operator=(const HostZoomMap&) = delete;
  ~HostZoomMap() = default;

  // The map of the context's default storage partition.
  static HostZoomMap* GetDefaultForBrowserContext(BrowserContext* context);
  // The map of the contents' partition; null without a context.
  static HostZoomMap* GetForWebContents(WebContents* web_contents);
  // The level `web_contents` shows at now; 0 without a map.
  static double GetZoomLevel(WebContents* web_contents);

  double GetDefaultZoomLevel() const { return default_level_; }
  // Pages without a level of their own follow it.
  void SetDefaultZoomLevel(double level);

  // The host's level; the default for a host without one.
  double GetZoomLevelForHost(const std::string& host) const;
  // The scheme and host's level, else the host's, else the default.
  double GetZoomLevelForHostAndScheme(const std::string& scheme,
                                      const std::string& host) const;
  bool HasZoomLevel(const std::string& scheme, const std::string& host) const;
  // A level equal to the default removes the host's own.
  void SetZoomLevelForHost(const std::string& host, double level);
  void SetZoomLevelForHostAndScheme(const std::string& scheme,
                                    const std::string& host,
                                    double level);

  bool UsesTemporaryZoomLevel(const FrameId& frame) const;
  void SetTemporaryZoomLevel(const FrameId& frame, double level);
  void ClearTemporaryZoomLevel(const FrameId& frame);
  // Every host's own level goes (temporary ones stay).
  void ClearZoomLevels();
  // The level of the page at `url` in `frame`, by the precedence above.
  double GetZoomLevelForFrame(const FrameId& frame, const GURL& url) const;

  // Error pages show at the default level; asks each page to show its
  // level again. Counted for tests.
  void SendErrorPageZoomLevelRefresh();
  int error_page_refresh_count() const { return error_page_refresh_count_; }

  [[nodiscard]] base::CallbackListSubscription AddZoomLevelChangedCallback(
      ZoomLevelChangedCallback callback);

 private:
  void Notify(const ZoomLevelChange& change);

  double default_level_ = 0.0;
  std::map<std::string, double> host_levels_;
  std::map<std::pair<std::string, std::string>, double> scheme_host_levels_;
  std::map<FrameId, double> temporary_levels_;
  int error_page_refresh_count_ = 0;
  base::RepeatingCallbackList<void(const ZoomLevelChange&)> callbacks_;
};

// Makes a partition's zoom levels outlast the process: given the map once,
// when the partition sets it up. Made by the browser context.
class ZoomLevelDelegate {
 public:
  virtual ~ZoomLevelDelegate() = default;
  virtual void InitHostZoomMap(HostZoomMap* host_zoom_map) = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_HOST_ZOOM_MAP_H_
