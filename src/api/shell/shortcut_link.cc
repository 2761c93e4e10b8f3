/*
 * Creates, changes and reads Windows shortcut files for scripts. Writing turns the options object
 * into ShortcutProperties, where a set bit tells the writer that a field was given; reading
 * resolves the properties of a file and copies them into a new script object. The conversion
 * functions translate operation names and class ids between script values and Windows types. Both
 * script functions enter COM and do the file work within the call, on the script's thread.
 */
#include "src/api/shell/shortcut_link.h"

#include <string>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/win/win_util.h"
#include "src/api/shell/shell_names.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {
namespace {

namespace names = shell_names;
using base::win::ShortcutOperation;
using base::win::ShortcutProperties;

// Reads the options object into `properties`; a missing or unconvertible
// value leaves its field and bit alone.
void ReadShortcutOptions(const ScriptDictionary& options,
                         ShortcutProperties* properties) {
  v8::Isolate* isolate = options.isolate();
  // The steps stop at the first failure. Asking for the key first keeps an absent one from
  // reaching the converter as undefined.
  auto read_path = [&](const char* key, base::FilePath* out) {
    v8::Local<v8::Value> value;
    return options.Has(key) && options.GetValue(key, &value) &&
           ConvertToFilePath(isolate, value, out);
  };
  auto read_text = [&](const char* key, std::u16string* out) {
    v8::Local<v8::Value> value;
    return options.Has(key) && options.GetValue(key, &value) &&
           ConvertToWideString(isolate, value, out);
  };
  // The bit, not the content, marks a field as given, so an empty text can be told from a missing
  // one. An object with just a target and args sets exactly two bits.
  if (read_path(names::kTargetKey, &properties->target)) {
    properties->options |= ShortcutProperties::PROPERTIES_TARGET;
  }
  if (read_path(names::kCwdKey, &properties->working_dir)) {
    properties->options |= ShortcutProperties::PROPERTIES_WORKING_DIR;
  }
  if (read_text(names::kArgsKey, &properties->arguments)) {
    properties->options |= ShortcutProperties::PROPERTIES_ARGUMENTS;
  }
  // Read into a local because the description goes in through its setter, unlike the fields that
  // are filled directly.
  std::u16string description;
  if (read_text(names::kDescriptionKey, &description)) {
    properties->set_description(description);
  }
  // Path and index are one property with one bit. Both are read into locals first, so an icon
  // whose index cannot be read changes nothing in the properties.
  base::FilePath icon;
  int32_t icon_index = 0;
  if (read_path(names::kIconKey, &icon) &&
      options.Get(names::kIconIndexKey, &icon_index)) {
    properties->icon = icon;
    properties->icon_index = icon_index;
    properties->options |= ShortcutProperties::PROPERTIES_ICON;
  }
  if (read_text(names::kAppUserModelIdKey, &properties->app_id)) {
    properties->options |= ShortcutProperties::PROPERTIES_APP_ID;
  }
  v8::Local<v8::Value> clsid;
  if (options.Has(names::kToastActivatorClsidKey) &&
      options.GetValue(names::kToastActivatorClsidKey, &clsid) &&
      ConvertToClsid(isolate, clsid, &properties->toast_activator_clsid)) {
    properties->options |= ShortcutProperties::PROPERTIES_TOAST_ACTIVATOR_CLSID;
  }
}

}  // namespace

bool ConvertToShortcutOperation(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                ShortcutOperation* out) {
  std::string name;
  // Other types are not turned into text, so an options object in this place simply fails. Failure
  // leaves the output alone, and the caller's default stands.
  if (!value->IsString() || !gin::ConvertFromV8(isolate, value, &name)) {
    return false;
  }
  if (name.empty() || name == names::kCreateOperation) {
    *out = ShortcutOperation::kCreateAlways;
  } else if (name == names::kReplaceOperation) {
    *out = ShortcutOperation::kReplaceExisting;
  } else if (name == names::kUpdateOperation) {
    *out = ShortcutOperation::kUpdateExisting;
  } else {
    return false;
  }
  return true;
}

