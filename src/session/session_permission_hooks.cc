/*
 * Lets script functions decide the session's permission questions. Each Install method has
 * ReadHook bind the script function to one of the Run functions and hands the resulting handler to
 * the permission manager or, for display media, to the browser context. When such a handler runs,
 * it takes the browser's locker, builds script arguments and goes through CallHook. The check,
 * device and USB class hooks answer by return value; the request, pairing and display media hooks
 * get a wrapped callback to call instead, possibly later. Conversions of frames, contents and the
 * like come from one shared converter table.
 */
#include "src/session/session_permission_hooks.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-microtask-queue.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/values.h"
#include "platform/content/browser/media/desktop_capture.h"
#include "platform/content/public/browser/media_stream_request.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/bridge/shared_js_function.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/browser_context_names.h"
#include "src/browser/display_media_information.h"
#include "src/browser/permission_helper.h"
#include "src/session/session_names.h"
#include "src/session/session_wrapper.h"
#include "src/session/single_use_answer_record.h"

namespace vireo {

namespace names = session_names;

namespace {

using Status = AppPermissionManager::Status;

// One table for the whole process, its entries unset until SetPermissionHookConverters fills them,
// so each use tests its entry first.
PermissionHookConverters& Converters() {
  static PermissionHookConverters converters;
  return converters;
}

v8::Local<v8::Value> WebContentsToV8(v8::Isolate* isolate,
                                     content::WebContents* web_contents) {
  if (!web_contents || !Converters().web_contents) {
    return v8::Null(isolate);
  }
  v8::Local<v8::Value> value = Converters().web_contents(isolate, web_contents);
  // An empty handle must not reach the argument list handed to V8, so a failed conversion becomes
  // null.
  return value.IsEmpty() ? v8::Null(isolate).As<v8::Value>() : value;
}

v8::Local<v8::Value> PermissionTypeToV8(v8::Isolate* isolate, int32_t type) {
  if (!Converters().permission_type) {
    return gin::StringToV8(isolate, "unknown");
  }
  return Converters().permission_type(isolate, &type);
}

v8::Local<v8::Value> DictToV8(v8::Isolate* isolate,
                              const base::Value::Dict& dict) {
  // base::Value takes ownership of a dictionary, so the caller's const one is cloned. A failed
  // conversion gives an empty object, which a hook can still read members from.
  v8::Local<v8::Value> value =
      ConvertBaseValueToV8(isolate, base::Value(dict.Clone()));
  return value.IsEmpty() ? v8::Object::New(isolate).As<v8::Value>() : value;
}

// Calls the hook's function as the bridges do: under the browser's
// locker, in the function's creation context, with a run-microtasks scope
// that runs what the hook queued before returning. `make_args` fills the
// arguments inside that context. Nothing when the function is gone; an
// exception the hook throws is dropped, and gives nothing.
template <typename MakeArgs>
std::optional<v8::Local<v8::Value>> CallHook(v8::Isolate* isolate,
                                             const SharedJsFunction& function,
                                             MakeArgs make_args) {
  if (!function.HasFunction()) {
    return std::nullopt;
  }
  v8::Local<v8::Function> local = function.LocalFunction(isolate);
  v8::Local<v8::Context> context = local->GetCreationContextChecked();
  // Destroyed after context_scope and try_catch, so the queued microtasks run once the call is
  // over and outside try_catch.
  v8::MicrotasksScope microtasks(isolate, context->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);
  // Built with the function's context entered, since some lambdas ask for the current context. The
  // lambda runs at most once per call, which lets it move callbacks out of its captures.
  std::vector<v8::Local<v8::Value>> argv = make_args();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> result;
  if (!local->Call(context, local, static_cast<int>(argv.size()), argv.data())
           .ToLocal(&result)) {
    return std::nullopt;
  }
  // No handle scope is opened here, so the result lives in the caller's, which has to be open. A
  // hook that returns nothing gives undefined, which differs from the nullopt of a hook that
  // threw.
  return result;
}

// Goes by script truthiness: true, 1 and any non-empty string grant, while false, 0, null and an
// explicit undefined deny. A call without an argument throws instead of denying.
bool ReadPermissionStatusArgument(gin::Arguments* args, Status* out) {
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value)) {
    ThrowErrorForNextArgument(args);
    return false;
  }
  *out =
      value->BooleanValue(args->isolate()) ? Status::GRANTED : Status::DENIED;
  return true;
}

