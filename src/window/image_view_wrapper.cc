/*
 * Exposes an image view to scripts as a constructible class with one method of its own for setting
 * the picture. Module initialization puts the constructor on the exports, and each construction
 * creates a native `views::ImageView` held through the base wrapper. A process-wide set of living
 * wrappers, maintained by the constructor and destructor, lets the conversion from a script value
 * tell image views from other view wrappers.
 */
#include "src/window/image_view_wrapper.h"

#include <v8-context.h>
#include <v8-function.h>

#include <set>

#include "platform/base/no_destructor.h"
#include "platform/gin/arguments.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/types/image/native_image_converters.h"
#include "src/window/constructor_factory.h"
#include "src/window/window_names.h"

namespace vireo {
namespace names = window_names;
namespace {

std::set<const ViewWrapper*>& Live() {
  // `NoDestructor` keeps the set alive through process exit, so a wrapper destroyed late can still
  // erase itself.
  static base::NoDestructor<std::set<const ViewWrapper*>> live;
  return *live;
}

void FillImageViewExports(v8::Isolate* isolate,
                          v8::Local<v8::Context> context,
                          v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor =
      ImageViewWrapper::GetConstructor(isolate);
  // With no constructor the exports simply lack the class; the empty handle must not reach `Set`.
  if (constructor.IsEmpty()) {
    return;
  }
  exports
      ->Set(context, gin::StringToSymbol(isolate, names::kImageViewClassName),
            constructor)
      .Check();
}

node::node_module g_image_view_module =
    VIREO_MODULE_BINDING_RECORD("image_view",
                                InitializeModuleBinding<&FillImageViewExports>);

}  // namespace

gin::WrapperInfo ImageViewWrapper::kWrapperInfo;

// static
void ImageViewWrapper::RegisterModule() {
  RegisterModuleBinding(&g_image_view_module);
}

// static
ImageViewWrapper* ImageViewWrapper::FromV8(v8::Isolate* isolate,
                                           v8::Local<v8::Value> value) {
  ViewWrapper* object = ViewWrapper::FromV8(isolate, value);
  // Membership is what makes the downcast valid, since only this class's constructor inserts. A
  // null `object` is never in the set, so it gives null as well.
  return Live().contains(object) ? static_cast<ImageViewWrapper*>(object)
                                 : nullptr;
}

// static
v8::Local<v8::Function> ImageViewWrapper::GetConstructor(v8::Isolate* isolate) {
  return GetConstructorFunction(
      isolate, isolate->GetCurrentContext(),
      {&kWrapperInfo, names::kImageViewClassName,
       MakeConstructorCallback(&ImageViewWrapper::Create),
       &ImageViewWrapper::FillPrototype});
}

// static
bool ImageViewWrapper::Create(gin::Arguments* args) {
  (new ImageViewWrapper(args->isolate()))->BindToConstructorReceiver(args);
  return true;
}

// static
void ImageViewWrapper::FillPrototype(v8::Isolate* isolate,
                                     v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kImageViewClassName};
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(
          names::kSetImageMethod,
          CreateMethodTemplate(isolate, &ImageViewWrapper::SetImage, options));
}

ImageViewWrapper::ImageViewWrapper(v8::Isolate* isolate)
    : ViewWrapper(isolate, new views::ImageView()) {
  Live().insert(this);
}

ImageViewWrapper::~ImageViewWrapper() {
  // Without this, a different kind of view wrapper later allocated at the same address would pass
  // the check in `FromV8`.
  Live().erase(this);
}

views::ImageView* ImageViewWrapper::image_view() const {
  // The cast holds because the constructor gives the base a `views::ImageView`; a null view stays
  // null, which `SetImage` checks for.
  return static_cast<views::ImageView*>(view());
}

void ImageViewWrapper::SetImage(const gfx::Image& image) {
  if (views::ImageView* view = image_view()) {
    view->SetImage(image.AsImageSkia());
  }
}

}  // namespace vireo
