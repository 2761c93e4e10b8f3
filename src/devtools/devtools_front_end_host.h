#ifndef SRC_DEVTOOLS_DEVTOOLS_FRONT_END_HOST_H_
#define SRC_DEVTOOLS_DEVTOOLS_FRONT_END_HOST_H_

#include <memory>

namespace content {
class WebContents;
}

namespace views {
class View;
}

namespace vireo {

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
  views::View* GetView() const { return view_.get(); }
  bool is_guest() const { return is_guest_; }
  bool IsDevToolsViewShowing() const { return false; }

 private:
  std::unique_ptr<content::WebContents> inspected_;
  std::unique_ptr<views::View> view_;
  const bool is_guest_;
};

}  // namespace vireo

#endif  // SRC_DEVTOOLS_DEVTOOLS_FRONT_END_HOST_H_