bool ReadPairingResponseArgument(gin::Arguments* args, base::Value::Dict* out) {
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) ||
      !ConvertV8ToDictionaryValue(args->isolate(), value, out)) {
    ThrowErrorForNextArgument(args);
    return false;
  }
  return true;
}

void RunPermissionRequestHook(v8::Isolate* isolate,
                              const SharedJsFunction& function,
                              content::WebContents* web_contents,
                              blink::PermissionType type,
                              AppPermissionManager::StatusCallback answer,
                              const base::Value::Dict& details) {
  // The isolate has to be locked before handles are made in it, so the locker comes before the
  // handle scope. The other Run functions keep this order.
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  // CallHook would also notice a missing function, but it then skips the argument lambda, and
  // `answer` would be dropped without being run. Denying here keeps the request answered.
  if (!function.HasFunction()) {
    std::move(answer).Run(Status::DENIED);
    return;
  }
  // The return value is ignored: the answer comes through the wrapped callback, which the hook may
  // keep and call after returning. Wrap receives DENIED as well, the same answer as for a missing
  // function.
  CallHook(isolate, function, [&] {
    return std::vector<v8::Local<v8::Value>>{
        WebContentsToV8(isolate, web_contents),
        PermissionTypeToV8(isolate, static_cast<int32_t>(type)),
        SingleUseAnswerRecord<Status>::Wrap(isolate, std::move(answer),
                                            Status::DENIED,
                                            &ReadPermissionStatusArgument),
        DictToV8(isolate, details)};
  });
}

bool RunPermissionCheckHook(v8::Isolate* isolate,
                            const SharedJsFunction& function,
                            content::WebContents* web_contents,
                            blink::PermissionType type,
                            const GURL& requesting_url,
                            const base::Value::Dict& details) {
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  std::optional<v8::Local<v8::Value>> result = CallHook(isolate, function, [&] {
    return std::vector<v8::Local<v8::Value>>{
        WebContentsToV8(isolate, web_contents),
        PermissionTypeToV8(isolate, static_cast<int32_t>(type)),
        gin::StringToV8(isolate, requesting_url.spec()),
        DictToV8(isolate, details)};
  });
  // False for a hook that is gone, threw or returned a falsy value. The result is read at once, so
  // the hook must answer synchronously: a promise is an object and counts as true.
  return result && (*result)->BooleanValue(isolate);
}

bool RunDevicePermissionHook(v8::Isolate* isolate,
                             const SharedJsFunction& function,
                             const base::Value::Dict& details) {
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  std::optional<v8::Local<v8::Value>> result = CallHook(isolate, function, [&] {
    v8::Local<v8::Value> object = DictToV8(isolate, details);
    // The device's kind reads as its permission's name.
    if (std::optional<int> device_type =
            details.FindInt(browser_context_names::kDeviceTypeKey);
        device_type && object->IsObject()) {
      // Overwrites the integer that DictToV8 copied under this key. FromMaybe(false) makes a Set
      // that threw count as failed, and the CHECK then ends the process.
      CHECK(object.As<v8::Object>()
                ->Set(isolate->GetCurrentContext(),
                      gin::StringToV8(isolate,
                                      browser_context_names::kDeviceTypeKey),
                      PermissionTypeToV8(isolate, *device_type))
                .FromMaybe(false));
    }
    return std::vector<v8::Local<v8::Value>>{object};
  });
  return result && (*result)->BooleanValue(isolate);
}

