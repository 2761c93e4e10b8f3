#ifndef SRC_API_MENU_POPUP_MENU_WRAPPER_H_
#define SRC_API_MENU_POPUP_MENU_WRAPPER_H_

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/ui/views/controls/menu/menu_runner.h"
#include "src/api/menu/menu_wrapper.h"

namespace vireo {

// The menu class of this platform: shows a menu as a pop-up over windows,
// one runner per window id. Lives on the UI thread.
class PopupMenuWrapper : public MenuWrapper {
 public:
  // Run types of a pop-up's runner.
  static constexpr int32_t kPopupRunTypes =
      views::MenuRunner::HAS_MNEMONICS | views::MenuRunner::CONTEXT_MENU;

  explicit PopupMenuWrapper(v8::Isolate* isolate);
  ~PopupMenuWrapper() override;

  // MenuWrapper:
  void ShowPopup(gin::Arguments* args,
                 WindowWrapper* window,
                 v8::Local<v8::Value> frame,
                 int32_t x,
                 int32_t y,
                 int32_t positioning_item,
                 v8::Local<v8::Value> source_type,
                 v8::Local<v8::Function> closed) override;
  void ClosePopup(int32_t window_id) override;

 private:
  struct RunnerEntry {
    int32_t window_id;
    uint64_t serial;  // Of the pop-up that made the runner.
    std::unique_ptr<views::MenuRunner> runner;
  };

  // The closed notice of pop-up `serial`; its entry goes only while it
  // still holds that pop-up's runner, since a later pop-up over the window
  // may have replaced it. `closed` runs at most once.
  void OnMenuClosed(int32_t window_id,
                    uint64_t serial,
                    base::OnceClosure* closed);
  std::vector<RunnerEntry>::iterator FindRunner(int32_t window_id);

  std::vector<RunnerEntry> runners_;  // Sorted by window id.
  uint64_t next_serial_ = 1;
  base::WeakPtrFactory<PopupMenuWrapper> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_API_MENU_POPUP_MENU_WRAPPER_H_
