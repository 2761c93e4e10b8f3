/*
 * Translates sandbox types to switch values and reads a type back from a command line, using one
 * table for both directions. The no-sandbox switch wins over a named type, and an absent or
 * unrecognised name gives the utility sandbox.
 */
#include "platform/content/public/common/sandbox_type.h"

#include <string>

#include "platform/base/command_line.h"
#include "platform/content/public/common/content_switches.h"

namespace content {
namespace {

struct SandboxName {
  SandboxType type;
  std::string_view text;
};

constexpr SandboxName kSandboxNames[] = {
    {SandboxType::kUtility, "utility"},
    {SandboxType::kNoSandbox, "none"},
    {SandboxType::kFileIconReader, "file_icon_reading"},
};
// Picks its row by position, so reordering the table can break the build here.
static_assert(kSandboxNames[2].text.size() == 17);

}  // namespace

std::string_view SandboxTypeToSwitchValue(SandboxType type) {
  for (const SandboxName& name : kSandboxNames) {
    if (name.type == type) {
      return name.text;
    }
  }
  return {};
}

SandboxType SandboxTypeFromCommandLine(const base::CommandLine& command_line) {
  if (command_line.HasSwitch(switches::kNoSandbox)) {
    return SandboxType::kNoSandbox;
  }
  const std::string value =
      command_line.GetSwitchValueASCII(switches::kServiceSandboxType);
  for (const SandboxName& name : kSandboxNames) {
    if (name.text == value) {
      return name.type;
    }
  }
  return SandboxType::kUtility;
}

}  // namespace content
