#ifndef SRC_DEVTOOLS_ZOOM_CONTROLLER_H_
#define SRC_DEVTOOLS_ZOOM_CONTROLLER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/callback_list.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/base/supports_user_data.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "platform/content/public/browser/web_contents_observer.h"

class GURL;

namespace content {
class NavigationHandle;
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

class ZoomController;

// One change of a contents' zoom, as the controller's observers hear it.
struct ZoomChangedEventData {
  content::WebContents* web_contents = nullptr;
  double old_zoom_level = 0.0;
  double new_zoom_level = 0.0;
  bool temporary = false;
  int32_t zoom_mode = 0;
};

// The one place that reads and changes the zoom of one contents, in one of
// four modes: per host (shared by the host's contents), isolated (a
// temporary level of this contents only), manual (recorded here, the page
// is not rescaled) and disabled. Applies the contents' default factor
// after navigations and tells observers of every change. User data of the
// contents, made once; UI thread.
class ZoomController : public content::WebContentsObserver,
                       public base::SupportsUserData::Data {
 public:
  enum ZoomMode : int32_t {
    kDefault = 0,
    kIsolated = 1,
    kManual = 2,
    kDisabled = 3,
  };

  class Observer : public base::CheckedObserver {
   public:
    virtual void OnZoomControllerDestroyed(ZoomController* /*controller*/) {}
    virtual void OnZoomChanged(const ZoomChangedEventData& /*data*/) {}
  };

  // The factor that marks the default factor unset.
  static constexpr double kUnsetZoomFactor = 0.001;

  // Attaches a controller to `web_contents` unless it has one; the
  // attached controller either way (null for a null contents).
  static ZoomController* CreateForWebContents(
      content::WebContents* web_contents);
  // Null for none or null.
  static ZoomController* FromWebContents(content::WebContents* web_contents);

  explicit ZoomController(content::WebContents* web_contents);
  ZoomController(const ZoomController&) = delete;
  ZoomController& operator=(const ZoomController&) = delete;
  ~ZoomController() override;

  // The stored level in manual mode, else the level the page shows at.
  double GetZoomLevel() const;
  // False in disabled mode, for a main frame without a live renderer, and
  // per host without a page URL.
  bool SetZoomLevel(double level);
  void SetTemporaryZoomLevel(double level);
  void SetDefaultZoomFactor(double factor) { default_zoom_factor_ = factor; }
  double GetDefaultZoomFactor() const { return default_zoom_factor_; }
  void SetZoomMode(int32_t mode);
  int32_t zoom_mode() const { return zoom_mode_; }

  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);
  // The controller of the contents this one is a guest of; null for none.
  void SetEmbedderZoomController(ZoomController* embedder) {
    embedder_ = embedder;
  }

  // content::WebContentsObserver:
  void DidFinishNavigation(content::NavigationHandle* navigation) override;
  void WebContentsDestroyed() override;
  void RenderFrameHostChanged(content::RenderFrameHost* old_frame,
                              content::RenderFrameHost* new_frame) override;

 private:
  content::HostZoomMap::FrameId MainFrameId() const;
  GURL MainFrameUrl() const;
  void Subscribe();
  void HandleZoomLevelChanged(const content::HostZoomMap::ZoomLevelChange& c);
  void UpdateState(const std::string& host);
  void ResetZoomModeOnNavigationIfNeeded(const GURL& url);
  void SetZoomFactorOnNavigationIfNeeded(const GURL& url);
  void NotifyChanged(const ZoomChangedEventData& data);
  void NotifyDestroyed();

  int32_t zoom_mode_ = kDefault;
  double zoom_level_ = 0.0;
  double default_zoom_factor_ = kUnsetZoomFactor;
  std::optional<ZoomChangedEventData> pending_event_;
  ZoomController* embedder_ = nullptr;
  base::ObserverList<Observer> observers_;
  content::HostZoomMap* host_zoom_map_ = nullptr;
  base::CallbackListSubscription zoom_subscription_;
  bool destroyed_notified_ = false;
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_ZOOM_CONTROLLER_H_
