/*
 * Turns script values into images, file-dialog settings, message-box requests and login-item
 * options, and builds script values from images, filters and login-item data. The options readers
 * first open the value as a dictionary, which is the one step that can make them fail, and then
 * read field by field while ignoring the individual results. Nested values such as filters, lists,
 * icons and parent windows are fetched raw by small helpers and passed to the matching converter.
 * Filters are stricter, since both parts are required and one bad element rejects the list. In the
 * other direction, list builders report failure with an empty handle, which callers must test for.
 */
#include "src/bridge/converters/dialog_converters.h"

#include <v8-container.h>
#include <v8-primitive.h>

#include <utility>

#include "platform/base/files/file_path.h"
#include "platform/gin/converter.h"
#include "src/api/app/app_converters.h"
#include "src/api/image/native_image_wrapper.h"
#include "src/bridge/converters/converter_names.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/window/window_wrapper.h"

namespace vireo {
namespace {

namespace names = converter_names;

// Typed reads through this module's own converters.
bool ReadFilterList(const ScriptDictionary& dictionary,
                    std::vector<FileFilter>* out) {
  v8::Local<v8::Value> value;
  // A value that is not an array is rejected before out is touched, so the filters already in the
  // settings survive a bad key.
  return dictionary.GetValue(names::kFilters, &value) &&
         ConvertV8ToFileFilterList(dictionary.isolate(), value, out);
}

// The && chain stops at the first failure, so the list converter runs only for a key that is
// present and could be fetched. Callers ignore the result and keep the list they had.
bool ReadStringList(const ScriptDictionary& dictionary,
                    std::string_view key,
                    std::vector<std::string>* out) {
  v8::Local<v8::Value> value;
  return dictionary.Has(key) && dictionary.GetValue(key, &value) &&
         ConvertToStringList(dictionary.isolate(), value, out);
}

// Same steps as ReadStringList, but for UTF-16 texts. The login-item arguments are read through
// it.
bool ReadWideList(const ScriptDictionary& dictionary,
                  std::string_view key,
                  std::vector<std::u16string>* out) {
  v8::Local<v8::Value> value;
  return dictionary.Has(key) && dictionary.GetValue(key, &value) &&
         ConvertV8ToU16StringList(dictionary.isolate(), value, out);
}

// An absent key leaves the icon alone. A null that reaches the converter counts as success and
// replaces the icon with an empty one, because that converter starts from an empty image.
bool ReadIcon(const ScriptDictionary& dictionary, gfx::ImageSkia* out) {
  v8::Local<v8::Value> value;
  return dictionary.Has(names::kIcon) &&
         dictionary.GetValue(names::kIcon, &value) &&
         ConvertV8ToImageSkia(dictionary.isolate(), value, out);
}

// Replaces a failed conversion, seen as an empty handle, with a new empty array, so the caller has
// a real value to store.
v8::Local<v8::Value> WideListToV8(v8::Isolate* isolate,
                                  const std::vector<std::u16string>& list) {
  v8::Local<v8::Value> array = ConvertWideStringListToV8(isolate, list);
  return array.IsEmpty() ? v8::Array::New(isolate).As<v8::Value>() : array;
}

}  // namespace

bool ConvertV8ToImage(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      gfx::Image* out) {
  // Reports success without writing, so a caller that needs to tell "no image" from "image read"
  // must pass in an empty image and look at it afterwards.
  if (value->IsNullOrUndefined()) {
    return true;
  }
  base::FilePath path;
  // A string that cannot become a path does not return here; it goes on to the unwrap below.
  if (value->IsString() && ConvertToFilePath(isolate, value, &path)) {
    NativeImageWrapper::Created created =
        NativeImageWrapper::CreateFromPath(isolate, path);
    // The pointer is tested before the image is asked for. An image that loaded empty counts as a
    // failure too, and out keeps its old content.
    if (!created.second || created.second->image().IsEmpty()) {
      return false;
    }
    *out = created.second->image();
    return true;
  }
  // The cast is only valid for an object wrapped under this wrapper info, so the info passed and
  // the type in the cast must change together.
  auto* image = static_cast<NativeImageWrapper*>(
      UnwrapWrappedObject(isolate, value, &NativeImageWrapper::kWrapperInfo));
  if (!image) {
    return false;
  }
  *out = image->image();
  return true;
}

v8::Local<v8::Value> ConvertImageToV8(v8::Isolate* isolate,
                                      const gfx::Image& image) {
  NativeImageWrapper::Created created =
      NativeImageWrapper::Create(isolate, image);
  // An empty handle becomes script null, so callers can pass the result on without testing it.
  if (created.first.IsEmpty()) {
    return v8::Null(isolate);
  }
  return created.first;
}

bool ConvertV8ToImageSkia(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          gfx::ImageSkia* out) {
  // Starting from a fresh image means null and undefined overwrite out with an empty picture,
  // whereas ConvertV8ToImage leaves out as it was. On failure out is not written.
  gfx::Image image;
  if (!ConvertV8ToImage(isolate, value, &image)) {
    return false;
  }
  *out = image.AsImageSkia();
  return true;
}

bool ReadParentWindowProperty(const ScriptDictionary& dictionary,
                              std::string_view key,
                              HostWindow** out) {
  v8::Local<v8::Value> value;
  if (!dictionary.GetValue(key, &value)) {
    return false;
  }
  if (value->IsNullOrUndefined()) {
    *out = nullptr;
    return true;
  }
  // The result is a bare pointer, and nothing here keeps the window alive, so the caller must not
  // use it after the window is gone.
  WindowWrapper* window = WindowWrapper::FromV8(dictionary.isolate(), value);
  if (!window) {
    return false;
  }
  *out = window->host_window();
  return true;
}

bool ConvertV8ToFileDialogSettings(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   FileDialogSettings* out) {
  ScriptDictionary dictionary(isolate);
  if (!ConvertToDictionary(isolate, value, &dictionary)) {
    return false;
  }
  // The result is dropped on purpose here and below: a value of the wrong kind for one key must
  // not stop the other keys from being read.
  ReadParentWindowProperty(dictionary, names::kWindow, &out->parent_window);
  dictionary.GetWithoutCheck(names::kTitle, &out->title);
  dictionary.GetWithoutCheck(names::kMessage, &out->message);
  dictionary.GetWithoutCheck(names::kButtonLabel, &out->button_label);
  dictionary.GetWithoutCheck(names::kNameFieldLabel, &out->name_field_label);
  dictionary.GetWithoutCheck(names::kDefaultPath, &out->default_path);
  ReadFilterList(dictionary, &out->filters);
  dictionary.GetWithoutCheck(names::kProperties, &out->properties);
  dictionary.GetWithoutCheck(names::kShowsTagField, &out->shows_tag_field);
  dictionary.GetWithoutCheck(names::kSecurityScopedBookmarks,
                             &out->security_scoped_bookmarks);
  return true;
}

bool ConvertV8ToFileFilterList(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               std::vector<FileFilter>* out) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = value.As<v8::Array>();
  // Filters are collected locally and moved to out after the last one converts. If the second of
  // three is bad, out still holds its earlier list.
  std::vector<FileFilter> filters;
  // The length is read anew on each pass, because Get can run a script getter that resizes the
  // array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    FileFilter filter;
    if (!array->Get(context, i).ToLocal(&element) ||
        !ConvertV8ToFileFilter(isolate, element, &filter)) {
      return false;
    }
    filters.push_back(std::move(filter));
  }
  *out = std::move(filters);
  return true;
}

