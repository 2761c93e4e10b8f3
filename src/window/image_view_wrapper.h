#ifndef SRC_WINDOW_IMAGE_VIEW_WRAPPER_H_
#define SRC_WINDOW_IMAGE_VIEW_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "platform/ui/gfx/image.h"
#include "platform/ui/views/controls/image_view.h"
#include "src/window/view_wrapper.h"

namespace gin {
class Arguments;
}

namespace vireo {

// The native side of the script image-view class: a view showing one
// image, placed in a window's view tree like any other view. UI thread
// only.
class ImageViewWrapper : public ViewWrapper {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Registers the image-view module's linked binding.
  static void RegisterModule();
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate);
  // The live object of this class behind `value`; null for any other value.
  static ImageViewWrapper* FromV8(v8::Isolate* isolate,
                                  v8::Local<v8::Value> value);

  explicit ImageViewWrapper(v8::Isolate* isolate);
  ~ImageViewWrapper() override;

  // An empty image clears the view.
  void SetImage(const gfx::Image& image);

 private:
  static bool Create(gin::Arguments* args);
  static void FillPrototype(v8::Isolate* isolate,
                            v8::Local<v8::ObjectTemplate> prototype);

  views::ImageView* image_view() const;
};

}  // namespace vireo

#endif  // SRC_WINDOW_IMAGE_VIEW_WRAPPER_H_
