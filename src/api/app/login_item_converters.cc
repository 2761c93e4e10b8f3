/*
 * Translates login-item records to and from script objects. Reading is lenient: once the value
 * proves to be an object, its keys are tried one by one and their individual results dropped.
 * Writing nests three steps, the settings object holding a list of launch entries and each entry
 * holding its argument list. The two directions are not mirror images, since launch items and the
 * launch state are written but not read, while the name, path and arguments of the options are
 * read but not written at the top level.
 */
#include "src/api/app/login_item_converters.h"

#include <v8-container.h>
#include <v8-primitive.h>

#include <string>

#include "src/api/app/login_item_converter_names.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {
namespace {

namespace names = login_item_converter_names;

// Stops at the first step that fails, so a missing key never reaches the list conversion.
bool ReadWideList(const ScriptDictionary& dictionary,
                  std::string_view key,
                  std::vector<std::u16string>* out) {
  v8::Local<v8::Value> value;
  return dictionary.Has(key) && dictionary.GetValue(key, &value) &&
         ConvertToWideStringList(dictionary.isolate(), value, out);
}

v8::Local<v8::Value> WideListToV8(v8::Isolate* isolate,
                                  const std::vector<std::u16string>& list) {
  v8::Local<v8::Value> array = ConvertWideStringListToV8(isolate, list);
  // Substitutes an empty array when the list does not convert, so that a script can iterate over
  // the arguments without testing for a missing value.
  return array.IsEmpty() ? v8::Array::New(isolate).As<v8::Value>() : array;
}

}  // namespace

bool ConvertV8ToLoginItemOptions(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 LoginItemOptions* out) {
  ScriptDictionary dictionary(isolate);
  if (!ConvertToDictionary(isolate, value, &dictionary)) {
    return false;
  }
  // Results are ignored on purpose: a script may pass only openAtLogin, and the other fields then
  // keep the defaults the caller put in the record.
  dictionary.Get(names::kOpenAtLogin, &out->open_at_login);
  dictionary.Get(names::kOpenAsHidden, &out->open_as_hidden);
  dictionary.Get(names::kPath, &out->path);
  ReadWideList(dictionary, names::kArgs, &out->args);
  dictionary.Get(names::kName, &out->name);
  dictionary.Get(names::kEnabled, &out->enabled);
  return true;
}

v8::Local<v8::Value> ConvertLoginItemOptionsToV8(v8::Isolate* isolate,
                                                 LoginItemOptions options) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  v8::Local<v8::Value> entries =
      ConvertLoginLaunchEntryListToV8(isolate, options.launch_items);
  // A launch list that fails to convert becomes null, which a script can tell from the empty array
  // of a query that found nothing.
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
  // Created at its final length; the loop then fills indexes 0 to size - 1 in the order of the
  // records.
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    v8::Local<v8::Value> entry =
        ConvertLoginLaunchEntryToV8(isolate, entries[i]);
    // One failing entry discards the whole list, so a caller gets either a complete array or an
    // empty handle and never an array with holes.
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

}  // namespace vireo

namespace gin {

v8::Local<v8::Value> Converter<vireo::LoginItemOptions>::ToV8(
    v8::Isolate* isolate,
    const vireo::LoginItemOptions& val) {
  return vireo::ConvertLoginItemOptionsToV8(isolate, val);
}

bool Converter<vireo::LoginItemOptions>::FromV8(v8::Isolate* isolate,
                                                v8::Local<v8::Value> val,
                                                vireo::LoginItemOptions* out) {
  return vireo::ConvertV8ToLoginItemOptions(isolate, val, out);
}

}  // namespace gin
