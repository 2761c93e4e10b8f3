/*
 * Picks the native widget for new widgets, supplies the executable's icon and answers where
 * auto-hiding taskbars sit. Edge questions are answered at once from edges_, while a thread-pool
 * task asks the shell and StoreAutohideEdges takes the result back. The caller's callback runs
 * only if that result differs from what the caller was told.
 */
#include "src/browser/app_views_delegate.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/task/thread_pool.h"
#include "platform/win/app_bar.h"
#include "platform/win/icon.h"
#include "platform/win/task_dialog.h"

namespace vireo {
namespace {

// Asks the shell for an auto-hide bar on the edge, then falls back to the main taskbar if
// auto-hide is on and the taskbar sits on that edge. A bar found either way must still match the
// monitor.
bool HasAutohideTaskbarOnEdge(UINT edge, HMONITOR monitor) {
  APPBARDATA data{};
  data.cbSize = sizeof(data);
  data.uEdge = edge;
  data.hWnd = GetForegroundWindow();
  HWND bar = reinterpret_cast<HWND>(SHAppBarMessage(ABM_GETAUTOHIDEBAR, &data));
  if (!IsWindow(bar)) {
    APPBARDATA state{};
    state.cbSize = sizeof(state);
    if (!(SHAppBarMessage(ABM_GETSTATE, &state) & ABS_AUTOHIDE)) {
      return false;
    }
    HWND taskbar = FindWindowW(kTaskbarWindowClass, nullptr);
    if (!IsWindow(taskbar)) {
      return false;
    }
    APPBARDATA place{};
    place.cbSize = sizeof(place);
    place.hWnd = taskbar;
    SHAppBarMessage(ABM_GETTASKBARPOS, &place);
    if (place.uEdge == edge) {
      bar = taskbar;
    }
  }
  if (!IsWindow(bar)) {
    return false;
  }
  if (MonitorFromWindow(bar, MONITOR_DEFAULTTONEAREST) == monitor) {
    return true;
  }
  // A bar hidden off its monitor: the pointer stands where it shows.
  POINT cursor{};
  GetCursorPos(&cursor);
  return MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST) == monitor;
}

}  // namespace

AppViewsDelegate::AppViewsDelegate() = default;

AppViewsDelegate::~AppViewsDelegate() = default;

// static
HICON AppViewsDelegate::GetAppIcon() {
  return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
}

// static
int AppViewsDelegate::QueryAutohideEdges(HMONITOR monitor) {
  // The edges are combined as bit flags, so bars on several sides fit in one value.
  int edges = 0;
  if (HasAutohideTaskbarOnEdge(ABE_LEFT, monitor)) {
    edges |= EDGE_LEFT;
  }
  if (HasAutohideTaskbarOnEdge(ABE_TOP, monitor)) {
    edges |= EDGE_TOP;
  }
  if (HasAutohideTaskbarOnEdge(ABE_RIGHT, monitor)) {
    edges |= EDGE_RIGHT;
  }
  if (HasAutohideTaskbarOnEdge(ABE_BOTTOM, monitor)) {
    edges |= EDGE_BOTTOM;
  }
  return edges;
}

void AppViewsDelegate::OnBeforeWidgetInit(
    views::WidgetInitParams* params,
    views::NativeWidgetDelegate* delegate) {
  if (params->native_widget) {
    return;
  }
  const bool menu_or_tooltip = params->type == views::WidgetType::kMenu ||
                               params->type == views::WidgetType::kTooltip;
  // A menu or tooltip with a parent falls through and gets a desktop widget like a parentless one.
  if (params->parent && !menu_or_tooltip) {
    params->native_widget = new views::InWindowNativeWidget(delegate);
    return;
  }
  params->native_widget = new views::DesktopNativeWidget(delegate);
}

HICON AppViewsDelegate::GetDefaultWindowIcon() const {
  return GetAppIcon();
}

HICON AppViewsDelegate::GetSmallWindowIcon() const {
  return GetDefaultWindowIcon();
}

int AppViewsDelegate::GetAppbarAutohideEdges(HMONITOR monitor,
                                             base::OnceClosure callback) {
  // An existing entry is kept, so EDGE_BOTTOM is the answer only until a result is stored. A null
  // monitor gets this answer too but starts no query.
  auto [entry, added] = edges_.try_emplace(monitor, EDGE_BOTTOM);
  const int result = entry->second;
  if (monitor && !in_callback_) {
    // The reply is bound to a weak pointer, so it is dropped if the delegate is gone by then.
    base::ThreadPool::PostTaskAndReplyWithResult(
        FROM_HERE,
        base::BindOnce(&AppViewsDelegate::QueryAutohideEdges, monitor),
        base::BindOnce(&AppViewsDelegate::StoreAutohideEdges,
                       weak_factory_.GetWeakPtr(), monitor, result,
                       std::move(callback)));
  }
  return result;
}

void AppViewsDelegate::StoreAutohideEdges(HMONITOR monitor,
                                          int returned,
                                          base::OnceClosure callback,
                                          int edges) {
  edges_[monitor] = edges;
  // Compares with the answer this caller got, not with the previous entry. If two callers were
  // told EDGE_BOTTOM and both queries find EDGE_LEFT, both callbacks run, though the second reply
  // finds EDGE_LEFT already stored.
  if (edges == returned) {
    return;
  }
  // Restores the earlier value instead of false, so a nested run cannot clear the flag while an
  // outer callback is still running.
  const bool was_in_callback = in_callback_;
  in_callback_ = true;
  std::move(callback).Run();
  in_callback_ = was_in_callback;
}

}  // namespace vireo