// The name goes to first and the extensions to second, and both are required. A false result can
// leave first already written, which is why the list reader passes a scratch filter and drops it
// on failure.
bool ConvertV8ToFileFilter(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           FileFilter* out) {
  ScriptDictionary dictionary(isolate);
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !dictionary.GetWithoutCheck(names::kName, &out->first)) {
    return false;
  }
  v8::Local<v8::Value> extensions;
  return dictionary.GetValue(names::kExtensions, &extensions) &&
         ConvertToStringList(isolate, extensions, &out->second);
}

v8::Local<v8::Value> ConvertFileFilterListToV8(
    v8::Isolate* isolate,
    const std::vector<FileFilter>& filters) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(filters.size()));
  for (size_t i = 0; i < filters.size(); ++i) {
    ScriptDictionary filter = ScriptDictionary::CreateEmpty(isolate);
    // Any failed store gives up the whole array and returns an empty handle, so scripts never get
    // a list with a half-filled entry.
    if (!filter.Set(names::kName, filters[i].first) ||
        !filter.Set(names::kExtensions, filters[i].second) ||
        array->Set(context, static_cast<uint32_t>(i), filter.GetHandle())
            .IsNothing()) {
      return {};
    }
  }
  return array;
}

bool ConvertV8ToMessageBoxSettings(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   MessageBoxRequest* out) {
  ScriptDictionary dictionary(isolate);
  if (!ConvertToDictionary(isolate, value, &dictionary)) {
    return false;
  }
  // The presence test keeps an absent key away from the plain read, where undefined would clear a
  // parent set by the caller.
  if (dictionary.Has(names::kWindow)) {
    ReadParentWindowProperty(dictionary, names::kWindow, &out->parent_window);
  }
  // Unlike the other fields, the type does not keep the caller's value: it is reset first, so a
  // missing or unreadable type gives 0.
  out->type = 0;
  dictionary.Get(names::kMessageBoxType, &out->type);
  ReadStringList(dictionary, names::kButtons, &out->buttons);
  // Read into a local first, so out->id is assigned only when the script gave a readable id, and 0
  // is never stored for a missing one.
  int32_t id = 0;
  if (dictionary.Get(names::kId, &id)) {
    out->id = id;
  }
  dictionary.Get(names::kDefaultId, &out->default_id);
  dictionary.Get(names::kCancelId, &out->cancel_id);
  dictionary.Get(names::kTitle, &out->title);
  dictionary.Get(names::kMessage, &out->message);
  dictionary.Get(names::kDetail, &out->detail);
  dictionary.Get(names::kCheckboxLabel, &out->checkbox_label);
  dictionary.Get(names::kNoLink, &out->no_link);
  dictionary.Get(names::kCheckboxChecked, &out->checkbox_checked);
  ReadIcon(dictionary, &out->icon);
  dictionary.Get(names::kTextWidth, &out->text_width);
  return true;
}

