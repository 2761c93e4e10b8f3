#ifndef SRC_WINDOW_WINDOW_WRAPPER_H_
#define SRC_WINDOW_WINDOW_WRAPPER_H_

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/constructible_object_base.h"
#include "src/bridge/node_buffer_pool.h"
#include "src/bridge/numbered_object_base.h"
#include "src/bridge/script_dictionary.h"
#include "src/bridge/shared_js_function.h"
#include "src/window/host_window.h"
#include "src/window/host_window_observer.h"
#include "src/window/tracked_object_map.h"
#include "src/window/window_converters.h"

namespace gin {
class Arguments;
}

namespace vireo {

class ViewWrapper;

// The native side of the script base window class and of the classes
// derived from it: owns the window's `HostWindow`, keeps the script objects
// the window refers to (content view, parent, menu, child windows), turns
// the window's notices into events and runs the script hooks of native
// messages. Its script object is pinned until the native side is deleted;
// closing detaches it. UI thread only.
class WindowWrapper : public NumberedObjectBase,
                      public ConstructibleObjectBase,
                      public HostWindowObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Registers the base window module's linked binding.
  static void RegisterModule();
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate);
  // The module's exports: the class with its two class functions.
  static void FillExports(v8::Isolate* isolate,
                          v8::Local<v8::Context> context,
                          v8::Local<v8::Object> exports);

  // The window object behind `value`: an object of the base window class or
  // a derived one whose native side is alive; null for any other value.
  static WindowWrapper* FromV8(v8::Isolate* isolate,
                               v8::Local<v8::Value> value);

  ~WindowWrapper() override;

  HostWindow* host_window() const { return host_window_.get(); }

  // ConstructibleObjectBase:
  void BindToWrapper(v8::Isolate* isolate,
                     v8::Local<v8::Object> wrapper) override;

  // Entries of the prototype with work of their own.
  void SetContentView(ViewWrapper* view);
  v8::Local<v8::Value> GetContentView(v8::Isolate* isolate);
  virtual void Focus();
  virtual void Blur();
  virtual void Show();
  virtual void ShowInactive();
  void SetBounds(const WindowRect& bounds, gin::Arguments* args);
  void SetSize(int32_t width, int32_t height, gin::Arguments* args);
  void SetContentBounds(const WindowRect& bounds, gin::Arguments* args);
  void SetContentSize(int32_t width, int32_t height, gin::Arguments* args);
  void SetMinimumSize(int32_t width, int32_t height);
  void SetMaximumSize(int32_t width, int32_t height);
  void SetOffsetPair(double first, gin::Arguments* args);
  void PlaceAbove(const std::string& source_id, gin::Arguments* args);
  void SetStackingLevel(bool above, gin::Arguments* args);
  void SetPosition(int32_t x, int32_t y, gin::Arguments* args);
  virtual void SetBackgroundColor(const std::string& color);
  std::string GetBackgroundColor();
  void SetWindowShape(const std::vector<WindowRect>& rects);
  void SetMouseTransparent(bool ignore, gin::Arguments* args);
  void SetMenu(v8::Local<v8::Value> menu, gin::Arguments* args);
  void ClearMenu();
  void SetParentWindow(v8::Local<v8::Value> parent, gin::Arguments* args);
  v8::Local<v8::Value> GetParentWindow(v8::Isolate* isolate);
  std::vector<v8::Local<v8::Value>> GetChildWindows(v8::Isolate* isolate);
  v8::Local<v8::Value> GetPlatformHandle(v8::Isolate* isolate);
  void SetOnAllDesktops(bool visible, gin::Arguments* args);
  virtual void SetStyleText(v8::Local<v8::Value> value, gin::Arguments* args);
  virtual void SetBackdropMaterial(const std::string& material);
  void AcceptObjectList(const std::vector<v8::Local<v8::Object>>& objects);
  void AcceptObject(v8::Local<v8::Object> object);
  void SetAspectRatioLock(double ratio, gin::Arguments* args);
  void SetIcon(v8::Local<v8::Value> icon, gin::Arguments* args);
  void SetFrameAccentColor(gin::Arguments* args);
  v8::Local<v8::Value> GetFrameAccentColor(v8::Isolate* isolate);
  bool AddMessageHook(uint32_t message, v8::Local<v8::Function> hook);
  bool HasMessageHook(uint32_t message) const;
  void RemoveMessageHook(uint32_t message);
  void ClearMessageHooks();
  void SetTitleBarOverlay(v8::Local<v8::Object> options, gin::Arguments* args);
  // Closes the native window at once unless it is gone already.
  virtual void CloseImmediately();

  // HostWindowObserver:
  void OnCloseRequested(bool* prevent) override;
  void OnWindowDestroyed() override;
  void OnBlur() override;
  void OnFocus() override;
  void OnShow() override;
  void OnHide() override;
  void OnMaximize() override;
  void OnUnmaximize() override;
  void OnMinimize() override;
  void OnRestore() override;
  void OnWillResize(const gfx::Rect& bounds,
                    WindowEdge edge,
                    bool* prevent) override;
  void OnResize() override;
  void OnResized() override;
  void OnWillMove(const gfx::Rect& bounds, bool* prevent) override;
  void OnMove() override;
  void OnMoved() override;
  void OnEnterFullScreen() override;
  void OnLeaveFullScreen() override;
  void OnEnterHtmlFullScreen() override;
  void OnLeaveHtmlFullScreen() override;
  void OnStackingLevelChanged() override;
  void OnSystemContextMenu(int32_t x, int32_t y, bool* prevent) override;
  void OnWindowMessage(uint32_t message,
                       uint64_t wparam,
                       int64_t lparam) override;
  void OnAppCommand(std::string_view command) override;

 protected:
  WindowWrapper(v8::Isolate* isolate, const ScriptDictionary& options);
  // Around a given host window (tests, and derived classes that make their
  // own).
  WindowWrapper(v8::Isolate* isolate, std::unique_ptr<HostWindow> host_window);

  // Emits `name` with a fresh event object and `args`; whether a listener
  // prevented it. Nothing without a script object.
  template <typename... Args>
  bool Emit(std::string_view name, const Args&... args);
  // Emits `name` in a later task, unless the window is gone by then.
  void EmitLater(const char* name);

 private:
  static bool Create(gin::Arguments* args);
  static void FillPrototype(v8::Isolate* isolate,
                            v8::Local<v8::ObjectTemplate> prototype);

  void EmitNow(const char* name);
  void DetachFromWrapper();
  void RemoveFromParent();
  bool ApplyIcon(v8::Local<v8::Value> value, bool warn);
  void ApplyContentView(v8::Local<v8::Object> object, ViewWrapper* view);

  v8::Isolate* const isolate_;  // Outlives this object.
  std::map<uint32_t, SharedJsFunction> message_hooks_;
  // The buffers of the hooks' parameters.
  NodeBufferPool message_buffers_;
  v8::Global<v8::Object> content_view_;
  v8::Global<v8::Value> menu_;
  v8::Global<v8::Object> parent_window_;
  v8::Global<v8::Object> icon_;
  TrackedObjectMap child_windows_;
  std::unique_ptr<HostWindow> host_window_;
  v8::Global<v8::Object> pin_;
  base::WeakPtrFactory<WindowWrapper> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_WINDOW_WINDOW_WRAPPER_H_
