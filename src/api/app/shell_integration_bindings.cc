/*
 * Connects the application object's shell features to script: recent documents, URL-scheme
 * handlers, login items, user tasks and preferred languages. AddShellIntegrationMethods puts each
 * function on the object template under its script name, and most of the functions hand their work
 * straight to the modules that do it. Looking up a scheme's application is the asynchronous one:
 * it returns a promise, asks the shell for path and name, then takes the icon from the cache or
 * waits for a load. Both icon routes end in ResolveWithApplication, which builds the object script
 * receives.
 */
#include "src/api/app/shell_integration_bindings.h"

#include <v8.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/cancelable_task_tracker.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/ui/base/icon_manager.h"
#include "platform/ui/gfx/image.h"
#include "platform/win/shell_association.h"
#include "src/api/app/app_names.h"
#include "src/api/app/app_wrapper.h"
#include "src/api/app/login_item_converters.h"
#include "src/api/app/login_item_settings.h"
#include "src/api/app/protocol_client.h"
#include "src/api/app/recent_documents.h"
#include "src/api/app/user_tasks.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/browser_main_state.h"
#include "src/types/image/native_image_wrapper.h"
#include "src/win/preferred_languages.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

// The icon of a scheme's application is asked for at this scale.
constexpr float kProtocolIconScale = 1.0f;

v8::Local<v8::Value> GetLoginItemSettings(AppWrapper* /*app*/,
                                          gin::Arguments* args) {
  LoginItemOptions options;
  v8::Local<v8::Value> value;
  // A missing argument and an explicit undefined mean the same: the query is made with default
  // options.
  if (args->GetNext(&value) && !value->IsUndefined()) {
    ConvertV8ToLoginItemOptions(args->isolate(), value, &options);
  }
  LoginItemQuery query;
  // Only the path and the arguments take part in the query; other options passed by script have no
  // effect on what is read.
  query.path = options.path;
  query.args = options.args;
  return ConvertLoginItemOptionsToV8(args->isolate(),
                                     ReadLoginItemSettings(query));
}

void SetLoginItemSettings(const LoginItemOptions& options) {
  WriteLoginItemSettings(options);
}

// Icon loads of scheme applications; cancelled with the process.
base::CancelableTaskTracker* ProtocolIconTracker() {
  // Created on first use and shared by all icon loads started here. NoDestructor keeps it from
  // being destroyed at exit.
  static base::NoDestructor<base::CancelableTaskTracker> tracker;
  return tracker.get();
}

void ResolveWithApplication(PendingPromise promise,
                            const std::u16string& path,
                            const std::u16string& name,
                            const gfx::Image& icon) {
  // Opened before any V8 object is made. After an icon load this runs from a callback, with no
  // script call around it, and the scope supplies the context that Resolve needs.
  PromiseResolutionScope scope(promise);
  v8::Isolate* isolate = promise.isolate();
  v8::Local<v8::Object> image = NativeImageWrapper::Create(isolate, icon).first;
  if (image.IsEmpty()) {
    return;
  }
  ScriptDictionary info = ScriptDictionary::CreateEmpty(isolate);
  info.SetValue(win_names::kInfoIcon, image);
  info.SetValue(win_names::kInfoName, ConvertWideStringToV8(isolate, name));
  info.SetValue(win_names::kInfoPath, ConvertWideStringToV8(isolate, path));
  std::ignore =
      promise.ResolverHandle()->Resolve(scope.context(), info.GetHandle());
}

void OnProtocolIconLoaded(std::u16string path,
                          std::u16string name,
                          PendingPromise promise,
                          gfx::Image icon) {
  // A load that finds no icon still calls back, with an empty image, so the failure has to be
  // turned into a rejection here.
  if (icon.IsEmpty()) {
    std::ignore = promise.RejectWithErrorText(win_names::kProtocolIconFailed);
    return;
  }
  ResolveWithApplication(std::move(promise), path, name, icon);
}

