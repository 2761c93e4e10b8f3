/*
 * Turns a CodeInjection into JSON text and back, so that it can pass from the browser to a
 * renderer. Writer and reader share one set of key names, and enums travel as their integer
 * values. The reader insists on the action, run stage, extension id and both text lists, but lets
 * the boolean flags be absent.
 */
#include "src/extensions/code_injection.h"

#include <optional>

#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/values.h"

namespace vireo {

namespace {

// These names are the format itself: a field added to the struct needs a key here, a Set in the
// writer and a read in the reader.
constexpr char kAction[] = "action";
constexpr char kExtensionId[] = "extensionId";
constexpr char kSources[] = "sources";
constexpr char kKeys[] = "keys";
constexpr char kMainWorld[] = "mainWorld";
constexpr char kImmediately[] = "immediately";
constexpr char kRunAt[] = "runAt";
constexpr char kUserOrigin[] = "userOrigin";
constexpr char kWaitForPromise[] = "waitForPromise";
constexpr char kMatchAboutBlank[] = "matchAboutBlank";
constexpr char kUserGesture[] = "userGesture";

base::Value::List TextList(const std::vector<std::string>& texts) {
  base::Value::List list;
  for (const std::string& text : texts) {
    list.Append(text);
  }
  return list;
}

// Appends to `texts` without clearing it. An empty list succeeds and a missing one fails; for
// ["a", 1] the "a" is already appended when the number makes it return false.
bool ReadTexts(const base::Value::Dict& dict,
               std::string_view key,
               std::vector<std::string>* texts) {
  const base::Value::List* list = dict.FindList(key);
  if (!list) {
    return false;
  }
  for (const base::Value& item : *list) {
    if (!item.is_string()) {
      return false;
    }
    texts->push_back(item.GetString());
  }
  return true;
}

}  // namespace

CodeInjection::CodeInjection() = default;
CodeInjection::CodeInjection(const CodeInjection&) = default;
CodeInjection& CodeInjection::operator=(const CodeInjection&) = default;
CodeInjection::~CodeInjection() = default;

std::string WriteCodeInjection(const CodeInjection& injection) {
  base::Value::Dict dict;
  // The number is what travels, so kRemoveStyle is written as 2 and renumbering the enum changes
  // the format.
  dict.Set(kAction, static_cast<int>(injection.action));
  dict.Set(kExtensionId, injection.extension_id);
  dict.Set(kSources, TextList(injection.sources));
  dict.Set(kKeys, TextList(injection.keys));
  dict.Set(kMainWorld, injection.main_world);
  dict.Set(kImmediately, injection.immediately);
  dict.Set(kRunAt, static_cast<int>(injection.run_at));
  dict.Set(kUserOrigin, injection.user_origin);
  dict.Set(kWaitForPromise, injection.wait_for_promise);
  dict.Set(kMatchAboutBlank, injection.match_about_blank);
  dict.Set(kUserGesture, injection.user_gesture);
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(dict)), &json);
  return json;
}

// The lists are read straight into `injection` before success is known, so pass a fresh object and
// ignore its contents when this returns false.
bool ReadCodeInjection(std::string_view json, CodeInjection* injection) {
  std::optional<base::Value> value = base::JSONReader::Read(json);
  if (!value || !value->is_dict()) {
    return false;
  }
  const base::Value::Dict& dict = value->GetDict();
  std::optional<int> action = dict.FindInt(kAction);
  std::optional<int> run_at = dict.FindInt(kRunAt);
  const std::string* extension_id = dict.FindString(kExtensionId);
  // Range checks come before the casts below, so an action of 3 or a run stage of -1 is refused.
  // Each optional is tested before it is dereferenced. A new enumerator above 2 needs its bound
  // raised here.
  if (!action || *action < 0 || *action > 2 || !run_at || *run_at < 0 ||
      *run_at > 2 || !extension_id ||
      !ReadTexts(dict, kSources, &injection->sources) ||
      !ReadTexts(dict, kKeys, &injection->keys)) {
    return false;
  }
  injection->action = static_cast<CodeInjection::Action>(*action);
  injection->run_at = static_cast<RunLocation>(*run_at);
  injection->extension_id = *extension_id;
  // A flag that is missing or not a boolean reads as false, which is also the struct's default, so
  // text without the flags still parses.
  injection->main_world = dict.FindBool(kMainWorld).value_or(false);
  injection->immediately = dict.FindBool(kImmediately).value_or(false);
  injection->user_origin = dict.FindBool(kUserOrigin).value_or(false);
  injection->wait_for_promise = dict.FindBool(kWaitForPromise).value_or(false);
  injection->match_about_blank =
      dict.FindBool(kMatchAboutBlank).value_or(false);
  injection->user_gesture = dict.FindBool(kUserGesture).value_or(false);
  return true;
}

}  // namespace vireo
