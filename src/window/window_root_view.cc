#include "src/window/window_root_view.h"

namespace vireo {

VIEWS_DEFINE_METADATA(WindowRootView, views::View);

WindowRootView::WindowRootView() {
  set_owned_by_client();
  AddObserver(this);
}

WindowRootView::~WindowRootView() {
  SetContentView(nullptr);
  RemoveObserver(this);
}

void WindowRootView::OnChildViewRemoved(views::View* /*observed*/,
                                        views::View* child) {
  // The content view may be deleted while this view lives.
  if (child == content_view_) {
    content_view_ = nullptr;
  }
}

void WindowRootView::SetContentView(views::View* view) {
  if (content_view_) {
    RemoveChildView(content_view_);
  }
  content_view_ = view;
  if (content_view_) {
    AddChildView(content_view_);
  }
  Layout();
}

void WindowRootView::SetMenu(AppMenuModel* model) {
  menu_model_ = model;
  accelerator_table_.clear();
  if (model) {
    BuildMenuAcceleratorTable(&accelerator_table_, model);
  }
}

bool WindowRootView::AcceleratorPressed(const ui::Accelerator& accelerator) {
  return TriggerMenuAcceleratorTable(accelerator_table_, accelerator);
}

void WindowRootView::Layout() {
  if (content_view_) {
    content_view_->SetBoundsRect(GetLocalBounds());
  }
  views::View::Layout();
}

}  // namespace vireo
