/*
 * Lets script bind callbacks to system-wide key combinations. The exported object keeps a table
 * from accelerator to callback and registers itself with the hotkey listener, which reports
 * presses back to it. Table and listener must stay in step: a key enters the table only after the
 * listener has accepted it, and leaves both together. Adding and removing require the application
 * to be ready and throw otherwise. The object belongs to its script wrapper and releases its keys
 * when it is destroyed.
 */
#include "src/api/global_shortcut/global_shortcut_module.h"

#include <node.h>
#include <v8.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/base/check.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "src/api/global_shortcut/global_shortcut_names.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/native_callback.h"
#include "src/browser/app_lifecycle.h"

#if defined(VIREO_TESTING)
#include "src/api/global_shortcut/test/global_shortcut_test_controls.h"
#endif

namespace vireo {
namespace {

namespace names = global_shortcut_names;

// Exports one ready-made object rather than separate functions. A failure here stops the process,
// since the module would be unusable without it.
void FillGlobalShortcutExports(v8::Isolate* isolate,
                               v8::Local<v8::Context> context,
                               v8::Local<v8::Object> exports) {
  v8::Local<v8::Object> object = GlobalShortcutWrapper::Create(isolate);
  CHECK(!object.IsEmpty());
  CHECK(exports
            ->Set(context, gin::StringToSymbol(isolate, names::kExportName),
                  object)
            .FromMaybe(false));
}

node::node_module g_global_shortcut_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillGlobalShortcutExports>);

}  // namespace

// gin recognises the wrapped type by the address of this object, so there must be exactly one.
gin::WrapperInfo GlobalShortcutWrapper::kWrapperInfo;

// static
v8::Local<v8::Object> GlobalShortcutWrapper::Create(v8::Isolate* isolate) {
  // The script object owns it from here: collected, it deletes it.
  return (new GlobalShortcutWrapper)->EnsureWrapper(isolate, &kWrapperInfo);
}

GlobalShortcutWrapper::GlobalShortcutWrapper() = default;

// Without this release the listener would keep a pointer to a deleted object and call it on the
// next key press.
GlobalShortcutWrapper::~GlobalShortcutWrapper() {
  // The listener holds a key for this object only while the table has it.
  if (!callbacks_.empty()) {
    ReleaseAll();
  }
}

// Builds the script object's method table; the methods are bound as member functions and run on
// the wrapped native object.
gin::ObjectTemplateBuilder GlobalShortcutWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kClassName};
  return BuildObjectTemplate(isolate, &kWrapperInfo, names::kClassName)
      .SetMethod(names::kRegisterAll,
                 CreateMethodTemplate(
                     isolate, &GlobalShortcutWrapper::AddAccelerators, options))
      .SetMethod(names::kRegister,
                 CreateMethodTemplate(
                     isolate, &GlobalShortcutWrapper::AddAccelerator, options))
      .SetMethod(names::kIsRegistered,
                 CreateMethodTemplate(
                     isolate, &GlobalShortcutWrapper::HasAccelerator, options))
      .SetMethod(
          names::kUnregister,
          CreateMethodTemplate(
              isolate, &GlobalShortcutWrapper::RemoveAccelerator, options))
      .SetMethod(names::kUnregisterAll,
                 CreateMethodTemplate(
                     isolate, &GlobalShortcutWrapper::RemoveAll, options));
}

const char* GlobalShortcutWrapper::GetTypeName() {
  return names::kClassName;
}

// Throws when the application is not ready, and also when there is no lifecycle at all. On false
// an exception is pending, so callers must return without further work.
bool GlobalShortcutWrapper::CheckReady(gin::Arguments* args) {
  AppLifecycle* lifecycle = AppLifecycle::Get();
  if (lifecycle && lifecycle->IsReady()) {
    return true;
  }
  ThrowErrorForArguments(args, names::kNotReadyError);
  return false;
}

