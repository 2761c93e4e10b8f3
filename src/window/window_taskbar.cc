/*
 * Carries script calls on a window over to its taskbar button. Script values are converted first;
 * then the host window's TaskbarButtonHost is fetched and given the native window handle with the
 * results. When there is no such host, the call does nothing or returns false.
 * SetWindowShellProperties goes another way and writes straight to the window's shell property
 * store.
 */
#include "src/window/window_taskbar.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-object.h>

#include <utility>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/arguments.h"
#include "platform/ui/display/win/screen_win.h"
#include "platform/win/property_store.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/native_callback.h"
#include "src/bridge/script_dictionary.h"
#include "src/types/image/native_image_wrapper.h"
#include "src/win/taskbar_button_host.h"
#include "src/window/window_names.h"
#include "src/window/window_wrapper.h"

namespace vireo {

namespace names = window_names;

namespace {

TaskbarProgressMode ModeOfText(const std::string& text) {
  if (text == names::kProgressModeNone) {
    return TaskbarProgressMode::kNone;
  }
  if (text == names::kProgressModeIndeterminate) {
    return TaskbarProgressMode::kIndeterminate;
  }
  if (text == names::kProgressModeError) {
    return TaskbarProgressMode::kError;
  }
  if (text == names::kProgressModePaused) {
    return TaskbarProgressMode::kPaused;
  }
  // Unknown text and the empty text of an omitted option both mean the normal mode.
  return TaskbarProgressMode::kNormal;
}

// The image of `value` (null is an empty image); false when it does not
// convert.
bool ReadImage(v8::Isolate* isolate,
               v8::Local<v8::Value> value,
               gfx::Image* out) {
  if (value->IsNull()) {
    *out = gfx::Image();
    return true;
  }
  NativeImageWrapper* image = nullptr;
  // Silent, because SetWindowThumbnailButtons throws one argument error for the whole list.
  if (!ConvertToNativeImage(isolate, value, &image,
                            ImageArgumentFailureMode::kSilent) ||
      !image) {
    return false;
  }
  *out = image->image();
  return true;
}

// Only the icon is required. The results of converting the click, tooltip and flags are not
// checked, so a bad value there does not fail the button.
bool ConvertThumbnailButton(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            ThumbnailToolbarButton* out) {
  if (value.IsEmpty() || !value->IsObject()) {
    return false;
  }
  ScriptDictionary options(isolate, value.As<v8::Object>());
  v8::Local<v8::Value> member;
  if (options.Has(names::kThumbnailClickOption) &&
      options.GetValue(names::kThumbnailClickOption, &member)) {
    ConvertToNativeCallback(isolate, member, &out->click);
  }
  options.Get(names::kThumbnailTooltipOption, &out->tooltip);
  if (options.Has(names::kThumbnailFlagsOption) &&
      options.GetValue(names::kThumbnailFlagsOption, &member)) {
    ConvertToStringList(isolate, member, &out->flags);
  }
  // A missing icon fails the button, while an icon given as null passes and becomes the empty
  // image in ReadImage.
  if (!options.Has(names::kThumbnailIconOption) ||
      !options.GetValue(names::kThumbnailIconOption, &member)) {
    return false;
  }
  return ReadImage(isolate, member, &out->icon);
}

}  // namespace

bool ConvertThumbnailButtonList(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                std::vector<ThumbnailToolbarButton>* out) {
  if (value.IsEmpty() || !value->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Only a full success moves this list to `out`: with a bad third element the first two are
  // dropped. An empty array succeeds with an empty list.
  std::vector<ThumbnailToolbarButton> buttons;
  // Length is read on every turn, since Get can run a script getter that changes the array. Get
  // gives no value when such a getter throws.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element)) {
      return false;
    }
    ThumbnailToolbarButton button;
    if (!ConvertThumbnailButton(isolate, element, &button)) {
      return false;
    }
    buttons.push_back(std::move(button));
  }
  *out = std::move(buttons);
  return true;
}

void SetWindowProgressBar(WindowWrapper* window,
                          double progress,
                          gin::Arguments* args) {
  std::string mode_text;
  // PeekNext does not consume the argument and gives an empty handle when there is none. Only an
  // object is skipped; otherwise mode_text stays empty, so a call with just 0.5 passes on 0.5 and
  // kNormal.
  v8::Local<v8::Value> options = args->PeekNext();
  if (!options.IsEmpty() && options->IsObject()) {
    args->Skip();
    ScriptDictionary(args->isolate(), options.As<v8::Object>())
        .Get(names::kProgressModeOption, &mode_text);
  }
  HostWindow* host = window->host_window();
  if (TaskbarButtonHost* taskbar = host->GetTaskbarButtonHost()) {
    taskbar->SetProgressBar(host->GetAcceleratedWidget(), progress,
                            ModeOfText(mode_text));
  }
}

