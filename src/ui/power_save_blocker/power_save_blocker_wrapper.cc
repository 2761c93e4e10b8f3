/*
 * Lets scripts hold off app suspension or display sleep through numbered blockers that share one
 * wake lock per object. Start and Stop edit a list sorted by id and then call UpdateWakeLock,
 * which compares the list with the cached kind and request flag and sends the device service just
 * the difference. The connection to the service is made on first need. Ids come from a
 * process-wide counter. The gin converter at the end turns the script's kind name into the enum
 * that Start takes.
 */
#include "src/ui/power_save_blocker/power_save_blocker_wrapper.h"

#include <node.h>
#include <v8.h>

#include <algorithm>
#include <string>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/device/device_service.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/ui/power_save_blocker/power_save_blocker_names.h"

namespace vireo {
namespace {

namespace names = power_save_blocker_names;

// Shared by every blocker object, so ids stay unique across them.
int32_t g_next_id = 0;

void FillPowerSaveBlockerExports(v8::Isolate* isolate,
                                 v8::Local<v8::Context> context,
                                 v8::Local<v8::Object> exports) {
  v8::Local<v8::Object> blocker = PowerSaveBlockerWrapper::Create(isolate);
  // The export is made while the module loads; without it the module would be useless, so failure
  // ends the process. An exception during Set counts as failure too.
  CHECK(!blocker.IsEmpty());
  CHECK(exports
            ->Set(context, gin::StringToSymbol(isolate, names::kExportKey),
                  blocker)
            .FromMaybe(false));
}

node::node_module g_power_save_blocker_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillPowerSaveBlockerExports>);

}  // namespace

gin::WrapperInfo PowerSaveBlockerWrapper::kWrapperInfo;

// static
v8::Local<v8::Object> PowerSaveBlockerWrapper::Create(v8::Isolate* isolate) {
  return (new PowerSaveBlockerWrapper)->EnsureWrapper(isolate, &kWrapperInfo);
}

PowerSaveBlockerWrapper::PowerSaveBlockerWrapper() = default;
PowerSaveBlockerWrapper::~PowerSaveBlockerWrapper() = default;

gin::ObjectTemplateBuilder PowerSaveBlockerWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kTypeName};
  using W = PowerSaveBlockerWrapper;
  return WrappedObjectBase::MakeTemplateBuilder(isolate)
      .SetMethod(names::kStart,
                 CreateMethodTemplate(isolate, &W::Start, options))
      .SetMethod(names::kStop, CreateMethodTemplate(isolate, &W::Stop, options))
      .SetMethod(names::kIsStarted,
                 CreateMethodTemplate(isolate, &W::IsStarted, options));
}

const char* PowerSaveBlockerWrapper::GetTypeName() {
  return names::kTypeName;
}

namespace {

// Binary search for the first entry whose id is not below `id`; this relies on the list staying
// sorted. The result may be another blocker or the end, so callers compare the id: with ids 0, 2
// and 5, a search for 3 gives the entry of 5, which is also where 3 would be inserted.
auto FindBlocker(std::vector<std::pair<int32_t, WakeLockKind>>& blockers,
                 int32_t id) {
  return std::lower_bound(blockers.begin(), blockers.end(), id,
                          [](const std::pair<int32_t, WakeLockKind>& entry,
                             int32_t key) { return entry.first < key; });
}

}  // namespace

// Adds a blocker and returns its id. The first id is 0, which is falsy in JavaScript, so scripts
// must not test an id for truth.
int32_t PowerSaveBlockerWrapper::Start(WakeLockKind kind) {
  const int32_t id = g_next_id;
  auto it = FindBlocker(blockers_, id);
  if (it == blockers_.end() || it->first != id) {
    // The kind given here is a placeholder, overwritten just below.
    it = blockers_.insert(it, {id, WakeLockKind::kAppSuspension});
  }
  it->second = kind;
  UpdateWakeLock();
  ++g_next_id;
  return id;
}

// An unknown or already stopped id returns false; the update then finds nothing to change.
bool PowerSaveBlockerWrapper::Stop(int32_t id) {
  auto it = FindBlocker(blockers_, id);
  const bool found = it != blockers_.end() && it->first == id;
  if (found) {
    blockers_.erase(it);
  }
  UpdateWakeLock();
  return found;
}

bool PowerSaveBlockerWrapper::IsStarted(int32_t id) {
  auto it = FindBlocker(blockers_, id);
  return it != blockers_.end() && it->first == id;
}

void PowerSaveBlockerWrapper::UpdateWakeLock() {
  // With no blockers left, the request is cancelled once, but current_kind_ keeps its value
  // because the lock keeps its type. If a display blocker was the last, a later app-suspension
  // blocker sees the difference and changes the type back before requesting.
  if (blockers_.empty()) {
    if (requested_) {
      GetWakeLock()->CancelWakeLock();
      requested_ = false;
    }
    return;
  }
  // One display blocker is enough to choose the display kind: app, display, app gives display, and
  // stopping the middle one returns the lock to app suspension.
  const bool display =
      std::any_of(blockers_.begin(), blockers_.end(), [](const auto& entry) {
        return entry.second == WakeLockKind::kDisplaySleep;
      });
  const WakeLockKind wanted =
      display ? WakeLockKind::kDisplaySleep : WakeLockKind::kAppSuspension;
  // Done before the request, so a new request starts with the right kind. The cast relies on
  // WakeLockKind having the same values as the wake-lock types.
  if (wanted != current_kind_) {
    GetWakeLock()->ChangeType(static_cast<device::mojom::WakeLockType>(wanted),
                              base::DoNothing());
    current_kind_ = wanted;
  }
  if (!requested_) {
    GetWakeLock()->RequestWakeLock();
    requested_ = true;
  }
}

// Binds the lock on first use and reuses it afterwards. The provider is needed only for that one
// call, and mojo queues messages, so callers can use the lock at once.
device::mojom::WakeLock* PowerSaveBlockerWrapper::GetWakeLock() {
  if (!wake_lock_.is_bound()) {
    mojo::Remote<device::mojom::WakeLockProvider> provider;
    content::GetDeviceService().BindWakeLockProvider(
        provider.BindNewPipeAndPassReceiver());
    // Starts as app suspension, which must match the initial value of current_kind_; otherwise
    // UpdateWakeLock would skip a needed type change.
    provider->GetWakeLockWithoutContext(
        device::mojom::WakeLockType::kPreventAppSuspension,
        device::mojom::WakeLockReason::kOther, names::kWakeLockDescription,
        wake_lock_.BindNewPipeAndPassReceiver());
  }
  return wake_lock_.get();
}

void RegisterPowerSaveBlockerModule() {
  RegisterModuleBinding(&g_power_save_blocker_module);
}

}  // namespace vireo

namespace gin {

bool Converter<vireo::WakeLockKind>::FromV8(v8::Isolate* isolate,
                                            v8::Local<v8::Value> val,
                                            vireo::WakeLockKind* out) {
  namespace names = vireo::power_save_blocker_names;
  std::string name;
  // Numbers and String objects are refused here, not converted to text.
  if (!val->IsString() || !ConvertFromV8(isolate, val, &name)) {
    return false;
  }
  // The comparison is exact and case-sensitive. On failure `out` is left unwritten.
  if (name == names::kPreventDisplaySleep) {
    *out = vireo::WakeLockKind::kDisplaySleep;
    return true;
  }
  if (name == names::kPreventAppSuspension) {
    *out = vireo::WakeLockKind::kAppSuspension;
    return true;
  }
  return false;
}

}  // namespace gin
