/*
 * Lets scripts query displays and the cursor, convert between pixels and DIPs, and listen for
 * display changes. A script calls the module's one function, which reaches ScreenWrapper::Create;
 * the object made there registers itself as a display observer until it is destroyed. Queries go
 * straight to the platform screen, and conversions ask the Windows screen object on each call, so
 * no results are cached. Notices travel the other way: an observer method copies the details into
 * a posted task, and an Emit method later turns them into a script event.
 */
#include "src/ui/screen/screen_wrapper.h"

#include <node.h>
#include <v8.h>

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/gin/converter.h"
#include "platform/ui/display/win/screen_win.h"
#include "src/bridge/converters/converter_names.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/emitter_template_builder.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/browser/app_lifecycle.h"
#include "src/types/image/image_converters.h"
#include "src/ui/screen/screen_names.h"
#include "src/window/host_window.h"
#include "src/window/window_wrapper.h"

namespace vireo {
namespace {

namespace names = screen_names;

// The window argument of the rectangle conversions: null for no window,
// else a live window object's handle. False for anything else.
bool ReadWindowHandle(gin::Arguments* args, HWND* out) {
  // Peeking leaves the argument unconsumed. Skip is called only on success, so after a failure the
  // caller's ThrowErrorForNextArgument still points at the bad argument.
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty()) {
    return false;
  }
  // Only an explicit null means no window; undefined goes on to the window lookup like other
  // values.
  if (value->IsNull()) {
    args->Skip();
    *out = nullptr;
    return true;
  }
  WindowWrapper* window = WindowWrapper::FromV8(args->isolate(), value);
  // A window object can be left without a host window, so both pointers are tested before the
  // native handle is read.
  if (!window || !window->host_window()) {
    return false;
  }
  args->Skip();
  *out = window->host_window()->GetAcceleratedWidget();
  return true;
}

// Reads (window or null, rectangle); throws the argument error otherwise.
bool ReadRectArguments(gin::Arguments* args, HWND* window, gfx::Rect* rect) {
  // Arguments are consumed one at a time. For (null, 5) the null is skipped, then 5 fails to
  // convert to a rectangle, and the error concerns the second argument.
  if (!ReadWindowHandle(args, window)) {
    ThrowErrorForNextArgument(args);
    return false;
  }
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() || !ConvertV8ToRect(args->isolate(), value, rect)) {
    ThrowErrorForNextArgument(args);
    return false;
  }
  args->Skip();
  return true;
}

// Reads its arguments by hand because the first may be null or a window. When reading fails, the
// argument error has already been thrown and undefined is just a filler.
v8::Local<v8::Value> PixelRectToDip(gin::Arguments* args) {
  HWND window = nullptr;
  gfx::Rect rect;
  if (!ReadRectArguments(args, &window, &rect)) {
    return v8::Undefined(args->isolate());
  }
  return ConvertRectToV8(
      args->isolate(),
      display::win::GetScreenWin()->ScreenToDIPRect(window, rect));
}

// The reverse of PixelRectToDip, with the same argument rules; only the ScreenWin call differs.
v8::Local<v8::Value> DipRectToPixels(gin::Arguments* args) {
  HWND window = nullptr;
  gfx::Rect rect;
  if (!ReadRectArguments(args, &window, &rect)) {
    return v8::Undefined(args->isolate());
  }
  return ConvertRectToV8(
      args->isolate(),
      display::win::GetScreenWin()->DIPToScreenRect(window, rect));
}

void FillScreenExports(v8::Isolate* isolate,
                       v8::Local<v8::Context> /*context*/,
                       v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kCreateScreen,
                  &ScreenWrapper::Create);
}

node::node_module g_screen_module =
    VIREO_MODULE_BINDING_RECORD(names::kModuleName,
                                InitializeModuleBinding<&FillScreenExports>);

}  // namespace