void SetWindowTaskbarOverlay(WindowWrapper* window,
                             v8::Local<v8::Value> image,
                             const std::string& description,
                             gin::Arguments* args) {
  NativeImageWrapper* native_image = nullptr;
  // Null is the empty image, which clears the overlay.
  if (!image->IsNull() &&
      !ConvertToNativeImage(args->isolate(), image, &native_image,
                            ImageArgumentFailureMode::kThrow)) {
    // With kThrow the converter raises the script error itself, so returning is enough.
    return;
  }
  HostWindow* host = window->host_window();
  TaskbarButtonHost* taskbar = host->GetTaskbarButtonHost();
  if (!taskbar) {
    return;
  }
  taskbar->SetOverlayIcon(
      host->GetAcceleratedWidget(),
      native_image ? native_image->image().AsBitmap() : SkBitmap(),
      description);
}

bool SetWindowThumbnailButtons(WindowWrapper* window, gin::Arguments* args) {
  std::vector<ThumbnailToolbarButton> buttons;
  v8::Local<v8::Value> value = args->PeekNext();
  if (!ConvertThumbnailButtonList(args->isolate(), value, &buttons)) {
    // The argument is still unconsumed, so the error is raised for this one; Skip follows only
    // after success. A call without arguments also ends here, as the converter refuses an empty
    // handle.
    ThrowErrorForNextArgument(args);
    return false;
  }
  args->Skip();
  HostWindow* host = window->host_window();
  TaskbarButtonHost* taskbar = host->GetTaskbarButtonHost();
  // False means either that there is no taskbar host or that the host itself answered false.
  return taskbar &&
         taskbar->SetThumbarButtons(host->GetAcceleratedWidget(), buttons);
}

bool SetWindowThumbnailClip(WindowWrapper* window, const WindowRect& clip) {
  HostWindow* host = window->host_window();
  TaskbarButtonHost* taskbar = host->GetTaskbarButtonHost();
  return taskbar &&
         taskbar->SetThumbnailClip(host->GetAcceleratedWidget(), clip.rect);
}

bool SetWindowThumbnailToolTip(WindowWrapper* window,
                               const std::string& tooltip) {
  HostWindow* host = window->host_window();
  TaskbarButtonHost* taskbar = host->GetTaskbarButtonHost();
  return taskbar &&
         taskbar->SetThumbnailToolTip(host->GetAcceleratedWidget(), tooltip);
}

void SetWindowShellProperties(WindowWrapper* window,
                              v8::Local<v8::Object> options,
                              gin::Arguments* args) {
  ScriptDictionary dictionary(args->isolate(), options);
  // Texts that stay empty are not written below, so this call cannot clear a property set earlier.
  // The icon index counts only together with a path.
  std::string app_id, icon_path, command, name;
  int32_t icon_index = 0;
  dictionary.Get(names::kShellAppIdOption, &app_id);
  dictionary.Get(names::kShellIconPathOption, &icon_path);
  dictionary.Get(names::kShellIconIndexOption, &icon_index);
  dictionary.Get(names::kShellRelaunchCommandOption, &command);
  dictionary.Get(names::kShellRelaunchNameOption, &name);
  // On success the store comes with a reference that this function owns, and Release at the end
  // gives it back.
  IPropertyStore* store = nullptr;
  if (FAILED(SHGetPropertyStoreForWindow(
          window->host_window()->GetAcceleratedWidget(), &store)) ||
      !store) {
    return;
  }
  const auto set = [store](const PROPERTYKEY& key, const std::u16string& text) {
    store->SetValue(key, text.c_str());
  };
  if (!app_id.empty()) {
    set(PKEY_AppUserModel_ID, base::UTF8ToUTF16(app_id));
  }
  if (!icon_path.empty()) {
    std::u16string resource = base::UTF8ToUTF16(icon_path);
    // For the path app.ico and index 2 this yields app.ico, the separator and 2; without an index
    // option the number is 0.
    resource.push_back(names::kIconResourceSeparator);
    resource += base::UTF8ToUTF16(std::to_string(icon_index));
    set(PKEY_AppUserModel_RelaunchIconResource, resource);
  }
  if (!command.empty()) {
    set(PKEY_AppUserModel_RelaunchCommand, base::UTF8ToUTF16(command));
  }
  if (!name.empty()) {
    set(PKEY_AppUserModel_RelaunchDisplayNameResource, base::UTF8ToUTF16(name));
  }
  // Comes after the last set. Its result is not looked at, so script is not told of a failure
  // here, nor of one in getting the store.
  store->Commit();
  store->Release();
}

}  // namespace vireo