bool ConvertV8ToLoginItemOptions(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 LoginItemOptions* out) {
  ScriptDictionary dictionary(isolate);
  if (!ConvertToDictionary(isolate, value, &dictionary)) {
    return false;
  }
  dictionary.Get(names::kOpenAtLogin, &out->open_at_login);
  dictionary.Get(names::kOpenAsHidden, &out->open_as_hidden);
  dictionary.Get(names::kPath, &out->path);
  ReadWideList(dictionary, names::kArgs, &out->args);
  dictionary.Get(names::kName, &out->name);
  dictionary.Get(names::kEnabled, &out->enabled);
  return true;
}

// Not the mirror of the reader above: only openAtLogin and openAsHidden occur in both directions.
// The path, arguments, name and enabled flag are read but not written back here.
v8::Local<v8::Value> ConvertLoginItemOptionsToV8(v8::Isolate* isolate,
                                                 LoginItemOptions options) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  v8::Local<v8::Value> entries =
      ConvertLoginLaunchEntryListToV8(isolate, options.launch_items);
  // Scripts can tell the two cases apart: null means the entries could not be built, while an
  // empty array means there are none.
  dictionary.SetValue(
      names::kLaunchItems,
      entries.IsEmpty() ? v8::Null(isolate).As<v8::Value>() : entries);
  dictionary.Set(names::kExecutableWillLaunchAtLogin,
                 options.executable_will_launch_at_login);
  dictionary.Set(names::kOpenAtLogin, options.open_at_login);
  dictionary.Set(names::kOpenAsHidden, options.open_as_hidden);
  dictionary.Set(names::kRestoreState, options.restore_state);
  dictionary.Set(names::kWasOpenedAtLogin, options.opened_at_login);
  dictionary.Set(names::kWasOpenedAsHidden, options.opened_as_hidden);
  return dictionary.GetHandle();
}

v8::Local<v8::Value> ConvertLoginLaunchEntryListToV8(
    v8::Isolate* isolate,
    const std::vector<LoginLaunchEntry>& entries) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    v8::Local<v8::Value> entry =
        ConvertLoginLaunchEntryToV8(isolate, entries[i]);
    // One failing entry discards the list, and ConvertLoginItemOptionsToV8 then shows it as null.
    if (entry.IsEmpty() ||
        array->Set(context, static_cast<uint32_t>(i), entry).IsNothing()) {
      return {};
    }
  }
  return array;
}

v8::Local<v8::Value> ConvertLoginLaunchEntryToV8(v8::Isolate* isolate,
                                                 LoginLaunchEntry entry) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(names::kName, entry.name);
  dictionary.Set(names::kPath, entry.path);
  dictionary.SetValue(names::kArgs, WideListToV8(isolate, entry.args));
  dictionary.Set(names::kScope, entry.scope);
  dictionary.Set(names::kEnabled, entry.enabled);
  return dictionary.GetHandle();
}

bool ConvertV8ToU16StringList(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              std::vector<std::u16string>* out) {
  return ConvertToWideStringList(isolate, value, out);
}

}  // namespace vireo
