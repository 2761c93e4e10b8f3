/*
 * Registers functions that do nothing but log a line and answer at once. Run is final and logs
 * before handing over to RunAction, so a subclass chooses only the answer. The names and log lines
 * both come from kStubbedFunctions, tied to each class by its index.
 */
#include "src/extensions/api/stubbed_functions.h"

#include <string>

#include "platform/base/logging.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "src/extensions/extension_names.h"

namespace vireo {

namespace {

using extension_names::kStubbedFunctions;

// Function `index` of the table; `kAnswersText` ones answer "".
template <size_t index, bool kAnswersText>
class StubbedFunction final : public StubbedExtensionFunction {
 public:
  StubbedFunction()
      : StubbedExtensionFunction(kStubbedFunctions[index].log_line) {}

 private:
  ~StubbedFunction() override = default;

  ResponseAction RunAction() override {
    return RespondNow(kAnswersText ? WithString("") : NoArguments());
  }
};

// The registry takes a type, not an object, so the index is a template argument and each entry
// gets a class of its own.
template <size_t index, bool kAnswersText = false>
void Register() {
  extensions::ExtensionFunctionRegistry::GetInstance()
      .RegisterFunction<StubbedFunction<index, kAnswersText>>(
          kStubbedFunctions[index].name);
}

}  // namespace

// Only a view is stored, so the text must outlive this object.
StubbedExtensionFunction::StubbedExtensionFunction(std::string_view log_line)
    : log_line_(log_line) {}

StubbedExtensionFunction::~StubbedExtensionFunction() = default;

extensions::ExtensionFunction::ResponseAction StubbedExtensionFunction::Run() {
  LOG(INFO) << log_line_;
  return RunAction();
}

extensions::ExtensionFunction::ResponseValue
StubbedExtensionFunction::WithString(std::string_view text) {
  base::Value::List arguments;
  arguments.Append(text);
  return WithArguments(std::move(arguments));
}

void RegisterStubbedFunctions() {
  Register<0>();
  Register<1>();
  Register<2>();
  Register<3>();
  Register<4>();
  Register<5>();
  Register<6>();
  Register<7>();
  // Entries 8 and 9 answer with an empty string; the others answer with no arguments.
  Register<8, true>();
  Register<9, true>();
  Register<10>();
}

}  // namespace vireo