std::optional<std::vector<uint8_t>> RunUsbClassHook(
    v8::Isolate* isolate,
    const SharedJsFunction& function,
    const std::vector<std::string>& class_names) {
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  std::optional<v8::Local<v8::Value>> result = CallHook(isolate, function, [&] {
    v8::Local<v8::Object> object = v8::Object::New(isolate);
    CHECK(object
              ->Set(isolate->GetCurrentContext(),
                    gin::StringToV8(isolate, names::kProtectedClassesKey),
                    gin::ConvertToV8(isolate, class_names))
              .FromMaybe(false));
    return std::vector<v8::Local<v8::Value>>{object};
  });
  std::vector<std::string> answered;
  // A hook that threw, is gone or answered no list keeps every class
  // protected.
  if (!result || !(*result)->IsArray() ||
      !ConvertToStringList(isolate, *result, &answered)) {
    return std::nullopt;
  }
  std::vector<uint8_t> codes;
  codes.reserve(answered.size());
  // Names without a class code are skipped, so three names of which one is unknown give two codes.
  // An empty array gives an empty list, which stays distinct from the nullopt above.
  for (const std::string& name : answered) {
    if (std::optional<uint8_t> code =
            AppPermissionManager::ProtectedUsbClassCode(name)) {
      codes.push_back(*code);
    }
  }
  return codes;
}

void RunPairingHook(v8::Isolate* isolate,
                    const SharedJsFunction& function,
                    const base::Value::Dict& details,
                    AppPermissionManager::PairingFrame frame,
                    AppPermissionManager::PairingCallback respond) {
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  base::Value::Dict refused;
  refused.Set(browser_context_names::kPairingConfirmedKey, false);
  if (!function.HasFunction()) {
    std::move(respond).Run(std::move(refused));
    return;
  }
  CallHook(isolate, function, [&] {
    v8::Local<v8::Value> object = DictToV8(isolate, details);
    // The frame is attached only when one was given and its converter is installed; otherwise the
    // hook sees the details without it.
    if (frame && Converters().lazy_frame && !object.IsEmpty() &&
        object->IsObject()) {
      Converters().lazy_frame(isolate, object.As<v8::Object>(),
                              names::kPairingFrameKey, frame->first,
                              frame->second);
    }
    return std::vector<v8::Local<v8::Value>>{
        object, SingleUseAnswerRecord<base::Value::Dict>::Wrap(
                    isolate, std::move(respond), std::move(refused),
                    &ReadPairingResponseArgument)};
  });
}

// What a display-media answer chose: a source per member, or a member
// whose id names no source.
struct DisplayMediaChoice {
  struct Source {
    content::DesktopMediaID id;
    std::string name;
  };
  std::optional<Source> video;
  std::optional<Source> audio;
  // Shared by both members: a bad audio id also fails an answer whose video is good.
  bool bad_id = false;
};

// A member of the answer: a frame object (a contents' source, by the frame
// it is captured from), or `{id, name}` with a screen or window id.
void ReadDisplayMediaSource(v8::Isolate* isolate,
                            v8::Local<v8::Object> answer,
                            const char* key,
                            std::optional<DisplayMediaChoice::Source>* out,
                            bool* bad_id) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> member;
  // A missing or non-object member is not a bad id: the source just stays empty, so {video: null}
  // ends as a refusal.
  if (!answer->Get(context, gin::StringToV8(isolate, key)).ToLocal(&member) ||
      !member->IsObject()) {
    return;
  }
  content::RenderFrameHost* frame = nullptr;
  // The frame reading is tried first, and an object it accepts is not looked at for an id. A null
  // frame, or one whose contents cannot be found, counts as no source chosen and not as a bad id.
  if (Converters().frame_host &&
      Converters().frame_host(isolate, member, &frame)) {
    content::WebContents* contents =
        frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
    if (!contents) {
      return;
    }
    DisplayMediaChoice::Source source;
    source.id.type = content::DesktopMediaID::TYPE_WEB_CONTENTS;
    source.id.render_process_id = frame->GetProcess()->GetID();
    source.id.render_frame_id = frame->GetRoutingID();
    source.name = base::UTF16ToUTF8(contents->GetTitle());
    *out = std::move(source);
    return;
  }
  v8::Local<v8::Object> object = member.As<v8::Object>();
  v8::Local<v8::Value> id;
  v8::Local<v8::Value> name;
  std::string id_text;
  // An object that is no frame has to carry an id. One that cannot be read or, below, does not
  // parse sets bad_id, which AnswerDisplayMedia reports as an invalid state.
  if (!object->Get(context, gin::StringToV8(isolate, names::kDisplayMediaIdKey))
           .ToLocal(&id) ||
      !gin::ConvertFromV8(isolate, id, &id_text)) {
    *bad_id = true;
    return;
  }
  std::optional<content::DesktopMediaID> parsed =
      PermissionHelper::ParseDesktopMediaId(id_text);
  if (!parsed) {
    *bad_id = true;
    return;
  }
  DisplayMediaChoice::Source source;
  source.id = *parsed;
  // The name is optional: a missing one or one that is no string leaves it empty, and the source
  // still counts.
  if (object
          ->Get(context, gin::StringToV8(isolate, names::kDisplayMediaNameKey))
          .ToLocal(&name) &&
      name->IsString()) {
    gin::ConvertFromV8(isolate, name, &source.name);
  }
  *out = std::move(source);
}

