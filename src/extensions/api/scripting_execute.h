#ifndef SRC_EXTENSIONS_API_SCRIPTING_EXECUTE_H_
#define SRC_EXTENSIONS_API_SCRIPTING_EXECUTE_H_

#include <string>
#include <vector>

#include "platform/base/values.h"
#include "src/extensions/api/generated_api.h"

namespace vireo {

// What an injection runs.
enum class InjectionSource { kFunction, kFiles };

// Checks which of a function and files `spec` gives (the older function
// field moves into `func`); false with `*error` when it gives both, neither,
// or arguments with files.
bool CheckScriptInjection(extension_api::ScriptInjectionSpec* spec,
                          InjectionSource* source,
                          std::string* error);

// The script that calls `spec`'s function with its arguments as JSON;
// false with `*error` when an argument does not serialise (too deep, or
// not a number JSON can hold).
bool BuildFunctionCall(const extension_api::ScriptInjectionSpec& spec,
                       std::string* script,
                       std::string* error);

// What one frame answered.
struct FrameScriptResult {
  FrameScriptResult();
  FrameScriptResult(FrameScriptResult&&);
  FrameScriptResult& operator=(FrameScriptResult&&);
  ~FrameScriptResult();

  int frame_id = 0;
  std::string document_id;
  std::string error;
  base::Value value;
};

// The answer of an injection: a lone result with an error is that error;
// otherwise the successes, the top frame's first and the others as they
// came.
bool CollectInjectionResults(std::vector<FrameScriptResult> results,
                             base::Value::List* answer,
                             std::string* error);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_SCRIPTING_EXECUTE_H_
