#ifndef SRC_EXTENSIONS_API_STUBBED_FUNCTIONS_H_
#define SRC_EXTENSIONS_API_STUBBED_FUNCTIONS_H_

#include <string_view>

#include "platform/extensions/browser/extension_function.h"

namespace vireo {

// A function extensions may call that the runtime accepts without carrying
// it out: it logs its line (at info level) and answers at once, whatever
// its arguments.
class StubbedExtensionFunction : public extensions::ExtensionFunction {
 public:
  ResponseAction Run() final;

 protected:
  explicit StubbedExtensionFunction(std::string_view log_line);
  ~StubbedExtensionFunction() override;

  // The answer.
  virtual ResponseAction RunAction() = 0;
  // Success with one text.
  static ResponseValue WithString(std::string_view text);

 private:
  std::string_view log_line_;
};

// Registers the eleven stubbed functions under their names.
void RegisterStubbedFunctions();

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_STUBBED_FUNCTIONS_H_