v8::Local<v8::Promise> GetProtocolApplicationInfo(v8::Isolate* isolate,
                                                  const std::string& url) {
  PendingPromise promise(isolate);
  // Taken at once, because the promise is later moved into the icon callback or into
  // ResolveWithApplication, while this handle is what each path returns.
  v8::Local<v8::Promise> result = promise.PromiseObject();
  const std::u16string path =
      QueryProtocolAssociation(ASSOCSTR_EXECUTABLE, url);
  // Failures are reported through the promise and not thrown. Path and name have separate error
  // texts, so script can tell a scheme without a handler from a handler without a display name.
  if (path.empty()) {
    std::ignore = promise.RejectWithErrorText(win_names::kNoProtocolHandler);
    return result;
  }
  const std::u16string name =
      QueryProtocolAssociation(ASSOCSTR_FRIENDLYAPPNAME, url);
  if (name.empty()) {
    std::ignore =
        promise.RejectWithErrorText(win_names::kNoProtocolHandlerName);
    return result;
  }
  BrowserMainState* main_parts = BrowserMainState::Get();
  if (!main_parts) {
    std::ignore = promise.RejectWithErrorText(win_names::kProtocolIconFailed);
    return result;
  }
  ui::IconManager* icons = main_parts->EnsureIconManager();
  const base::FilePath file = base::FilePath::FromUTF16Unsafe(path);
  // With the icon in the cache the promise is resolved before it is returned to script. The image
  // belongs to the icon manager and is used only during this call.
  if (const gfx::Image* cached = icons->LookupIconFromFilepath(
          file, ui::IconManager::IconSize::kLarge, kProtocolIconScale)) {
    ResolveWithApplication(std::move(promise), path, name, *cached);
    return result;
  }
  // The file, size and scale must match those of the lookup above, or an icon loaded here would
  // not be found there next time. Path and name are copied into the callback, which runs after
  // this function has returned.
  icons->LoadIcon(
      file, ui::IconManager::IconSize::kLarge, kProtocolIconScale,
      base::BindOnce(&OnProtocolIconLoaded, path, name, std::move(promise)),
      ProtocolIconTracker());
  return result;
}

void AddRecentDocument(const base::FilePath& path) {
  RecordRecentDocument(path);
}

void ClearRecent() {
  ClearRecentDocuments();
}

std::vector<std::string> GetRecent() {
  return GetRecentDocuments();
}

// A list that does not convert throws the binding's argument error and
// changes nothing.
bool SetTasks(gin::Arguments* args) {
  std::vector<UserTaskEntry> tasks;
  // Only peeked at, so that on failure the list is still the next argument and the error names the
  // right one. Skip consumes it after the conversion has succeeded. The entries gather in a local
  // vector, and SetUserTasks is not reached with a partly converted list.
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() ||
      !ConvertToUserTaskList(args->isolate(), value, &tasks)) {
    ThrowErrorForNextArgument(args);
    return false;
  }
  args->Skip();
  return SetUserTasks(tasks);
}

std::vector<std::string> GetPreferredLanguages() {
  return GetPreferredSystemLanguages();
}

}  // namespace

void AddShellIntegrationMethods(v8::Isolate* isolate,
                                gin::ObjectTemplateBuilder* builder) {
  // Needed for the one function that takes the AppWrapper as its first parameter. The others work
  // on process-wide or per-user state and are bound without it.
  const MethodBindingOptions receiver = {true, app_names::kTypeName};
  // The C++ signatures define the script arguments, so changing a parameter here changes the
  // script interface. In the protocol-client functions the scheme is converted first and
  // gin::Arguments then stands at the argument after it, which is where BuildProtocolLaunchCommand
  // starts reading the optional executable.
  builder
      ->SetMethod(app_names::kAddRecentDocument,
                  CreateMethodTemplate(isolate, &AddRecentDocument))
      .SetMethod(app_names::kClearRecentDocuments,
                 CreateMethodTemplate(isolate, &ClearRecent))
      .SetMethod(app_names::kGetRecentDocuments,
                 CreateMethodTemplate(isolate, &GetRecent))
      .SetMethod(app_names::kIsDefaultProtocolClient,
                 CreateMethodTemplate(isolate, &IsProtocolClientRegistered))
      .SetMethod(app_names::kRemoveAsDefaultProtocolClient,
                 CreateMethodTemplate(isolate, &UnregisterProtocolClient))
      .SetMethod(app_names::kSetAsDefaultProtocolClient,
                 CreateMethodTemplate(isolate, &RegisterProtocolClient))
      .SetMethod(app_names::kGetApplicationInfoForProtocol,
                 CreateMethodTemplate(isolate, &GetProtocolApplicationInfo))
      .SetMethod(app_names::kGetApplicationNameForProtocol,
                 CreateMethodTemplate(isolate, &GetProtocolApplicationName))
      .SetMethod(app_names::kGetLoginItemSettings,
                 CreateMethodTemplate(isolate, &GetLoginItemSettings, receiver))
      .SetMethod(app_names::kSetLoginItemSettings,
                 CreateMethodTemplate(isolate, &SetLoginItemSettings))
      .SetMethod(app_names::kSetUserTasks,
                 CreateMethodTemplate(isolate, &SetTasks))
      .SetMethod(app_names::kGetPreferredSystemLanguages,
                 CreateMethodTemplate(isolate, &GetPreferredLanguages));
}

}  // namespace vireo