// Any call answers: no argument, or one naming no usable video, refuses.
bool ReadDisplayMediaArgument(gin::Arguments* args, DisplayMediaChoice* out) {
  v8::Local<v8::Value> value;
  // Success is returned with `out` untouched, so calling back with nothing or null leaves no video
  // and ends as permission denied. The other two argument readers throw when the argument is
  // missing.
  if (!args->GetNext(&value) || !value->IsObject()) {
    return true;
  }
  v8::Local<v8::Object> answer = value.As<v8::Object>();
  ReadDisplayMediaSource(args->isolate(), answer, names::kDisplayMediaVideoKey,
                         &out->video, &out->bad_id);
  ReadDisplayMediaSource(args->isolate(), answer, names::kDisplayMediaAudioKey,
                         &out->audio, &out->bad_id);
  return true;
}

void AnswerDisplayMedia(const content::MediaStreamRequest& request,
                        content::MediaResponseCallback response,
                        DisplayMediaChoice choice) {
  // Tested before the video because a bad video id also leaves the video empty and would otherwise
  // pass for a refusal. Each path runs `response` once.
  if (choice.bad_id) {
    std::move(response).Run({}, content::kMediaInvalidState);
    return;
  }
  if (!choice.video) {
    std::move(response).Run({}, content::kMediaPermissionDenied);
    return;
  }
  // Looked up by id only now: the answer can come long after the request, and FromID gives null
  // once the frame is gone.
  content::RenderFrameHost* capturer = content::RenderFrameHost::FromID(
      request.render_process_id, request.render_frame_id);
  content::MediaStreamDevices devices;
  // The pairs point at the optionals in `choice`, so `source` itself is not null and `*source`
  // tells whether one was chosen. Video comes first in the device list.
  for (const auto& [type, source] :
       {std::pair(content::kMediaDisplayVideoCapture, &choice.video),
        std::pair(content::kMediaDisplayAudioCapture, &choice.audio)}) {
    // Audio is added only if the request asked for display audio; a chosen audio source is
    // otherwise dropped and the video still granted.
    if (!*source || (type == content::kMediaDisplayAudioCapture &&
                     request.audio_type != type)) {
      continue;
    }
    content::MediaStreamDevice device{type, (*source)->id.ToString(),
                                      (*source)->name};
    device.display_media_info =
        MakeDisplayMediaInformation(capturer, (*source)->id);
    devices.push_back(std::move(device));
  }
  std::move(response).Run(devices, content::kMediaRequestOk);
}

void RunDisplayMediaHook(v8::Isolate* isolate,
                         const SharedJsFunction& function,
                         const content::MediaStreamRequest& request,
                         content::MediaResponseCallback response) {
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  // Binding copies the request, which is only a reference here, so a later answer does not depend
  // on the caller's object.
  auto answer =
      base::BindOnce(&AnswerDisplayMedia, request, std::move(response));
  if (!function.HasFunction()) {
    std::move(answer).Run(DisplayMediaChoice());
    return;
  }
  CallHook(isolate, function, [&] {
    return std::vector<v8::Local<v8::Value>>{
        Converters().media_request
            ? Converters().media_request(isolate, request)
            : v8::Null(isolate).As<v8::Value>(),
        SingleUseAnswerRecord<DisplayMediaChoice>::Wrap(
            isolate, std::move(answer), DisplayMediaChoice(),
            &ReadDisplayMediaArgument)};
  });
}