bool ConvertToClsid(v8::Isolate* isolate,
                    v8::Local<v8::Value> value,
                    GUID* out) {
  std::string text;
  if (!value->IsString() || !gin::ConvertFromV8(isolate, value, &text) ||
      text.empty()) {
    return false;
  }
  // UuidFromStringA takes the bare form of 36 characters, so a braced text of 38 loses its first
  // and last.
  if (text.size() > 1 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, text.size() - 2);
  }
  // Parsed into a local, so a malformed text leaves the caller's value untouched.
  GUID parsed;
  if (UuidFromStringA(reinterpret_cast<RPC_CSTR>(text.data()), &parsed) ==
      RPC_S_INVALID_STRING_UUID) {
    return false;
  }
  *out = parsed;
  return true;
}

// The braced text can be passed back to ConvertToClsid, which strips the braces. The empty text
// given for the zero id cannot, since that function refuses it.
v8::Local<v8::Value> ConvertClsidToV8(v8::Isolate* isolate, const GUID& clsid) {
  if (clsid == GUID_NULL) {
    return gin::StringToV8(isolate, "");
  }
  return gin::ConvertToV8(isolate,
                          base::UTF16ToUTF8(base::win::WStringFromGUID(clsid)));
}

bool WriteShortcutLink(const base::FilePath& path, gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  ShortcutOperation operation = ShortcutOperation::kCreateAlways;
  v8::Local<v8::Value> next = args->PeekNext();
  // The operation is skipped only if it converts. With (path, "update", options) the options come
  // next after the skip; with (path, options) the object fails here and is still next in line. An
  // unknown operation name also stays, and is then tried as the options object.
  if (!next.IsEmpty() &&
      ConvertToShortcutOperation(isolate, next, &operation)) {
    args->Skip();
  }
  ScriptDictionary options(isolate);
  next = args->PeekNext();
  if (next.IsEmpty() || !ConvertToDictionary(isolate, next, &options)) {
    // The exception is only pending at this point, so the function must return before any file is
    // touched.
    ThrowErrorForNextArgument(args);
    return false;
  }
  ShortcutProperties properties;
  ReadShortcutOptions(options, &properties);
  // Blocking and COM are allowed only from here on, after the script's values have been read, and
  // end with the function.
  base::ScopedAllowBlocking may_block;
  base::win::ScopedCOMInitializer com;
  // A failed write throws nothing; the script has to check the returned boolean.
  return base::win::CreateOrUpdateShortcutLink(path, properties, operation);
}

v8::Local<v8::Value> ReadShortcutLink(gin::Arguments* args,
                                      const base::FilePath& path) {
  v8::Isolate* isolate = args->isolate();
  ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
  ShortcutProperties properties;
  {
    // The inner scope ends COM and the permission to block as soon as the file has been read,
    // before the script object is filled.
    base::ScopedAllowBlocking may_block;
    base::win::ScopedCOMInitializer com;
    if (!base::win::ResolveShortcutProperties(
            path, ShortcutProperties::PROPERTIES_ALL, &properties)) {
      JsErrorRaiser(isolate).RaiseError(names::kReadShortcutFailed);
      return v8::Null(isolate);
    }
  }
  // These are set whatever the shortcut holds, so a property it lacks shows up with the
  // structure's own value instead of a missing key.
  result.Set(names::kTargetKey, properties.target);
  result.Set(names::kCwdKey, properties.working_dir);
  result.Set(names::kArgsKey, properties.arguments);
  result.Set(names::kDescriptionKey, properties.description);
  result.Set(names::kIconKey, properties.icon);
  result.Set(names::kIconIndexKey, properties.icon_index);
  result.Set(names::kAppUserModelIdKey, properties.app_id);
  // Only this property depends on its bit, so scripts can tell by the key whether the shortcut has
  // an activator.
  if (properties.options &
      ShortcutProperties::PROPERTIES_TOAST_ACTIVATOR_CLSID) {
    result.SetValue(
        names::kToastActivatorClsidKey,
        ConvertClsidToV8(isolate, properties.toast_activator_clsid));
  }
  return result.GetHandle();
}

}  // namespace vireo
