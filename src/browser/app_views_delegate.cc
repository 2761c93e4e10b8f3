#include "src/browser/app_views_delegate.h"

namespace vireo {

AppViewsDelegate::AppViewsDelegate() = default;

AppViewsDelegate::~AppViewsDelegate() = default;

void AppViewsDelegate::OnBeforeWidgetInit(
    views::WidgetInitParams* params,
    views::NativeWidgetDelegate* delegate) {
  if (params->native_widget) {
    return;
  }
  const bool menu_or_tooltip = params->type == views::WidgetType::kMenu ||
                               params->type == views::WidgetType::kTooltip;
  if (params->parent && !menu_or_tooltip) {
    params->native_widget = new views::InWindowNativeWidget(delegate);
    return;
  }
  params->native_widget = new views::DesktopNativeWidget(delegate);
}

}  // namespace vireo
