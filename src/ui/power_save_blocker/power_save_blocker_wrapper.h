#ifndef SRC_UI_POWER_SAVE_BLOCKER_POWER_SAVE_BLOCKER_WRAPPER_H_
#define SRC_UI_POWER_SAVE_BLOCKER_POWER_SAVE_BLOCKER_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/device/wake_lock.h"
#include "platform/gin/converter.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/remote.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// What a blocker keeps awake; the values are the wake-lock types.
enum class WakeLockKind : int32_t {
  kAppSuspension = 0,
  kDisplaySleep = 1,
};

// The main script's blockers of suspension and display sleep: ids from one
// process-wide counter, and at most one wake lock, requested while any
// blocker is active and of the strongest kind among them. UI thread only.
class PowerSaveBlockerWrapper : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // A new blocker object's script object; empty when none could be made.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate);

  PowerSaveBlockerWrapper(const PowerSaveBlockerWrapper&) = delete;
  PowerSaveBlockerWrapper& operator=(const PowerSaveBlockerWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  PowerSaveBlockerWrapper();
  ~PowerSaveBlockerWrapper() override;

  int32_t Start(WakeLockKind kind);
  bool Stop(int32_t id);
  bool IsStarted(int32_t id);

  void UpdateWakeLock();
  device::mojom::WakeLock* GetWakeLock();

  WakeLockKind current_kind_ = WakeLockKind::kAppSuspension;
  bool requested_ = false;
  std::vector<std::pair<int32_t, WakeLockKind>> blockers_;  // By id.
  mojo::Remote<device::mojom::WakeLock> wake_lock_;
};

// Links the module into Node.js's bindings; browser process.
void RegisterPowerSaveBlockerModule();
// Links its test controls (the wake locks' journal).
void RegisterPowerSaveBlockerTestingModule();

}  // namespace vireo

namespace gin {

// Only the two kind names, exactly; anything else fails.
template <>
struct Converter<vireo::WakeLockKind> {
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     vireo::WakeLockKind* out);
};

}  // namespace gin

#endif  // SRC_UI_POWER_SAVE_BLOCKER_POWER_SAVE_BLOCKER_WRAPPER_H_
