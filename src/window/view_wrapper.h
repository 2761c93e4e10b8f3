#ifndef SRC_WINDOW_VIEW_WRAPPER_H_
#define SRC_WINDOW_VIEW_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/gin/wrapper_info.h"
#include "platform/ui/views/view.h"
#include "src/bridge/constructible_object_base.h"
#include "src/bridge/script_dictionary.h"
#include "src/window/window_converters.h"

namespace gin {
class Arguments;
}

namespace vireo {

// The native side of the script view class: wraps one toolkit view, keeps
// the script objects of the children added through it, and gives the view
// a flex layout or a script layout. Lives until its script object is
// collected; UI thread only.
class ViewWrapper : public ConstructibleObjectBase, public views::ViewObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Registers the view module's linked binding.
  static void RegisterModule();
  // The class's constructor in the isolate's current context; empty on
  // failure.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate);
  // A new view object, made as by `new View()`; (empty, null) on failure.
  static std::pair<v8::Local<v8::Object>, ViewWrapper*> CreateNew(
      v8::Isolate* isolate);
  // The live view object behind `value`; null for any other value.
  static ViewWrapper* FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value);

  // Wraps `view`, owned by this wrapper unless `set_owns_view(false)`.
  ViewWrapper(v8::Isolate* isolate, views::View* view);
  ~ViewWrapper() override;

  // Null once the toolkit view was deleted.
  views::View* view() const { return view_; }
  void set_owns_view(bool owns) { owns_view_ = owns; }

  // The prototype's entries.
  void AddChildView(ViewWrapper* child, gin::Arguments* args);
  void RemoveChildView(ViewWrapper* child);
  std::vector<v8::Local<v8::Value>> GetChildren(v8::Isolate* isolate);
  void SetBounds(const WindowRect& bounds);
  WindowRect GetBounds() const;
  void SetBackgroundColorFromScript(gin::Arguments* args);
  void SetBorderRadius(int32_t radius);
  void SetLayout(v8::Local<v8::Object> options_object);
  void SetVisible(bool visible);
  bool GetVisible() const;

  void SetBackgroundColor(std::optional<SkColor> color);

  // views::ViewObserver:
  void OnChildViewRemoved(views::View* observed, views::View* child) override;
  void OnViewBoundsChanged(views::View* observed) override;
  void OnViewIsDeleting(views::View* observed) override;

 private:
  struct ChildEntry {
    views::View* view;  // Owned by the child's wrapper.
    v8::Global<v8::Object> object;
  };

  static bool Create(gin::Arguments* args);
  static void FillPrototype(v8::Isolate* isolate,
                            v8::Local<v8::ObjectTemplate> prototype);

  void ReorderChildView(ViewWrapper* child, size_t position);
  void ApplyBorderRadius();
  void Emit(const char* name);

  v8::Isolate* const isolate_;  // Of the script object; outlives this.
  std::vector<ChildEntry> children_;
  std::optional<int32_t> border_radius_;
  bool owns_view_ = true;
  views::View* view_;  // Owned per `owns_view_`; cleared when deleted.
};

}  // namespace vireo

#endif  // SRC_WINDOW_VIEW_WRAPPER_H_
