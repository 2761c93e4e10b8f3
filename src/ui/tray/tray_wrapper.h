#ifndef SRC_UI_TRAY_TRAY_WRAPPER_H_
#define SRC_UI_TRAY_TRAY_WRAPPER_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "src/bridge/script_dictionary.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/win/tray/platform_tray_icon.h"

namespace vireo {

// The native object behind a script Tray: one notification-area icon. It
// forwards the script's calls to its icon and emits every notification of
// the icon as an event. It pins its own script object while the icon
// exists, so a tray nobody references keeps its icon. UI thread only.
class TrayWrapper : public WrappedObjectBase,
                    public ExitCleanupRegistrant,
                    public PlatformTrayIconObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate,
                                                v8::Local<v8::Context> context);

  TrayWrapper(const TrayWrapper&) = delete;
  TrayWrapper& operator=(const TrayWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // PlatformTrayIconObserver:
  void OnClicked(const gfx::Rect& bounds,
                 const gfx::Point& position,
                 int modifiers) override;
  void OnDoubleClicked(const gfx::Rect& bounds, int modifiers) override;
  void OnMiddleClicked(const gfx::Rect& bounds, int modifiers) override;
  void OnBalloonShown() override;
  void OnBalloonClicked() override;
  void OnBalloonClosed() override;
  void OnRightClicked(const gfx::Rect& bounds, int modifiers) override;
  void OnPointerEntered(const gfx::Point& position, int modifiers) override;
  void OnPointerLeft(const gfx::Point& position, int modifiers) override;
  void OnMouseMoved(const gfx::Point& position, int modifiers) override;

 private:
  static void Construct(gin::Arguments* args);
  static void FillPrototypeTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype);

  explicit TrayWrapper(std::optional<std::string> guid);
  ~TrayWrapper() override;

  // False, with the 17-character error thrown, once the icon is gone.
  bool CheckAlive(v8::Isolate* isolate);
  void EmitPlain(std::string_view name);
  void EmitWithBounds(std::string_view name,
                      const gfx::Rect& bounds,
                      int modifiers);
  void EmitWithPosition(std::string_view name,
                        const gfx::Point& position,
                        int modifiers);

  // Script methods.
  void Destroy();
  bool IsDestroyed();
  void SetImage(v8::Isolate* isolate, v8::Local<v8::Value> image);
  void SetPressedImage(v8::Isolate* isolate, v8::Local<v8::Value> image);
  void SetToolTip(v8::Isolate* isolate, const std::string& tool_tip);
  void SetTitle(v8::Isolate* isolate,
                const std::string& title,
                std::optional<ScriptDictionary> options);
  std::string GetTitle(v8::Isolate* isolate);
  void SetIgnoreDoubleClicks(v8::Isolate* isolate, bool ignore);
  bool GetIgnoreDoubleClicks(v8::Isolate* isolate);
  void DisplayBalloon(v8::Isolate* isolate, v8::Local<v8::Object> object);
  void RemoveBalloon(v8::Isolate* isolate);
  void Focus(v8::Isolate* isolate);
  void PopUpContextMenu(gin::Arguments* args);
  void CloseContextMenu(v8::Isolate* isolate);
  void SetContextMenu(v8::Isolate* isolate, v8::Local<v8::Value> menu);
  v8::Local<v8::Value> GetBounds(v8::Isolate* isolate);
  v8::Local<v8::Value> GetGuid(v8::Isolate* isolate);

  // The image at the small-icon width; false with the conversion's error
  // thrown.
  bool ReadImage(v8::Isolate* isolate,
                 v8::Local<v8::Value> value,
                 HICON* out,
                 int width);

  v8::Global<v8::Object> pin_;
  v8::Global<v8::Object> menu_;
  std::optional<std::string> guid_;
  std::unique_ptr<PlatformTrayIcon> icon_;
};

// Links the tray module into Node.js's bindings; browser process.
void RegisterTrayModule();
// Links its test controls: the notification area, keys and cursor.
void RegisterTrayTestingModule();

// Whether `text` is an identity: 36 characters, hexadecimal digits in
// groups of 8, 4, 4, 4 and 12 joined by hyphens, letters of either case.
bool IsTrayIdentityText(const std::string& text);

}  // namespace vireo

#endif  // SRC_UI_TRAY_TRAY_WRAPPER_H_
