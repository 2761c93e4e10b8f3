/*
 * Turns script option objects into native dialog requests, and file filters in both directions.
 * The gin converters at the end forward to the two options readers, which first require a
 * dictionary and then read each key by itself, dropping the individual results so that one bad
 * option does not reject the others. Lists are stricter: one bad filter element fails the whole
 * filter list. The readers keep no state between calls and write straight into the caller's
 * struct, so its prepared values act as defaults.
 */
#include "src/ui/dialog_converters.h"

#include <v8-container.h>
#include <v8-primitive.h>

#include <utility>

#include "platform/base/files/file_path.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/types/image/native_image_converters.h"
#include "src/ui/dialog_converter_names.h"
#include "src/window/host_window.h"
#include "src/window/window_wrapper.h"

namespace vireo {
namespace {

namespace names = dialog_converter_names;

// Typed reads through this module's own converters.
bool ReadFilterList(const ScriptDictionary& dictionary,
                    std::vector<FileFilter>* out) {
  // A value that is not an array fails in the list converter, which leaves the output as it was.
  v8::Local<v8::Value> value;
  return dictionary.GetValue(names::kFilters, &value) &&
         ConvertV8ToFileFilterList(dictionary.isolate(), value, out);
}

bool ReadStringList(const ScriptDictionary& dictionary,
                    std::string_view key,
                    std::vector<std::string>* out) {
  v8::Local<v8::Value> value;
  // The && chain fixes the order: presence, then the read, then the conversion, so an absent key
  // never reaches the list converter.
  return dictionary.Has(key) && dictionary.GetValue(key, &value) &&
         ConvertToStringList(dictionary.isolate(), value, out);
}

bool ReadIcon(const ScriptDictionary& dictionary, gfx::ImageSkia* out) {
  v8::Local<v8::Value> value;
  // An absent icon stops at the first test, so the image converter only sees a value that was
  // really read.
  return dictionary.Has(names::kIcon) &&
         dictionary.GetValue(names::kIcon, &value) &&
         ConvertV8ToImageSkia(dictionary.isolate(), value, out);
}

}  // namespace

// Writes the output only on the two successful paths. A false result therefore leaves the caller's
// handle as it was, while a true result may still mean a null parent.
bool ReadParentWindowProperty(const ScriptDictionary& dictionary,
                              std::string_view key,
                              HWND* out) {
  v8::Local<v8::Value> value;
  if (!dictionary.GetValue(key, &value)) {
    return false;
  }
  // Must come before the unwrapping below, which would otherwise have to tell "no parent" from
  // "not a window".
  if (value->IsNullOrUndefined()) {
    *out = nullptr;
    return true;
  }
  WindowWrapper* window = WindowWrapper::FromV8(dictionary.isolate(), value);
  if (!window) {
    return false;
  }
  *out = window->host_window()->GetAcceleratedWidget();
  return true;
}

// Returns false only when the value is no dictionary, and then before any field is touched. True
// does not mean that each option was read.
bool ConvertV8ToFileDialogSettings(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   FileDialogSettings* out) {
  ScriptDictionary dictionary(isolate);
  if (!ConvertToDictionary(isolate, value, &dictionary)) {
    return false;
  }
  // There is no presence test here, unlike in the message box reader: if the read yields
  // undefined, the parent becomes null instead of keeping the caller's value.
  ReadParentWindowProperty(dictionary, names::kWindow, &out->parent_window);
  dictionary.GetWithoutCheck(names::kTitle, &out->title);
  dictionary.GetWithoutCheck(names::kMessage, &out->message);
  dictionary.GetWithoutCheck(names::kButtonLabel, &out->button_label);
  dictionary.GetWithoutCheck(names::kNameFieldLabel, &out->name_field_label);
  dictionary.GetWithoutCheck(names::kDefaultPath, &out->default_path);
  // A malformed filter list drops out as a whole, and the remaining options are still read.
  ReadFilterList(dictionary, &out->filters);
  dictionary.GetWithoutCheck(names::kProperties, &out->properties);
  dictionary.GetWithoutCheck(names::kShowsTagField, &out->shows_tag_field);
  dictionary.GetWithoutCheck(names::kSecurityScopedBookmarks,
                             &out->security_scoped_bookmarks);
  return true;
}

// Builds the list aside and moves it out only after the last element converts. With three elements
// of which the second is bad, it returns false and the output keeps its old content; an empty
// array succeeds and clears the output.
bool ConvertV8ToFileFilterList(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               std::vector<FileFilter>* out) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = value.As<v8::Array>();
  std::vector<FileFilter> filters;
  // The length is asked for on each pass because reading an element can run script getters that
  // resize the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    FileFilter filter;
    // An empty result from Get means that the read threw; it is handled like an element that does
    // not convert.
    if (!array->Get(context, i).ToLocal(&element) ||
        !ConvertV8ToFileFilter(isolate, element, &filter)) {
      return false;
    }
    filters.push_back(std::move(filter));
  }
  *out = std::move(filters);
  return true;
}

