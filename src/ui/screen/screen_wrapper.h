#ifndef SRC_UI_SCREEN_SCREEN_WRAPPER_H_
#define SRC_UI_SCREEN_SCREEN_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "platform/ui/display/display.h"
#include "platform/ui/display/screen.h"
#include "platform/ui/gfx/geometry/point.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// A screen object of the main script: the displays, the cursor and the
// pixel and DIP conversions, and an emitter of display changes. Each object
// observes the platform's screen on its own; the platform's notices are
// emitted from later tasks, never inside the notice. UI thread only.
class ScreenWrapper : public WrappedObjectBase,
                      public display::DisplayObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The module function: a new screen object; undefined with an Error
  // before the application is ready or without a platform screen.
  static v8::Local<v8::Value> Create(v8::Isolate* isolate);

  ScreenWrapper(const ScreenWrapper&) = delete;
  ScreenWrapper& operator=(const ScreenWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // display::DisplayObserver:
  void OnDisplayAdded(const display::Display& new_display) override;
  void OnDisplaysRemoved(const std::vector<display::Display>& removed) override;
  void OnDisplayMetricsChanged(const display::Display& display,
                               uint32_t changed_metrics) override;

 private:
  explicit ScreenWrapper(display::Screen* screen);
  ~ScreenWrapper() override;

  gfx::Point GetCursorPosition();
  display::Display GetPrimaryDisplay();
  v8::Local<v8::Value> GetAllDisplays(v8::Isolate* isolate);
  display::Display GetNearestDisplay(const gfx::Point& point);
  gfx::PointF PixelPointToDip(const gfx::PointF& point);
  gfx::Point DipPointToPixels(const gfx::Point& point);
  display::Display GetDisplayForRect(gin::Arguments* args);

  void EmitDisplayEvent(const char* name, const display::Display& display);
  void EmitDisplayMetricsEvent(const display::Display& display,
                               const std::vector<const char*>& metrics);

  display::Screen* screen_;  // Process-wide; cleared by the destructor.
  base::WeakPtrFactory<ScreenWrapper> weak_factory_{this};
};

// Links the screen module into Node.js's bindings; browser process.
void RegisterScreenModule();
// Links its test controls (displays added, removed and changed, cursor).
void RegisterScreenTestingModule();

}  // namespace vireo

#endif  // SRC_UI_SCREEN_SCREEN_WRAPPER_H_