// Gin tells wrapped types apart by the address of this object, so the template and the
// EnsureWrapper calls must all use this one definition.
gin::WrapperInfo ScreenWrapper::kWrapperInfo;

// static
v8::Local<v8::Value> ScreenWrapper::Create(v8::Isolate* isolate) {
  // Readiness is tested before the platform screen is asked for, so an early call reports
  // kNotReady rather than kNoScreen.
  AppLifecycle* lifecycle = AppLifecycle::Get();
  if (!lifecycle || !lifecycle->IsReady()) {
    JsErrorRaiser(isolate).RaiseError(names::kNotReady);
    return v8::Undefined(isolate);
  }
  display::Screen* screen = display::Screen::GetScreen();
  if (!screen) {
    JsErrorRaiser(isolate).RaiseError(names::kNoScreen);
    return v8::Undefined(isolate);
  }
  // The wrapper owns the object; without one the object is already gone.
  v8::Local<v8::Object> wrapper =
      (new ScreenWrapper(screen))->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return wrapper;
}

// The screen must not be null, which Create checks first. From here on notices can arrive, and the
// destructor has to undo the registration.
ScreenWrapper::ScreenWrapper(display::Screen* screen) : screen_(screen) {
  screen_->AddObserver(this);
}

// The screen holds a raw observer pointer, so leaving without RemoveObserver would let the next
// notice reach a freed object.
ScreenWrapper::~ScreenWrapper() {
  screen_->RemoveObserver(this);
  screen_ = nullptr;
}

gin::ObjectTemplateBuilder ScreenWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kTypeName};
  using W = ScreenWrapper;
  auto method = [&](auto function) {
    return CreateMethodTemplate(isolate, function, options);
  };
  // The rectangle conversions are free functions that need no screen object, so they are bound as
  // plain callbacks without the member options above.
  auto plain = [&](auto function) {
    return CreateMethodTemplate(isolate, base::BindRepeating(function));
  };
  return MakeEmitterTemplateBuilder(isolate, &kWrapperInfo, names::kTypeName)
      .SetMethod(names::kGetCursorScreenPoint, method(&W::GetCursorPosition))
      .SetMethod(names::kGetPrimaryDisplay, method(&W::GetPrimaryDisplay))
      .SetMethod(names::kGetAllDisplays, method(&W::GetAllDisplays))
      .SetMethod(names::kGetDisplayNearestPoint, method(&W::GetNearestDisplay))
      .SetMethod(names::kScreenToDipPoint, method(&W::PixelPointToDip))
      .SetMethod(names::kDipToScreenPoint, method(&W::DipPointToPixels))
      .SetMethod(names::kScreenToDipRect, plain(&PixelRectToDip))
      .SetMethod(names::kDipToScreenRect, plain(&DipRectToPixels))
      .SetMethod(names::kGetDisplayMatching, method(&W::GetDisplayForRect));
}

const char* ScreenWrapper::GetTypeName() {
  return names::kTypeName;
}

gfx::Point ScreenWrapper::GetCursorPosition() {
  return screen_->GetCursorScreenPoint();
}

display::Display ScreenWrapper::GetPrimaryDisplay() {
  return screen_->GetPrimaryDisplay();
}

// Values are gathered first and the array is made at the end. One display that fails to convert
// drops the whole list and gives undefined instead of a partial array; no displays at all gives an
// empty array.
v8::Local<v8::Value> ScreenWrapper::GetAllDisplays(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> list;
  for (const display::Display& display : screen_->GetAllDisplays()) {
    v8::Local<v8::Value> value = ConvertDisplayToV8(isolate, display);
    if (value.IsEmpty()) {
      return v8::Undefined(isolate);
    }
    list.push_back(value);
  }
  return v8::Array::New(isolate, list.data(), list.size());
}

display::Display ScreenWrapper::GetNearestDisplay(const gfx::Point& point) {
  return screen_->GetDisplayNearestPoint(point);
}

