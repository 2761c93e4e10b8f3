/*
 * Shows menus as pop-ups and keeps one runner per window in a table sorted by window id. Showing
 * works out a screen position, stores a runner under a fresh serial and starts it. When a runner
 * reports that its menu closed, the notice takes out the matching entry and then runs the script's
 * closed callback. The serial keeps a late notice of an old pop-up away from its successor.
 */
#include "src/api/menu/popup_menu_wrapper.h"

#include <v8.h>

#include <algorithm>

#include "platform/base/functional/bind.h"
#include "platform/gin/arguments.h"
#include "platform/ui/display/screen.h"
#include "src/api/menu/menu_names.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/native_callback.h"
#include "src/contents/context_menu_converters.h"
#include "src/window/host_window.h"
#include "src/window/window_wrapper.h"

namespace vireo {

PopupMenuWrapper::PopupMenuWrapper(v8::Isolate* isolate)
    : MenuWrapper(isolate) {}

PopupMenuWrapper::~PopupMenuWrapper() {
  // Cut first, so a runner that ends during `clear` cannot call `OnMenuClosed` and erase from the
  // vector being cleared.
  weak_factory_.InvalidateWeakPtrs();
  // Destroying a running runner ends its menu while the model still lives.
  runners_.clear();
}

void PopupMenuWrapper::ShowPopup(gin::Arguments* args,
                                 WindowWrapper* window,
                                 v8::Local<v8::Value> /*frame*/,
                                 int32_t x,
                                 int32_t y,
                                 int32_t /*positioning_item*/,
                                 v8::Local<v8::Value> source_value,
                                 v8::Local<v8::Function> closed_function) {
  v8::Isolate* isolate = args->isolate();
  int32_t source_type = 0;
  if (!ConvertV8ToMenuEnum(isolate, source_value, &source_type)) {
    isolate->ThrowException(v8::Exception::TypeError(
        gin::StringToV8(isolate, menu_names::kBadSourceTypeError)));
    return;
  }
  base::RepeatingClosure closed_callback;
  CHECK(ConvertToNativeCallback(isolate, closed_function, &closed_callback));
  HostWindow* host = window->host_window();
  if (!host || !host->widget()) {
    return;
  }
  gfx::Point position;
  // With a content origin of (100, 50), x 10 and y 20 give (110, 70), while x 10 with y -1 gives
  // the cursor.
  if (x != -1 && y != -1) {
    const gfx::Point origin = host->GetContentBounds().origin();
    position = gfx::Point(origin.x() + x, origin.y() + y);
  } else {
    position = display::Screen::GetScreen()->GetCursorScreenPoint();
  }
  base::OnceClosure closed = BindClosedCallback(std::move(closed_callback));
  const int32_t window_id = window->id();
  const uint64_t serial = next_serial_++;
  auto runner = std::make_unique<views::MenuRunner>(
      model(), kPopupRunTypes,
      base::BindRepeating(
          &PopupMenuWrapper::OnMenuClosed, weak_factory_.GetWeakPtr(),
          window_id, serial,
          base::Owned(new base::OnceClosure(std::move(closed)))));
  views::MenuRunner* running = runner.get();
  auto it = FindRunner(window_id);
  if (it != runners_.end() && it->window_id == window_id) {
    // The old runner leaves the table before it goes, so its ending finds
    // the new one there.
    std::unique_ptr<views::MenuRunner> old = std::move(it->runner);
    it->serial = serial;
    it->runner = std::move(runner);
    old.reset();
  } else {
    // `it` is the insertion point: with entries for windows 2 and 5, window 3 goes between them.
    runners_.insert(it, {window_id, serial, std::move(runner)});
  }
  // The entry is already stored, so a closed notice that arrives during this call finds it.
  running->RunMenuAt(host->widget(), nullptr,
                     gfx::Rect(position.x(), position.y(), 0, 0),
                     views::MenuAnchorPosition::kTopLeft, source_type);
}

void PopupMenuWrapper::ClosePopup(int32_t window_id) {
  auto it = FindRunner(window_id);
  if (it != runners_.end() && it->window_id == window_id) {
    // The entry stays until the runner's closed notice.
    it->runner->Cancel();
    return;
  }
  if (window_id != -1) {
    return;
  }
  // Moved out first, so closed notices meet an empty table and cannot disturb the loop.
  std::vector<RunnerEntry> all = std::move(runners_);
  runners_.clear();
  for (RunnerEntry& entry : all) {
    entry.runner->Cancel();
  }
}

void PopupMenuWrapper::OnMenuClosed(int32_t window_id,
                                    uint64_t serial,
                                    base::OnceClosure* closed) {
  auto it = FindRunner(window_id);
  if (it != runners_.end() && it->window_id == window_id &&
      it->serial == serial) {
    runners_.erase(it);
  }
  // Running moves the closure out and leaves it null, so a second notice does not run it again.
  // The entry is already gone, so script may show the menu anew from here.
  if (*closed) {
    std::move(*closed).Run();
  }
}

std::vector<PopupMenuWrapper::RunnerEntry>::iterator
PopupMenuWrapper::FindRunner(int32_t window_id) {
  // Finds the first entry whose id is not below `window_id`. It may be another window's, so
  // callers compare the id.
  return std::lower_bound(runners_.begin(), runners_.end(), window_id,
                          [](const RunnerEntry& entry, int32_t id) {
                            return entry.window_id < id;
                          });
}

}  // namespace vireo