// Both keys are required. The name is stored before the extensions are read, so a false result can
// leave a half-filled pair; the list reader copes by passing a fresh filter for each element and
// discarding it on failure.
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

// For example, the pair "Images" and {"png", "jpg"} becomes {name: "Images", extensions: ["png",
// "jpg"]}. An empty vector gives an empty array, which callers must not confuse with the empty
// handle returned on failure.
v8::Local<v8::Value> ConvertFileFilterListToV8(
    v8::Isolate* isolate,
    const std::vector<FileFilter>& filters) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(filters.size()));
  for (size_t i = 0; i < filters.size(); ++i) {
    ScriptDictionary filter = ScriptDictionary::CreateEmpty(isolate);
    // IsNothing reports a store that threw. Any failed step abandons the array, so callers get no
    // partly filled list.
    if (!filter.Set(names::kName, filters[i].first) ||
        !filter.Set(names::kExtensions, filters[i].second) ||
        array->Set(context, static_cast<uint32_t>(i), filter.GetHandle())
            .IsNothing()) {
      return {};
    }
  }
  return array;
}

// Same contract as the file dialog reader: false only for a value that is no dictionary, with the
// request then unchanged, including its type.
bool ConvertV8ToMessageBoxSettings(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   MessageBoxRequest* out) {
  ScriptDictionary dictionary(isolate);
  if (!ConvertToDictionary(isolate, value, &dictionary)) {
    return false;
  }
  // The presence test keeps the caller's parent when the key is absent; an explicit null still
  // clears it.
  if (dictionary.Has(names::kWindow)) {
    ReadParentWindowProperty(dictionary, names::kWindow, &out->parent_window);
  }
  // Reset first so that a reused request cannot carry over its former type when the key is missing
  // or unreadable.
  out->type = 0;
  dictionary.Get(names::kMessageBoxType, &out->type);
  ReadStringList(dictionary, names::kButtons, &out->buttons);
  // Read through a local so that the request's id is assigned only after a successful read; the 0
  // here never reaches it by itself.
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

bool ConvertV8ToU16StringList(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              std::vector<std::u16string>* out) {
  return ConvertToWideStringList(isolate, value, out);
}

}  // namespace vireo

namespace gin {

// gin picks this specialization by type, which lets bound functions take the settings struct as a
// parameter directly.
bool Converter<vireo::FileDialogSettings>::FromV8(
    v8::Isolate* isolate,
    v8::Local<v8::Value> val,
    vireo::FileDialogSettings* out) {
  return vireo::ConvertV8ToFileDialogSettings(isolate, val, out);
}

bool Converter<vireo::MessageBoxRequest>::FromV8(
    v8::Isolate* isolate,
    v8::Local<v8::Value> val,
    vireo::MessageBoxRequest* out) {
  return vireo::ConvertV8ToMessageBoxSettings(isolate, val, out);
}

}  // namespace gin
