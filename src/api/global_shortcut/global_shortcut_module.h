#ifndef SRC_API_GLOBAL_SHORTCUT_GLOBAL_SHORTCUT_MODULE_H_
#define SRC_API_GLOBAL_SHORTCUT_GLOBAL_SHORTCUT_MODULE_H_

#include <map>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/gin/wrapper_info.h"
#include "platform/ui/base/accelerators/accelerator.h"
#include "platform/ui/base/accelerators/global_hotkey_listener.h"
#include "src/bridge/wrapped_object_base.h"

namespace gin {
class Arguments;
}  // namespace gin

namespace vireo {

// The main script's system-wide shortcuts: a table from accelerator to the
// script callback it runs, each key held at the process's hotkey listener
// while it is in the table. Made with the module's exports; deleted once
// its script object is collected, releasing its keys. Lives on the UI
// thread.
class GlobalShortcutWrapper : public ui::GlobalHotkeyListener::Observer,
                              public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // A new object and its script object; empty when none could be made.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate);

  GlobalShortcutWrapper(const GlobalShortcutWrapper&) = delete;
  GlobalShortcutWrapper& operator=(const GlobalShortcutWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // All or none: when one key is refused, the call's own registrations are
  // undone and callbacks it replaced are put back.
  bool AddAccelerators(gin::Arguments* args,
                       const std::vector<ui::Accelerator>& accelerators,
                       v8::Local<v8::Function> callback);
  bool AddAccelerator(gin::Arguments* args,
                      const ui::Accelerator& accelerator,
                      v8::Local<v8::Function> callback);
  bool HasAccelerator(const ui::Accelerator& accelerator);
  void RemoveAccelerator(gin::Arguments* args,
                         const ui::Accelerator& accelerator);
  void RemoveAll(gin::Arguments* args);

  // ui::GlobalHotkeyListener::Observer:
  void OnKeyPressed(const ui::Accelerator& accelerator) override;

 private:
  GlobalShortcutWrapper();
  ~GlobalShortcutWrapper() override;

  // False, with the not-ready Error thrown, before the application is ready.
  bool CheckReady(gin::Arguments* args);
  bool Add(const ui::Accelerator& accelerator, base::RepeatingClosure callback);
  void Remove(const ui::Accelerator& accelerator);
  void ReleaseAll();

  std::map<ui::Accelerator, base::RepeatingClosure> callbacks_;
};

// Registers the global shortcut module of the browser process.
void RegisterGlobalShortcutModule();

}  // namespace vireo

#endif  // SRC_API_GLOBAL_SHORTCUT_GLOBAL_SHORTCUT_MODULE_H_