// Works in floating point because dividing by the scale can leave a fraction: on a display at the
// origin with scale 1.5, pixel 101 is about 67.33 DIP. The opposite direction takes and returns
// whole numbers.
gfx::PointF ScreenWrapper::PixelPointToDip(const gfx::PointF& point) {
  return display::win::GetScreenWin()->ScreenToDIPPoint(point);
}

gfx::Point ScreenWrapper::DipPointToPixels(const gfx::Point& point) {
  return display::win::GetScreenWin()->DIPToScreenPoint(point);
}

// Takes the raw arguments so that it can throw the argument error itself. The default Display
// returned then is only a filler beside that error.
display::Display ScreenWrapper::GetDisplayForRect(gin::Arguments* args) {
  gfx::Rect rect;
  if (!args->GetNext(&rect)) {
    ThrowErrorForNextArgument(args);
    return display::Display();
  }
  return screen_->GetDisplayMatching(rect);
}

// The task stores its own copy of the display, since the reference may not outlive the notice. The
// weak pointer cancels the task if this object is destroyed before it runs.
void ScreenWrapper::OnDisplayAdded(const display::Display& new_display) {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&ScreenWrapper::EmitDisplayEvent,
                                weak_factory_.GetWeakPtr(),
                                static_cast<const char*>(names::kDisplayAdded),
                                new_display));
}

void ScreenWrapper::OnDisplaysRemoved(
    const std::vector<display::Display>& removed) {
  // Posts one task per display, so removing two displays yields two events in the order of the
  // list, and an empty list yields none.
  for (const display::Display& display : removed) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            &ScreenWrapper::EmitDisplayEvent, weak_factory_.GetWeakPtr(),
            static_cast<const char*>(names::kDisplayRemoved), display));
  }
}

void ScreenWrapper::OnDisplayMetricsChanged(const display::Display& display,
                                            uint32_t changed_metrics) {
  // Translates the bit mask into names in a fixed order: work area and rotation bits together give
  // workArea, then rotation. Bits not tested here add no name, and the event is posted even when
  // the list stays empty.
  std::vector<const char*> metrics;
  if (changed_metrics & display::Screen::DISPLAY_METRIC_BOUNDS) {
    metrics.push_back(converter_names::kBounds);
  }
  if (changed_metrics & display::Screen::DISPLAY_METRIC_WORK_AREA) {
    metrics.push_back(names::kWorkAreaMetric);
  }
  if (changed_metrics & display::Screen::DISPLAY_METRIC_DEVICE_SCALE_FACTOR) {
    metrics.push_back(names::kScaleFactorMetric);
  }
  if (changed_metrics & display::Screen::DISPLAY_METRIC_ROTATION) {
    metrics.push_back(names::kRotationMetric);
  }
  // Only pointers to the names move into the task, so anything pushed above must be a constant
  // that outlives it.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&ScreenWrapper::EmitDisplayMetricsEvent,
                     weak_factory_.GetWeakPtr(), display, std::move(metrics)));
}

void ScreenWrapper::EmitDisplayEvent(const char* name,
                                     const display::Display& display) {
  v8::Isolate* isolate = GetMainIsolate();
  // This runs from the task loop, outside any script call, so it opens a handle scope of its own
  // for the handles made below.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate);
  // Without an event object nothing is emitted; the notice is dropped rather than retried.
  if (event_object) {
    EmitEventWithArgs(isolate, wrapper, name, event, display);
  }
}

void ScreenWrapper::EmitDisplayMetricsEvent(
    const display::Display& display,
    const std::vector<const char*>& metrics) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (event_object) {
    // The C string pointers are copied into strings here, giving listeners a list of names as the
    // last argument after the event and the display.
    std::vector<std::string> list(metrics.begin(), metrics.end());
    EmitEventWithArgs(isolate, wrapper, names::kDisplayMetricsChanged, event,
                      display, list);
  }
}

void RegisterScreenModule() {
  RegisterModuleBinding(&g_screen_module);
}

}  // namespace vireo
