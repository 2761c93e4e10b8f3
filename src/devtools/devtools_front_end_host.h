#ifndef SRC_DEVTOOLS_DEVTOOLS_FRONT_END_HOST_H_
#define SRC_DEVTOOLS_DEVTOOLS_FRONT_END_HOST_H_

#include <array>
#include <memory>

#include "platform/ui/views/view.h"

namespace content {
class WebContents;
}

namespace vireo {

// The view that shows an inspected page (and, once they dock, the
// developer tools beside it), with the page's own rounded corners.
class DevToolsFrontEndView : public views::View {
 public:
  VIEWS_DECLARE_METADATA();

  // Top-left, top-right, bottom-right, bottom-left, in DIP.
  using CornerRadii = std::array<float, 4>;
  void SetCornerRadii(const CornerRadii& radii) { corner_radii_ = radii; }
  const CornerRadii& corner_radii() const { return corner_radii_; }

 private:
  CornerRadii corner_radii_{};
};

// Hosts the developer-tools front end of one inspected contents: owns that
// contents and the view that shows it. No front end opens yet. UI thread.
class DevToolsFrontEndHost {
 public:
  DevToolsFrontEndHost(std::unique_ptr<content::WebContents> inspected,
                       bool is_guest);
  DevToolsFrontEndHost(const DevToolsFrontEndHost&) = delete;
  DevToolsFrontEndHost& operator=(const DevToolsFrontEndHost&) = delete;
  // Destroys a contents it still owns.
  ~DevToolsFrontEndHost();

  // The inspected contents; null after it was given back.
  content::WebContents* GetWebContents() const { return inspected_.get(); }
  // Gives the inspected contents back without destroying it; the view
  // goes with it.
  std::unique_ptr<content::WebContents> ReleaseWebContents();
  // The view that hosts the page; null after the contents was given back.
  DevToolsFrontEndView* GetView() const { return view_.get(); }
  bool is_guest() const { return is_guest_; }
  bool IsDevToolsViewShowing() const { return false; }

 private:
  std::unique_ptr<content::WebContents> inspected_;
  std::unique_ptr<DevToolsFrontEndView> view_;
  const bool is_guest_;
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_DEVTOOLS_FRONT_END_HOST_H_
