#ifndef PLATFORM_UI_VIEWS_VIEW_TRACKER_H_
#define PLATFORM_UI_VIEWS_VIEW_TRACKER_H_

#include "platform/ui/views/view.h"

namespace views {

// Remembers a view until it is deleted: then `view` answers null. UI thread
// only.
class ViewTracker : public ViewObserver {
 public:
  explicit ViewTracker(View* view = nullptr);
  ViewTracker(const ViewTracker&) = delete;
  ViewTracker& operator=(const ViewTracker&) = delete;
  ~ViewTracker() override;

  // `view` may be null.
  void SetView(View* view);
  View* view() const { return view_; }

  // ViewObserver:
  void OnViewIsDeleting(View* observed) override;

 private:
  View* view_ = nullptr;  // Observed; cleared before it goes.
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_VIEW_TRACKER_H_
