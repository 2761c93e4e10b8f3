#ifndef SRC_DEVTOOLS_ZOOM_CONTROLLER_H_
#define SRC_DEVTOOLS_ZOOM_CONTROLLER_H_

#include "platform/base/supports_user_data.h"

namespace content {
class WebContents;
}

namespace vireo {

// The zoom of one contents: its default factor and its current level.
// User data of the contents, made once; UI thread.
class ZoomController : public base::SupportsUserData::Data {
 public:
  // Attaches a controller to `web_contents` unless it has one; the
  // attached controller either way.
  static ZoomController* CreateForWebContents(
      content::WebContents* web_contents);
  // Null for none or null.
  static ZoomController* FromWebContents(content::WebContents* web_contents);

  ZoomController() = default;
  ~ZoomController() override = default;

  void SetDefaultZoomFactor(double factor) { default_factor_ = factor; }
  double GetDefaultZoomFactor() const { return default_factor_; }
  void SetZoomLevel(double level) { level_ = level; }
  double GetZoomLevel() const { return level_; }

 private:
  double default_factor_ = 1.0;
  double level_ = 0.0;
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_ZOOM_CONTROLLER_H_