// Reads a setter's value into `handler`: none for null, else one that runs
// the function through `run`; false with the TypeError thrown for anything
// else, `handler` untouched.
template <typename Handler, typename Run>
bool ReadHook(v8::Isolate* isolate,
              v8::Local<v8::Value> value,
              Run run,
              Handler* handler,
              const char* error = names::kHookArgumentError) {
  // An empty handler counts as success, so the Install methods pass it on like any other.
  // Undefined is not null and gets the TypeError below.
  if (value->IsNull()) {
    *handler = Handler();
    return true;
  }
  if (!value->IsFunction()) {
    JsErrorRaiser(isolate).RaiseTypeError(error);
    return false;
  }
  *handler = base::BindRepeating(
      run, isolate,
      SharedJsFunction::Create(isolate, value.As<v8::Function>()));
  // Binding the isolate and the function leaves the handler's own parameters open, so each Run
  // function must begin with those two.
  return true;
}

AppPermissionManager* ManagerOf(AppBrowserContext* browser_context) {
  CHECK(browser_context);
  AppPermissionManager* manager = browser_context->GetPermissionManager();
  CHECK(manager);
  return manager;
}

}  // namespace

// Replaces the whole table, so an entry unset in `converters` becomes unset. Hooks already
// installed use the new table from their next call, as they read it when they run.
void SetPermissionHookConverters(const PermissionHookConverters& converters) {
  Converters() = converters;
}

void SessionWrapper::InstallPermissionRequestHook(v8::Local<v8::Value> value,
                                                  gin::Arguments* args) {
  AppPermissionManager::RequestHandler handler;
  // On failure the TypeError is left for script and the handler installed before stays in place.
  // The other Install methods work the same way.
  if (ReadHook(args->isolate(), value, &RunPermissionRequestHook, &handler)) {
    ManagerOf(browser_context_)->InstallRequestHandler(std::move(handler));
  }
}

void SessionWrapper::InstallPermissionCheckHook(v8::Local<v8::Value> value,
                                                gin::Arguments* args) {
  AppPermissionManager::CheckHandler handler;
  if (ReadHook(args->isolate(), value, &RunPermissionCheckHook, &handler)) {
    ManagerOf(browser_context_)->InstallCheckHandler(std::move(handler));
  }
}

void SessionWrapper::InstallDevicePermissionHook(v8::Local<v8::Value> value,
                                                 gin::Arguments* args) {
  AppPermissionManager::DeviceHandler handler;
  if (ReadHook(args->isolate(), value, &RunDevicePermissionHook, &handler)) {
    ManagerOf(browser_context_)->InstallDeviceHandler(std::move(handler));
  }
}

void SessionWrapper::InstallUsbClassHook(v8::Local<v8::Value> value,
                                         gin::Arguments* args) {
  AppPermissionManager::UsbClassHandler handler;
  if (ReadHook(args->isolate(), value, &RunUsbClassHook, &handler)) {
    ManagerOf(browser_context_)->InstallUsbClassFilter(std::move(handler));
  }
}

void SessionWrapper::InstallPairingHook(v8::Local<v8::Value> value,
                                        gin::Arguments* args) {
  AppPermissionManager::PairingHandler handler;
  if (ReadHook(args->isolate(), value, &RunPairingHook, &handler)) {
    ManagerOf(browser_context_)->InstallPairingHandler(std::move(handler));
  }
}

void SessionWrapper::InstallDisplayMediaHook(v8::Local<v8::Value> value,
                                             gin::Arguments* args) {
  AppBrowserContext::DisplayMediaHandler handler;
  if (ReadHook(args->isolate(), value, &RunDisplayMediaHook, &handler,
               names::kDisplayMediaHookArgumentError)) {
    // This handler is kept by the browser context, not the permission manager, so ManagerOf and
    // its checks are not used and the pointer is tested here.
    CHECK(browser_context_);
    browser_context_->InstallDisplayMediaHandler(std::move(handler));
  }
}

}  // namespace vireo
