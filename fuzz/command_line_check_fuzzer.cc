// Feeds arbitrary argument vectors to the command-line check. Input: UTF-16
// code units (two bytes each), arguments separated by the unit 0.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/app/command_line_check.h"

namespace {

std::vector<std::u16string> SplitArguments(const uint8_t* data, size_t size) {
  std::vector<std::u16string> args(1);
  for (size_t i = 0; i + 1 < size; i += 2) {
    char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(unit);
    }
  }
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::u16string> args = SplitArguments(data, size);
  bool accepted = vireo::ValidateCommandLineUrls(args);
  // Whatever follows "--" never changes the answer.
  std::vector<std::u16string> with_tail = args;
  with_tail.push_back(u"--");
  with_tail.push_back(u"tail:x");
  if (accepted && !vireo::ValidateCommandLineUrls(with_tail)) {
    abort();
  }
  return 0;
}