// Binds one callback to a list of keys, all or nothing. If a key is refused, the keys handled
// before it go back to what they held before the call. An empty list succeeds.
bool GlobalShortcutWrapper::AddAccelerators(
    gin::Arguments* args,
    const std::vector<ui::Accelerator>& accelerators,
    v8::Local<v8::Function> callback) {
  if (!CheckReady(args)) {
    return false;
  }
  base::RepeatingClosure closure;
  CHECK(ConvertToNativeCallback(args->isolate(), callback, &closure));
  // What each key of this call held before it, in the order first added.
  std::vector<std::pair<ui::Accelerator, std::optional<base::RepeatingClosure>>>
      before;
  for (const ui::Accelerator& accelerator : accelerators) {
    // Stays unset when the key is new, which later decides between restoring a callback and
    // removing the key.
    std::optional<base::RepeatingClosure> previous;
    auto it = callbacks_.find(accelerator);
    if (it != callbacks_.end()) {
      previous = it->second;
    }
    // With keys A, B and C, where A already had a callback and C is refused, A gets its old
    // callback back and B is removed. C needs no undoing, because a refused key never enters the
    // table.
    if (!Add(accelerator, closure)) {
      for (auto& [added, callback_before] : before) {
        if (callback_before) {
          // Only the callback is put back; the key was registered before this call and stays so.
          callbacks_[added] = std::move(*callback_before);
        } else {
          Remove(added);
        }
      }
      return false;
    }
    // A key listed twice is recorded once. A second record would hold this call's own callback as
    // the earlier one, and the rollback, which runs in order, would then leave it in place.
    const bool seen = std::any_of(
        before.begin(), before.end(),
        [&](const auto& entry) { return entry.first == accelerator; });
    if (!seen) {
      before.emplace_back(accelerator, std::move(previous));
    }
  }
  return true;
}

bool GlobalShortcutWrapper::AddAccelerator(gin::Arguments* args,
                                           const ui::Accelerator& accelerator,
                                           v8::Local<v8::Function> callback) {
  if (!CheckReady(args)) {
    return false;
  }
  base::RepeatingClosure closure;
  CHECK(ConvertToNativeCallback(args->isolate(), callback, &closure));
  // No rollback is needed for a single key, as a refusal leaves the table unchanged.
  return Add(accelerator, std::move(closure));
}

// Answers from this object's own table, so a key taken by another program or object reads as not
// registered. It needs no ready check.
bool GlobalShortcutWrapper::HasAccelerator(const ui::Accelerator& accelerator) {
  return callbacks_.contains(accelerator);
}

void GlobalShortcutWrapper::RemoveAccelerator(
    gin::Arguments* args,
    const ui::Accelerator& accelerator) {
  if (CheckReady(args)) {
    Remove(accelerator);
  }
}

void GlobalShortcutWrapper::RemoveAll(gin::Arguments* args) {
  if (CheckReady(args)) {
    ReleaseAll();
  }
}

void GlobalShortcutWrapper::OnKeyPressed(const ui::Accelerator& accelerator) {
  // A press the system queued before the key was let go finds no entry.
  auto it = callbacks_.find(accelerator);
  if (it == callbacks_.end()) {
    return;
  }
  // A copy, so a callback that unregisters its own key outlives its run.
  base::RepeatingClosure callback = it->second;
  // The callback may add or remove keys, so neither the iterator nor the table entry may be used
  // after this call.
  callback.Run();
}

// Asks the listener first and fills the table only on success. A key already in the table has its
// callback replaced.
bool GlobalShortcutWrapper::Add(const ui::Accelerator& accelerator,
                                base::RepeatingClosure callback) {
  ui::GlobalHotkeyListener* listener = ui::GlobalHotkeyListener::Get();
  if (!listener || !listener->Register(accelerator, this)) {
    return false;
  }
  callbacks_[accelerator] = std::move(callback);
  return true;
}

// Does nothing for a key this object does not hold, so the listener is not asked to release
// someone else's registration.
void GlobalShortcutWrapper::Remove(const ui::Accelerator& accelerator) {
  auto it = callbacks_.find(accelerator);
  if (it == callbacks_.end()) {
    return;
  }
  callbacks_.erase(it);
  // The listener may be absent; the table entry is gone by then in either case.
  if (ui::GlobalHotkeyListener* listener = ui::GlobalHotkeyListener::Get()) {
    listener->Unregister(accelerator, this);
  }
}

// Drops all keys in one step, without a ready check, so that the destructor can use it too.
void GlobalShortcutWrapper::ReleaseAll() {
  callbacks_.clear();
  if (ui::GlobalHotkeyListener* listener = ui::GlobalHotkeyListener::Get()) {
    listener->UnregisterAll(this);
  }
}

void RegisterGlobalShortcutModule() {
  RegisterModuleBinding(&g_global_shortcut_module);
#if defined(VIREO_TESTING)
  // Test builds link their extra controls along with the module.
  RegisterGlobalShortcutTestControls();
#endif
}

}  // namespace vireo
