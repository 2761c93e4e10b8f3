/*
 * Holds the steps around an injection that need no frame: checking the request, building the
 * script text and shaping the answer. CheckScriptInjection comes first, because it moves the older
 * function field into func, the only one BuildFunctionCall reads. CollectInjectionResults works at
 * the other end, turning the per-frame results into the list the extension receives.
 */
#include "src/extensions/api/scripting_execute.h"

#include <cmath>

#include "platform/base/json/json_writer.h"
#include "src/extensions/api/injection_target.h"
#include "src/extensions/extension_api_names.h"

namespace vireo {

namespace {

namespace names = extension_api_names;

// Whether `value` nests at most `limit` lists and dictionaries deep and
// holds only numbers JSON can write.
bool Serialisable(const base::Value& value, int limit) {
  if (value.is_double()) {
    return std::isfinite(value.GetDouble());
  }
  if (!value.is_list() && !value.is_dict()) {
    return true;
  }
  // Only containers use up the limit: with 1 left, [5] passes, but [[5]] fails at the inner list,
  // and so does [[]]. Plain values pass even at 0.
  if (limit == 0) {
    return false;
  }
  if (value.is_list()) {
    for (const base::Value& item : value.GetList()) {
      if (!Serialisable(item, limit - 1)) {
        return false;
      }
    }
    return true;
  }
  for (const auto [key, item] : value.GetDict()) {
    if (!Serialisable(item, limit - 1)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool CheckScriptInjection(extension_api::ScriptInjectionSpec* spec,
                          InjectionSource* source,
                          std::string* error) {
  if (spec->function) {
    if (spec->func) {
      *error = names::kFuncAndFunction;
      return false;
    }
    spec->func = std::move(spec->function);
    spec->function.reset();
  }
  // Equal flags mean both are given or neither is, so one comparison refuses both cases.
  if (spec->func.has_value() == spec->files.has_value()) {
    *error = names::kFuncOrFiles;
    return false;
  }
  if (spec->files && spec->args) {
    *error = names::kArgsWithFiles;
    return false;
  }
  *source = spec->files ? InjectionSource::kFiles : InjectionSource::kFunction;
  return true;
}

bool BuildFunctionCall(const extension_api::ScriptInjectionSpec& spec,
                       std::string* script,
                       std::string* error) {
  std::string joined;
  if (spec.args) {
    for (const base::Value& argument : *spec.args) {
      std::string json;
      if (!Serialisable(argument, names::kArgumentNestingLimit) ||
          !base::JSONWriter::Write(argument, &json)) {
        *error = names::kArgumentNotSerializable;
        return false;
      }
      // JSON text is never empty, so an empty joined means this is the first argument and needs no
      // separator before it.
      if (!joined.empty()) {
        joined += names::kArgumentSeparator;
      }
      joined += json;
    }
  }
  *script = FormatPattern(names::kFunctionCallPattern,
                          {spec.func.value_or(""), joined});
  return true;
}

FrameScriptResult::FrameScriptResult() = default;
FrameScriptResult::FrameScriptResult(FrameScriptResult&&) = default;
FrameScriptResult& FrameScriptResult::operator=(FrameScriptResult&&) = default;
FrameScriptResult::~FrameScriptResult() = default;

bool CollectInjectionResults(std::vector<FrameScriptResult> results,
                             base::Value::List* answer,
                             std::string* error) {
  // Only a lone failure fails the call. With several results the failed ones are left out, so two
  // failures give success with an empty list.
  if (results.size() == 1 && !results[0].error.empty()) {
    *error = results[0].error;
    return false;
  }
  for (FrameScriptResult& result : results) {
    if (!result.error.empty()) {
      continue;
    }
    extension_api::ScriptInjectionResult record;
    record.frame_id = result.frame_id;
    record.document_id = result.document_id;
    record.result = std::move(result.value);
    base::Value::Dict dict = record.WriteToDictionary();
    if (result.frame_id == kTopFrameId) {
      // Inserting at the front puts the top frame first even if its reply came last.
      answer->Insert(answer->begin(), base::Value(std::move(dict)));
    } else {
      answer->Append(std::move(dict));
    }
  }
  return true;
}

}  // namespace vireo
